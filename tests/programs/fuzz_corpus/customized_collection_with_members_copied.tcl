# A collection customized and ended, then given members (or members given
# while customizing): each copy a creator makes must hold its own records,
# or dropping the zone frees them twice (script bridge fuzzer, seed 505).
set z [Zone create: globalZone]
foreach class {List List_linked List_mlinks Array Map Set OrderedSet String} {
  set p [$class customizeBegin: $z]
  catch {$p setCount: 3}
  catch {$p addLast: $z}
  if {[catch {$p customizeEnd} c]} continue
  catch {$p addLast: $p}
  catch {$p add: $z}
  catch {$p at: $z insert: $z}
  catch {$p atOffset: 0 put: $z}
  catch {$p catC: hello}
  foreach n {1 2} {
    if {![catch {$c create: $z} made]} { catch {$made addLast: $z}; catch {$made removeFirst} }
  }
}
$z drop
puts {cohort-fuzz: end of script}
