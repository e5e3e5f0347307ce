# A probe map being customized has no table yet: given where a finished
# collection is walked (an archive pair list, a list's initial value) it is
# refused, where its begin: answered nil and the walk sent next to nil
# (script bridge fuzzer, seed 64).
set z [Zone create: globalZone]
set m [DefaultProbeMap customizeBegin: $z]
set l [List create: $z]
puts [catch {$l lispIn: $m}]
set b [List createBegin: $z]
puts [catch {$b setInitialValue: $m}]
puts [catch {$m begin: $z}]
$m setProbedClass: Zone_c
set c [$m customizeEnd]
[$c create: $z] getNumEntries
$z drop
puts {cohort-fuzz: end of script}
