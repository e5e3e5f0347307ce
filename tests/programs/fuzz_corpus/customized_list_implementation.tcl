# A list implementation class begun by customizeBegin: has no creating
# phase: it takes members at once, and its zone's drop releases their
# records (they leaked).
set z [Zone create: globalZone]
foreach class {List_mlinks List_linked} {
  set l [$class customizeBegin: $z]
  catch {$l addLast: Holding}
  catch {$l addFirst: $l}
  catch {$l addLast: $z}
}
$z drop
puts {cohort-fuzz: end of script}
