# Containers taken apart by a script: groups, merge actions, the synchronization
# schedule and the internal zone refuse; errors inside runs leave no running context.
proc try {script} { catch {uplevel 1 $script} }
set k [CohortProcess create: globalZone]
set top [$k activateIn: nil]
set l [List create: $k]
foreach i {1 2 3 4 5 6} { $l addLast: $l }
set p [Schedule create: $k]
$p at: 3 createActionTo: $l message: removeFirst
set q [Schedule create: $k]
$q at: 3 createActionTo: $l message: removeFirst
$p activateIn: $k
$q activateIn: $k
set y [$top getSynchronizationSchedule]
try {$y getCount}
set g [[$y getFirst] getConcurrentGroup]
set m [$g getFirst]
try {$m drop}
try {$m _performAction_: $top}
try {$g addLast: $m}
try {$g drop}
try {$y drop}
try {$p at:insert: 7 $m}
try {[ActionGroup create: globalZone] addLast: $m}
try {$k setSynchronizationType: List}
try {$y _activateIn_::: nil CohortActivity_c ScheduleIndex_c}
set z [$k getInternalZone]
try {$z drop}
try {$top run}
try {$k drop}
set k3 [CohortProcess createBegin: globalZone]
try {$k3 setSynchronizationType: List}
set k3 [$k3 createEnd]
try {$k3 activateIn: nil}
set k4 [CohortProcess createBegin: globalZone]
try {$k4 setSynchronizationType: Schedule}
set k4 [$k4 createEnd]
try {$k4 activateIn: nil}
set k5 [CohortProcess createBegin: globalZone]
try {$k5 setInternalZoneType: List}
try {$k5 createEnd}
try {$k5 drop}
set k6 [CohortProcess createBegin: globalZone]
try {$k6 drop}
set k7 [CohortProcess create: globalZone]
try {$k7 activate: $k7}
set t7 [$k7 activate]
set k8 [CohortProcess create: globalZone]
try {$k7 activate: $k8}
try {$k8 activateIn: $k7}
try {$t7 drop}
try {$k8 getActivity}
try {$k7 drop}
try {$k8 drop}
proc try {script} { catch {uplevel 1 $script} }
set k [CohortProcess create: globalZone]
set top [$k activateIn: nil]
set inner [CohortProcess create: $k]
set ia [$inner activateIn: $k]
set s [Schedule create: $k]
$s at: 1 createActionTo: $inner message: drop
$s at: 2 createActionTo: $k message: drop
$s at: 3 createActionTo: $ia message: terminate
$s activateIn: $k
set s2 [Schedule create: $inner]
$s2 at: 1 createActionTo: $top message: stop
$s2 at: 4 createActionTo: $ia message: drop
$s2 activateIn: $inner
try {$top run}
try {$top getStatus}
try {$top run}
try {$top run}
try {$top drop}
try {$k drop}
try {$top terminate}
try {$top run}
try {$top drop}
try {$k drop}
set k2 [CohortProcess create: globalZone]
set t2 [$k2 activate]
set s3 [Schedule create: $k2]
$s3 at: 0 createActionTo: $t2 message: terminate
$s3 at: 0 createActionTo: $t2 message: run
$s3 at: 1 createActionTo: $k2 message: activate
$s3 activateIn: $k2
try {$t2 run}
try {$t2 getStatus}
try {$t2 drop}
try {$k2 drop}
set k3 [CohortProcess create: globalZone]
set s4 [Schedule create: $k3]
$s4 at: 0 createAction: $k3
set a4 [$s4 activate]
try {$a4 run}
try {$a4 drop}
set s5 [Schedule create: globalZone]
$s5 at: 0 createAction: $k3
$s5 at: 0 createAction: $k3
set a5 [$s5 activate]
try {$a5 run}
try {$a5 drop}
try {$k3 drop}
puts {cohort-fuzz: end of script}
