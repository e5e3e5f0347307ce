# An archive can make a member-linked list (an ordered set with
# index-from-member-loc). Sends by name may add to it only members that keep
# links at that offset: any other object had the list's links written into
# it (a string's text pointer, a list's header).
set path /tmp/cohort-fuzz-mlinks-[pid]
set f [open $path w]
puts $f {(archiver (list (cons '(cohort-tclsh default) (list (cons 'l (make-instance 'OrderedSet #:index-from-member-loc 8)) (cons 'm (make-instance 'List #:index-from-member-loc 16))))))}
close $f
set a [Archiver_c createBegin: globalZone]
$a setPath: $path
set a [$a createEnd]
file delete $path
set s [String create: globalZone setC: abcdefghijklmnopqrstuvwxyz]
foreach key {l m} {
  set l [$a getObject: $key]
  foreach send {{addLast: $s} {addFirst: $s} {add: $s} {addLast: $l} {atOffset: 0 put: $s}} {
    catch {eval "\$l $send"} r
    puts [lindex [split $r \n] end-1]
  }
  set i [$l begin: globalZone]
  foreach send {{addAfter: $s} {addBefore: $s} {put: $s}} {
    catch {eval "\$i $send"} r
    puts [lindex [split $r \n] end-1]
  }
  $i drop
  puts "[$l getCount] [$s getC]"
}
$a drop
puts {cohort-fuzz: end of script}
