# allSameClass and allSameKeyClass of a collection holding a member or key
# dropped while still in it read the freed object's class.
set z [Zone create: globalZone]
set l [List create: $z]
$l addLast: $l
set m [Map create: $z]
$m at: $m insert: $m
$l addLast: $m
$l addLast: [List create: $z]
set k [Map create: $z]
$k at: $l insert: $l
set s [Map create: $z]
$k at: $s insert: $s
$m forEach: drop
puts "[$l allSameClass] [$k allSameKeyClass] [$k allSameClass]"
$s drop
puts "[$k allSameKeyClass] [$k allSameClass] [$k allStringKeys]"
$z drop
puts {cohort-fuzz: end of script}
