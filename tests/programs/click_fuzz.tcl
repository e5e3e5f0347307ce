# Click fuzzer: random clicks, key presses, drags, resizes and closes over
# probe displays and rasters, in cohort-wish under Xvfb, for a bounded time
# and from a seed, so that a finding replays:
#
#     tests/support/with-xvfb.sh build/asan/cohort-wish \
#         tests/programs/click_fuzz.tcl SECONDS SEED
#
# Every step is logged to standard output before it runs ("step N: ..."),
# so the last line of a crash or a hang names the step. A step's Tcl error
# is ignored (a refusal is an answer); a crash, a sanitizer report or a step
# that does not come back (the CTest timeout) is a finding. The script ends
# with "click-fuzz: end" and exits 0.

set seconds [expr {[llength $argv] > 0 ? [lindex $argv 0] : 60}]
set seed [expr {[llength $argv] > 1 ? [lindex $argv 1] : 1}]
expr {srand($seed)}
puts "click-fuzz: $seconds s, seed $seed"

proc pick {list} { lindex $list [expr {int(rand() * [llength $list])}] }
proc between {low high} { expr {$low + int(rand() * ($high - $low + 1))} }

# What the displays show: objects of several kinds, some made and dropped
# as the run goes on.
set zone [Zone create: globalZone]
set objects {}
proc makeObject {} {
    global zone objects
    set made [pick {
        {List create: $zone}
        {Zone create: $zone}
        {Array create: $zone setCount: 3}
        {UniformIntegerDist create: $zone}
        {Colormap create: $zone}
        {Grid2d create: $zone setSizeX: 4 Y: 3}
    }]
    if {![catch {eval $made} o]} { lappend objects $o }
}
for {set i 0} {$i < 4} {incr i} { makeObject }

# Rasters: a zoom raster with a colormap, a plain raster without one, and
# both in one window.
set colormap [Colormap create: $zone]
$colormap setColor: 1 ToName: red
$colormap setColor: 2 ToName: green
set rasters {}
proc makeRasters {} {
    global zone colormap rasters
    set z [ZoomRaster create: $zone]
    $z setColormap: $colormap
    $z setWidth: [between 1 40] Height: [between 1 40]
    $z pack
    lappend rasters $z
    set r [Raster create: $zone]
    $r pack
    lappend rasters $r
    set top [Frame create: $zone]
    set both [ZoomRaster createParent: $top]
    $both setColormap: $colormap
    set plain [Raster createParent: $top]
    $both pack
    $plain pack
    lappend rasters $both $plain
}
makeRasters

proc openDisplay {} {
    global objects rasters
    set target [pick [concat $objects $rasters [list probeLibrary]]]
    set how [pick {createProbeDisplayFor: createCompleteProbeDisplayFor:}]
    probeDisplayManager $how $target
}
for {set i 0} {$i < 3} {incr i} { catch openDisplay }

# Every Tk window there is now, the main one left out (closing it ends the
# program, not a finding).
proc windows {{from .}} {
    set all {}
    foreach w [winfo children $from] {
        lappend all $w
        set all [concat $all [windows $w]]
    }
    return $all
}
proc toplevels {} {
    set tops {}
    foreach w [windows] { if {[winfo toplevel $w] eq $w} { lappend tops $w } }
    return $tops
}

proc randomStep {} {
    global objects rasters
    set all [windows]
    if {![llength $all]} { return "open a display: [catch openDisplay]" }
    set w [pick $all]
    set x [between -5 [expr {[winfo width $w] + 5}]]
    set y [between -5 [expr {[winfo height $w] + 5}]]
    switch [pick {click click click invoke type drag resize resize close open drop
                  update raise motion}] {
        click {
            set b [pick {1 1 2 3}]
            event generate $w <ButtonPress-$b> -x $x -y $y
            event generate $w <ButtonRelease-$b> -x $x -y $y
            return "click $b on $w at $x $y"
        }
        invoke {
            if {[catch {$w invoke}]} { return "invoke $w: not a button" }
            return "invoke $w"
        }
        type {
            if {[winfo class $w] ne "Entry"} { return "type: $w is no entry" }
            $w delete 0 end
            $w insert 0 [pick {0 -1 42 3.5 nil x {} 99999999999 {[exit 3]} {$argv} globalZone}]
            event generate $w <Return>
            return "type into $w"
        }
        drag {
            event generate $w <ButtonPress-2> -x $x -y $y
            set v [pick $all]
            event generate $v <B2-Motion> -x 3 -y 3
            event generate $v <ButtonRelease-2> -x 3 -y 3
            return "drag from $w to $v"
        }
        resize {
            set top [pick [toplevels]]
            set size [pick {1x1 2x200 200x2 300x300 5x5 800x600 +5000+5000 +0+0}]
            wm geometry $top $size
            return "resize $top to $size"
        }
        close {
            set top [pick [toplevels]]
            set command [wm protocol $top WM_DELETE_WINDOW]
            if {$command ne ""} { uplevel #0 $command } else { destroy $top }
            return "close $top"
        }
        open { return "open a display: [catch openDisplay]" }
        drop {
            if {![llength $objects] || rand() < 0.5} { makeObject; return "make an object" }
            set i [expr {int(rand() * [llength $objects])}]
            set o [lindex $objects $i]
            set objects [lreplace $objects $i $i]
            catch {$o drop}
            return "drop $o"
        }
        update { probeDisplayManager update; return "manager update" }
        raise { raise [pick [toplevels]]; return "raise" }
        motion {
            event generate $w <Motion> -x $x -y $y
            return "motion over $w"
        }
    }
}

set end [expr {[clock milliseconds] + 1000 * $seconds}]
set step 0
while {[clock milliseconds] < $end} {
    incr step
    # The step is named before it runs: a crash or a hang names it.
    puts -nonewline "step $step: "
    flush stdout
    if {[catch randomStep what]} { set what "error: [lindex [split $what \n] 0]" }
    puts $what
    flush stdout
    # Now and then the event loop runs as the program's would.
    if {$step % 5 == 0} { update }
    if {$step % 97 == 0 && [llength [toplevels]] < 3} { catch makeRasters; catch openDisplay }
}
puts "click-fuzz: end after $step steps"
flush stdout
exit 0
