# Probe maps share their probes and own none, so text may drop one that a
# map holds (the library's own maps too): the maps forget it instead of
# answering it, walking it or describing it from freed memory.
set z [Zone create: globalZone]
set c [GUIComposite create: $z]
set p [$c getProbeForMessage: drop]
set m [ProbeMap createBegin: $z]
$m setProbedClass: GUIComposite
set m [$m createEnd]
set n [$m getNumEntries]
set custom [CustomProbeMap createBegin: $z]
$custom setProbedClass: GUIComposite
set custom [$custom createEnd]
$custom addProbe: $p
set copy [$custom clone: $z]
$p drop
foreach map [list $custom $copy [probeLibrary getProbeMapFor: GUIComposite]] {
  catch {$map getProbeForMessage: drop} r
  puts "[$map getNumEntries] [lindex [split $r \n] end-1]"
}
set q [$c getProbeForMessage: drop]
puts [expr {$q eq $p}]
$m dropProbeForMessage: drop
$custom drop
$z drop
puts {cohort-fuzz: end of script}
