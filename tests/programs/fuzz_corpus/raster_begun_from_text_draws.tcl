# A raster begun from text has no picture until createEnd: drawing on it,
# measuring it or showing it is refused (it used to draw through a null
# picture), and once finished it draws.
foreach cls {Raster ZoomRaster} {
    set r [$cls createBegin: globalZone]
    foreach send {
        {erase}
        {drawPointX: 1 Y: 1 Color: 1}
        {fillRectangleX0: 0 Y0: 0 X1: 4294967295 Y1: 7 Color: 65536}
        {ellipseX0: 0 Y0: 0 X1: 5 Y1: 5 Width: 1 Color: 1}
        {lineX0: 0 Y0: 0 X1: 5 Y1: 5 Width: 1 Color: 1}
        {rectangleX0: 0 Y0: 0 X1: 5 Y1: 5 Width: 1 Color: 1}
        {drawSelf}
        {getWidth}
    } {
        if {![catch {$r {*}$send} message]} {
            error "$cls: $send was not refused before createEnd"
        }
        if {![string match "*still being created*" $message]} {
            error "$cls: $send: $message"
        }
    }
    catch {$r createEnd}
    catch {$r fillRectangleX0: 0 Y0: 0 X1: 3 Y1: 3 Color: 0}
}
puts {cohort-fuzz: end of script}
