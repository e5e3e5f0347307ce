# More objects that own memory while customized: a string's text, a probe
# map's table, a variable probe's name, a permutation's shuffler. Copies
# (customizeCopy:, a creator's create:) own theirs, and a probe whose
# createEnd drops it (no such variable, no such message) ends its
# customization with an error instead of leaving it on freed memory.
proc customize {class setup} {
  set z [Zone create: globalZone]
  set l [List create: $z]
  $l addLast: $l
  set a [$class customizeBegin: $z]
  foreach s $setup { catch {eval "\$a [string map [list @L $l] $s]"} }
  set b [$a customizeCopy: $z]
  foreach s $setup { catch {eval "\$b [string map [list @L $l] $s]"} }
  foreach p [list $a $b] {
    if {![catch {$p customizeEnd} c]} {
      catch {[$c create: $z] drop}
      catch {$c create: $z}
    } else {
      puts $c
    }
  }
  $z drop
}
customize String {{setC: hello}}
foreach class {ProbeMap DefaultProbeMap CompleteProbeMap CompleteVarMap EmptyProbeMap} {
  customize $class {{setProbedClass: Array}}
}
customize ProbeMap {}
customize VarProbe {{setProbedClass: Array} {setProbedVariable: noSuchVariable}}
customize MessageProbe {{setProbedClass: Array} {setProbedSelector: noSuchMessage}}
customize Permutation {{setCollection: @L} {setUniformRandom: defaultUniformUnsignedDist}}
puts {cohort-fuzz: end of script}
