# createEnd sent again to a finished probe library is refused and keeps its
# tables: it made them again over the first, and the maps cached in the
# first still told the library of their drops after it was gone.
set z [Zone create: globalZone]
set z2 [Zone create: globalZone]
set lib [ProbeLibrary create: $z2]
set m [$lib getProbeMapFor: Zone_c]
set c [$lib getCompleteProbeMapFor: List_linked]
puts [catch {$lib createEnd}]
puts [expr {[$lib getProbeMapFor: Zone_c] eq $m}]
$lib setProbeMap: $c For: List_linked
$lib drop
$z2 drop
$z drop
puts {cohort-fuzz: end of script}
