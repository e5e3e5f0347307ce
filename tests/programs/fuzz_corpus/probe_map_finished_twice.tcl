# createEnd sent again to a finished probe map (its own, or the library's)
# is refused and keeps its table: it made the table and its probes again
# over the first, leaking it, and the probes of the first still named the map.
set z [Zone create: globalZone]
set lib [ProbeLibrary create: $z]
set m [$lib getProbeMapFor: Zone]
set n [$m getNumEntries]
puts [catch {$m createEnd}]
puts [catch {$m createEnd}]
puts [expr {[$m getNumEntries] == $n}]
set d [DefaultProbeMap createBegin: $z]
$d setProbedClass: Zone_c
set d [$d createEnd]
puts [catch {$d createEnd}]
set v [$d getProbeForVariable: objectCount]
catch {$v drop}
$z drop
puts {cohort-fuzz: end of script}
