# deleteAll of a list holding a start-up object is refused whole; a list
# holding itself is emptied, not dropped under its own walk.
set l [List create: globalZone]
$l addLast: probeLibrary
if {![catch {$l deleteAll} r]} { error "probeLibrary was dropped" }
probeLibrary getProbeMapFor: List
$l removeAll
$l addLast: $l
$l addLast: [List create: globalZone]
$l deleteAll
if {[$l getCount] != 0} { error "the list was not emptied" }
$l drop
puts {cohort-fuzz: end of script}
