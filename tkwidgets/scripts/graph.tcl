# active_item_info graph: Shift-button-1 shows the coordinates of the element
# point nearest the pointer in a marker at the graph's top-right corner and
# activates the element; releasing the button hides both again. Holding "o"
# shows the nearest point in a marker at the pointer.
proc active_item_info {graph} {
    global hideOption hideYes
    $graph marker create text -name active_info_marker -coords {+Inf +Inf} \
        -anchor ne -text "" $hideOption $hideYes
    $graph marker create text -name active_outlier_marker -coords {0 0} \
        -anchor sw -text "" $hideOption $hideYes
    bind $graph <Shift-ButtonPress-1> {active_item_show %W %x %y active_info_marker}
    bind $graph <ButtonRelease-1> {active_item_hide %W active_info_marker}
    bind $graph <KeyPress-o> {active_item_show %W %x %y active_outlier_marker}
    bind $graph <KeyRelease-o> {active_item_hide %W active_outlier_marker}
    bind $graph <Enter> {focus %W}
}

proc active_item_show {graph x y marker} {
    global hideOption hideNo
    if {![$graph element closest $x $y info -interpolate yes]} {
        return
    }
    set text "$info(x),$info(y)"
    if {$marker eq "active_outlier_marker"} {
        $graph marker configure $marker -coords [list $info(x) $info(y)]
    }
    $graph marker configure $marker -text $text $hideOption $hideNo
    $graph element activate $info(name)
}

proc active_item_hide {graph marker} {
    global hideOption hideYes
    $graph marker configure $marker $hideOption $hideYes
    foreach element [$graph element names] {
        $graph element deactivate $element
    }
}
