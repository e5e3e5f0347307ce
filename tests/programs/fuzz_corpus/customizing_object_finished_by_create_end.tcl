# createEnd sent to an object being customized is refused (customizeEnd
# finishes it): finished by createEnd alone, it became its creator's
# prototype while the script could still drop it, and the creator dropped it
# again with the zone: by then the address held the entries of a schedule
# made in the same zone (script bridge fuzzer, seed 62).
set z [Zone create: globalZone]
set c [List customizeBegin: $z]
puts [catch {$c createEnd}]
puts [catch {$c drop}]
set s [Schedule create: $z]
$s at: 3 createActionTo: $s message: getCount
set c [$c customizeEnd]
[$c create: $z] drop
$z drop
puts {cohort-fuzz: end of script}
