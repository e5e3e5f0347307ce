# Notification targets dropped before the library, map and probe that hold
# them: each holder forgets its target instead of calling freed memory.
set z [Zone create: globalZone]
set o [CohortObject create: $z]
probeLibrary setObjectToNotify: $o
set m [ProbeMap createBegin: globalZone]
$m setProbedClass: ProbeMap
set m [$m createEnd]
$m setObjectToNotify: $o
set p [$m getProbeForVariable: numEntries]
$p setObjectToNotify: $o
$z drop
if {[probeLibrary getObjectToNotify] ne "nil"} { error "the library kept its target" }
[probeLibrary getProbeMapFor: Map] getNumEntries
$p setData:ToString: $m 3
$m drop
puts {cohort-fuzz: end of script}
