# A zone holding a schedule that an activity still uses: its drop is refused
# whole, before the list made first goes, so the activity's action finds it.
set z [Zone create: globalZone]
set l [List create: $z]
set s [Schedule create: $z]
$s at:createActionTo:message: 0 $l getCount
set a [$s activate]
if {![catch {$z drop} r] || ![string match "*still referenced by an uncompleted activity*" $r]} {
  error "the zone's drop was not refused: $r"
}
$a run
if {[$l getCount] != 0} { error "the list is not what it was" }
$a drop
$z drop
puts {cohort-fuzz: end of script}
