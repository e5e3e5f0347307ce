# A list still holds a member the script dropped: walks and answers must not read it.
set l [List create: globalZone]
set x [List create: globalZone]
$l addLast: $x
$x drop
set i [$l begin: globalZone]
catch {$l xfprint}
catch {$l xfprintid}
catch {[$l getFirst] getCount}
catch {[[$l begin: globalZone] next] getCount}
puts {cohort-fuzz: end of script}
