# A permuted walk answers its own permutation (getCollection): text could
# drop it, and the walk dropped it again as its part (script bridge
# fuzzer, seed 404).
set z [Zone create: globalZone]
set l [List create: $z]
$l addLast: $l
set i [$l beginPermuted: $z]
set p [$i getCollection]
puts [catch {$p drop}]
$i next
$i drop
$l drop
$z drop
puts {cohort-fuzz: end of script}
