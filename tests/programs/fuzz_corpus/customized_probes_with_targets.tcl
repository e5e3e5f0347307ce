# Probes and probe maps customized with notification targets: the
# prototype, its customizeCopy: and the copies the creators make each own
# their texts, arguments and target lists, and each hears of its targets'
# drops (targets dropped first, copies dropped first, all with their zone).
# A list holding itself is no target: it was searched without end.
proc customize {class setup use} {
  set z [Zone create: globalZone]
  set l [List create: $z]
  $l addLast: $l
  set t1 [CohortObject create: $z]
  set t2 [CohortObject create: $z]
  set t3 [CohortObject create: $z]
  set ts [List create: $z]
  $ts addLast: $t2
  $ts addLast: $t3
  set a [$class customizeBegin: $z]
  foreach s $setup {
    if {[catch {eval "\$a [string map [list @L $l @T $t1 @S $ts] $s]"} m]} { puts "setup: [lindex [split $m \n] end-1]" }
  }
  set b [$a customizeCopy: $z]
  set b2 [$b customizeCopy: $z]
  $t1 drop
  set made {}
  foreach p [list $a $b $b2] {
    if {![catch {$p customizeEnd} c]} {
      for {set i 0} {$i < 3} {incr i} {
        if {[catch {$c create: $z} o]} { puts "create: $o"; continue }
        lappend made $o
        foreach u $use { catch {eval "\$o [string map [list @L $l @T $t3 @S $ts] $u]"} }
      }
    } else {
      puts "end: [lindex [split $c \n] end-1]"
    }
  }
  $t2 drop
  foreach o [lrange $made 0 2] { $o drop }
  $z drop
}
set var {{setProbedClass: Zone_c} {setProbedVariable: objectCount} {setObjectToNotify: @L} {setObjectToNotify: @T} {setObjectToNotify: @S}}
customize VarProbe $var {{setFloatFormat: %g} {setObjectToNotify: @T} {probeAsInt: @L}}
customize MessageProbe {{setProbedClass: List_linked} {setProbedSelector: getCount} {setObjectToNotify: @T} {setObjectToNotify: @S}} {{dynamicCallOn: @L} {getLastResult} {setObjectToNotify: @T}}
customize MessageProbe {{setProbedClass: List_linked} {setProbedSelector: removeFirst} {setObjectToNotify: @S}} {{getArgName: 0} {dynamicCallOn: @S}}
foreach class {ProbeMap DefaultProbeMap CompleteProbeMap CompleteVarMap EmptyProbeMap CustomProbeMap} {
  customize $class {{setProbedClass: List_linked} {setObjectToNotify: @T} {setObjectToNotify: @S} {setObjectToNotify: @L}} {{setObjectToNotify: @T} {getNumEntries} {dropProbeForVariable: count} {clone: globalZone}}
}
puts {cohort-fuzz: end of script}
