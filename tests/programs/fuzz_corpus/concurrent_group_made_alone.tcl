# A concurrent group made on its own (not by a schedule) keeps the actions
# made in it: its zone's drop left them, still answering to their names,
# in the freed zone (script bridge fuzzer, seed 606).
set z [Zone create: globalZone]
set g [ConcurrentGroup_c create: $z]
set a [$g activate]
set t [$g createActionTo: $a message: terminate]
set u [$g createActionTo: $g message: getCount]
$a drop
$z drop
puts [catch {$t getZone}]
puts [catch {$u getZone}]
puts {cohort-fuzz: end of script}
