# insertGroup: with a concurrent group type that makes no group: the error
# left an entry without a member in the schedule, which deleteAll (and a
# run, and the drop) then read as an action.
set z [Zone create: globalZone]
foreach type {ArchivedGeometryWidget List} {
  set s [Schedule create: $z]
  $s setConcurrentGroupType: $type
  catch {$s insertGroup: 3} r
  puts [lindex [split $r \n] end-1]
  $s at: 3 createActionTo: $s message: getCount
  catch {$s insertGroup: 3} r
  puts [lindex [split $r \n] end-1]
  puts [$s getCount]
  $s deleteAll
  puts [$s getCount]
}
$z drop
puts {cohort-fuzz: end of script}
