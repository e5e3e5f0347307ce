# activateIn: nil makes a top-level activity of a group or a schedule; a
# probe map is walked read-only: its table, names and walk refuse changes.
set z [Zone create: globalZone]
set l [List create: $z]
foreach i {1 2 3} { $l addLast: $l }
foreach make {ActionGroup Schedule ConcurrentGroup} {
  set p [$make create: $z]
  if {$make eq "Schedule"} {
    $p at: 2 createActionTo: $l message: removeFirst
  } else {
    $p createActionTo: $l message: removeFirst
  }
  set a [$p activateIn: nil]
  puts "[[$a run] getName] [$l getCount]"
  catch {$a run}
  $a drop
  catch {$p activateIn: $l}
}
set m [probeLibrary getProbeMapFor: Zone_c]
set i [$m begin: $z]
set n 0
while {[$i next] ne "nil"} { incr n; set k [$i getKey]; $i get }
puts "$n [$m getNumEntries]"
$i setLoc: Start
$i next
set k [$i getKey]
set t [$i getCollection]
foreach s {{$k drop} {$k setC: x} {$k catC: x} {$t at: $k} {$t at: $z insert: $k}
           {$t removeKey: $k} {$t drop} {$i remove} {$i setKey: $k} {$i replace: $k}
           {$l addLast: $t}} {
  puts [catch $s]
}
$i drop
$m setObjectToNotify: nil
probeLibrary setObjectToNotify: nil
$z drop
puts {cohort-fuzz: end of script}
