# A send of a schedule's run runs another activity of the same schedule,
# whose own send at that time then fails (the error unwinds both runs).
# Runs after the first walk the schedule from its kept order: a run left
# alone and one taken step by step (which checks a break before every
# action) must perform the same actions, end the same way, and read
# nothing freed.
proc build {} {
    set s [Schedule create: globalZone]
    set lists {}
    for {set t 0} {$t < 12} {incr t} {
        set l [List create: globalZone]
        for {set i 0} {$i < 40} {incr i} { $l addLast: $l }
        lappend lists $l
        $s at:createActionTo:message: $t $l removeFirst
    }
    set inner [$s activate]
    # At 4 the schedule runs again inside the send; there, at 4, the inner
    # run is asked to run once more: refused, the error ends both runs.
    $s at:createActionTo:message: 4 $inner run
    return [list $s $inner $lists]
}
proc counts {lists} {
    set out {}
    foreach l $lists { lappend out [$l getCount] }
    return $out
}
foreach mode {run step} {
    lassign [build] s inner lists
    set outcomes {}
    for {set r 0} {$r < 4} {incr r} {
        set a [$s activate]
        if {$mode eq "run"} {
            set failed [catch {$a run} err]
        } else {
            set failed [catch {while {[$a step] ne "Completed"} {}} err]
        }
        lappend outcomes $failed [[$a getStatus] getName] [[$inner getStatus] getName]
        catch {$a run}
        catch {$inner run}
        $a drop
        lappend outcomes [counts $lists]
    }
    set got($mode) $outcomes
    puts "$mode: $outcomes"
}
if {$got(run) ne $got(step)} { error "a run and a run step by step differ" }
puts {cohort-fuzz: end of script}
