# A for-each walk stopped inside a run whose list the script then drops:
# the activity's description and getActionType answer nil for the walk's
# plan instead of naming the freed list (script bridge fuzzer, seed 65).
set z [Zone create: globalZone]
set l [List create: $z]
$l addLast: $l
$l addLast: [List create: $z]
set g [ActionGroup create: $z]
$g createActionForEach: $l message: getCount
set a [$g activate]
$a step
$a next
set sub [$a getCurrentSubactivity]
$l drop
$a xprint
puts [$sub getActionType]
catch {$a run}
$a drop
$z drop
puts {cohort-fuzz: end of script}
