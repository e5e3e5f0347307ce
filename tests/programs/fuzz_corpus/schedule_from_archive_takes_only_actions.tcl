# A schedule read from an archive takes its entries as at:insert: does:
# only free actions. Any other member (a list here) used to go in, and the
# schedule's run performed it as an action.
set path /tmp/cohort-fuzz-schedule-[pid]
set f [open $path w]
puts $f {(archiver (list (cons '(cohort-tclsh default) (list (cons 's (make-instance 'Schedule (cons 5 (make-instance 'List)))) (cons 'g (make-instance 'ActionGroup (make-instance 'List)))))))}
close $f
set ar [Archiver_c createBegin: globalZone]
$ar setPath: $path
set ar [$ar createEnd]
file delete $path
foreach key {s g} {
    # Left out of the run with a warning: nil.
    set plan [$ar getObject: $key]
    if {$plan eq "nil"} continue
    puts "$key: [$plan getCount]"
    set a [$plan activate]
    catch {$a run} r
    puts [lindex [split $r \n] 0]
}
$ar drop
puts {cohort-fuzz: end of script}
