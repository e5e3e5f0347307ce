# Actions taken out of their plans (remove:, removeFirst, removeLast, a
# schedule's remove:) belong to the taker; one still free when its zone
# goes is dropped with it: left over, it stayed named with its zone freed,
# and its drop read the freed zone. An action goes only into a plan of its
# own zone (a plan drops its actions as its zone's).
set z [Zone create: globalZone]
set z2 [Zone create: globalZone]
set g [ActionGroup create: $z]
set g2 [ActionGroup create: $z2]
set s [Schedule create: $z]
set l [List create: $z]
set a [$g createActionTo: $l message: removeFirst]
set b [$g createActionTo: $l message: getCount]
set c [$g createActionTo: $l message: getCount]
set d [$s at: 3 createActionTo: $l message: getCount]
set e [$s at: 3 createActionTo: $l message: getCount]
set f [$s at: 5 createActionTo: $l message: getCount]
puts [$g remove: $a]
puts [$g removeFirst]
catch {$g2 addLast: $b} m; puts [lindex [split $m \n] end-1]
$g addLast: $b
puts [$g removeLast]
catch {puts [$s remove: $d]} m; puts [lindex [split $m \n] end]
puts [$s remove: $f]
catch {$s at: 1 insert: $d} m; puts [lindex [split $m \n] end]
catch {puts [$s remove: $d]} m; puts [lindex [split $m \n] end]
$g remove: $c
$c drop
$z drop
foreach x [list $a $b $c $d $e $f] {
  if {[catch {$x drop} m]} { puts "$x: [lindex [split $m \n] end]" }
}
$z2 drop
puts {cohort-fuzz: end of script}
