# An action a script makes to an object outside any zone (a HashTable)
# cannot watch for its free: once the script frees it, the action must send
# nothing and describe it as nil (it used to read the freed object), in
# runs before and after.
set s [Schedule create: globalZone]
set t [HashTable newKeyDesc: "@"]
$s at: 0 createActionTo: $t message: count
$s at: 1 createActionForEach: [List create: globalZone] message: count
set l [List create: globalZone]
$l addLast: $t
$s at: 2 createActionForEach: $l message: count
for {set i 0} {$i < 3} {incr i} {
    set a [$s activate]
    $a run
    $a drop
}
set g [ActionGroup create: globalZone]
set a [$g createActionTo: $t message: count]
set f [$g createActionForEach: $t message: count]
$t free
$a xprint
$f xprint
if {[$a getTarget] ne "nil"} { error "a freed target is still given" }
set r [$g activate]; $r run; $r drop
for {set i 0} {$i < 3} {incr i} {
    set a [$s activate]
    $a run
    $a drop
}
puts {cohort-fuzz: end of script}
