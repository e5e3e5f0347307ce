# A for-each walk whose members are the plan running it: a member's step
# removes the walking action and the next one from the plan, or drops the
# plan under its own run; performed again each round with a new action.
set z [Zone create: globalZone]
set g [ActionGroup create: $z]
set l [List create: $z]
$g createActionForEach: $l message: removeFirst
$g createActionForEach: $l message: getCount
$g createActionForEach: $l message: removeLast
$l addLast: $g
$l addLast: $l
$l addLast: $g
foreach round {1 2 3 4} {
    set a [$g activate]
    catch {$a run} r
    catch {$a drop}
    puts "[$g getCount] [$l getCount]"
    $g createActionForEach: $l message: removeFirst
}
$g createActionForEach: $l message: drop
$l addFirst: $g
set a [$g activate]
catch {$a run} r
puts [catch {$l getCount}]
catch {$a drop}
$z drop
puts {cohort-fuzz: end of script}
