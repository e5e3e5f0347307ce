# A walk made with a model container as its zone put its list index in the
# container as a free-standing object; the walk dropped it as its part, the
# container's drop stopped half-way and left the model holding its dropped
# schedule, which the next activate used (script bridge fuzzer, seed 77).
set z [Zone create: globalZone]
set m [StepModel create: $z]
set pm [$m getProbeMap]
set act [$m activate]
set ix [$pm begin: $m]
$ix next
$m drop
puts [catch {$m activate}]
$z drop
puts {cohort-fuzz: end of script}
