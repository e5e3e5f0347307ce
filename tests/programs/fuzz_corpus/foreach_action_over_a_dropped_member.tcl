# A for-each action a script made walks a list holding a member the script
# dropped while it was listed (here a list holding itself, dropped by the
# action before): the member gets nothing instead of a send to freed memory.
set z [Zone create: globalZone]
set l [List create: $z]
set m [List create: $z]
$l addLast: $l
$l addLast: $l
$m addLast: $l
set g [ActionGroup create: $z]
$g createActionForEach: $l message: removeFirst
$g createActionTo: $l message: drop
$g createActionForEach: $m message: deleteAll
$g createActionForEach: $m message: getCount
set a [$g activate]
catch {$a run} r
puts [lindex [split $r \n] end-1]
puts [$m getCount]
puts [catch {$l getCount}]
$a drop
$z drop
puts {cohort-fuzz: end of script}
