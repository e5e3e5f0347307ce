# A probe map given to probeLibrary, then dropped with its zone: the
# library forgets it and makes a fresh map instead of answering freed memory.
set z [Zone create: globalZone]
set pm [ProbeMap createBegin: $z]
$pm setProbedClass: List
set pm [$pm createEnd]
probeLibrary setProbeMap: $pm For: List
$z drop
[probeLibrary getProbeMapFor: List] getNumEntries
[probeLibrary getProbeMapFor: List] drop
[probeLibrary getProbeMapFor: List] getNumEntries
puts {cohort-fuzz: end of script}
