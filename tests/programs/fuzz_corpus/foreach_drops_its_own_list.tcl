# forEach: drop over a list that holds itself: the list goes mid-walk, and
# the walk must stop there without reading it or its later members.
set z [Zone create: globalZone]
set l [List create: $z]
$l addLast: [Array create: $z setCount: 2]
$l addLast: $l
$l addLast: [Array create: $z setCount: 3]
catch {$l forEach: drop}
catch {$l getCount}
$z drop
puts {cohort-fuzz: end of script}
