# A collection given as a notification target is taken member by member,
# each member checked for the probe hook: a list holding itself (or any
# collection nested in it) was searched for hooks without end.
set z [Zone create: globalZone]
set l [List create: $z]
$l addLast: $l
set t [CohortObject create: $z]
set m [List create: $z]
$m addLast: $t
$m addLast: $l
set p [VarProbe createBegin: $z]
$p setProbedClass: Zone_c
$p setProbedVariable: objectCount
set p [$p createEnd]
set map [ProbeMap createBegin: $z]
$map setProbedClass: List_linked
set map [$map createEnd]
foreach holder [list $p $map probeLibrary] {
  foreach target [list $l $m] {
    catch {$holder setObjectToNotify: $target} r
    puts [lindex [split $r \n] end-1]
  }
}
$z drop
puts {cohort-fuzz: end of script}
