# For-each walks whose members' steps change the walk, each action performed
# again and again (a walk kept from one perform to the next): the list
# walked is itself a member (removing its first and last, emptied, dropped),
# the running activity is a member (stopped, terminated), and the action's
# target and order are replaced between performs.
set z [Zone create: globalZone]
set l [List create: $z]
set other [List create: $z]
for {set i 0} {$i < 40} {incr i} {
    $other addLast: [List create: $z]
    String create: $z setC: [string repeat x [expr {$i * 37}]]
    $l addLast: [List create: $z]
}
$l addFirst: $l
$l addLast: $l
$l addLast: $other
set g [ActionGroup create: $z]
$g createActionForEach: $l message: removeFirst
set fe [$g createActionForEach: $l message: getCount]
$g createActionForEach: $l message: removeLast
foreach round {1 2 3 4 5} {
    set a [$g activate]
    catch {$a run} r
    catch {$a drop}
    puts "round $round: [$l getCount] [$other getCount]"
    $l addFirst: $l
    $l addLast: [List create: $z]
}
$fe setTarget: $other
$fe setDefaultOrder: Randomized
foreach round {1 2 3} {
    set a [$g activate]
    catch {$a run} r
    catch {$a drop}
}
$fe setDefaultOrder: Sequential
# The last member empties the list, then the list is dropped by its walk.
$l addLast: $l
$g createActionForEach: $l message: deleteAll
$g createActionForEach: $l message: drop
foreach round {1 2 3} {
    set a [$g activate]
    catch {$a run} r
    catch {$a drop}
}
# The running activity stopped and terminated by its own walks.
set s [Schedule create: $z]
set acts [List create: $z]
$s at: 0 createActionForEach: $acts message: stop
$s at: 0 createActionForEach: $acts message: getStatus
$s at: 1 createActionForEach: $acts message: terminate
$s at: 2 createActionForEach: $acts message: getStatus
set a [$s activate]
$acts addLast: $a
$acts addFirst: $a
$acts addLast: $other
foreach round {1 2 3 4} { catch {$a run} r; puts [[$a getStatus] getName] }
catch {$a drop}
$z drop
puts {cohort-fuzz: end of script}
