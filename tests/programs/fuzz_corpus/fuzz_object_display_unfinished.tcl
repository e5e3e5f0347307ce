# An object display begun from text and never finished has nothing to draw
# with: display and makeProbeAtX:Y: are refused instead of reading null.
set d [Object2dDisplay createBegin: globalZone]
if {![catch {$d display} r] || ![string match "*was not finished*" $r]} { error "display: $r" }
catch {$d makeProbeAtX:Y: 0 0}
puts {cohort-fuzz: end of script}
