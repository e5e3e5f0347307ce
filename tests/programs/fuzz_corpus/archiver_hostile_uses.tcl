# The archiver from text: customized copies (each with its own path and
# tables), a client dropped while registered, a key that is no string in
# its tables, an object no archive could build back, and paths that are
# no regular file. Every call either works or fails cleanly.
set a [Archiver_c customizeBegin: globalZone]
$a setPath: /nonexistent/archive
set b [$a customizeCopy: globalZone]
set ca [$a customizeEnd]
set cb [$b customizeEnd]
set x [$ca create: globalZone]
set y [$ca create: globalZone]
set z [$cb create: globalZone]
$x drop
$y drop
$z drop
$ca drop
$cb drop
set p [Application customizeBegin: globalZone]
$p setName: proto
set cp [$p customizeEnd]
set q [$cp create: globalZone]
$q drop
$cp drop
set s [Archiver_c createBegin: globalZone]
$s setPath: /dev/zero
set s [$s createEnd]
set l [List create: globalZone]
$s registerClient: $l
$l drop
catch {$s save}
[[$s getApplication] getDeepMap] at: [List create: globalZone] insert: [Map create: globalZone]
catch {$s save}
catch {$s countObjects: 1}
$s drop
set t [Archiver_c createBegin: globalZone]
$t setPath: /tmp
set t [$t createEnd]
$t putDeep: sym object: Start
catch {$t save}
$t putDeep: sym object: [Map create: globalZone]
catch {$t save}
$t drop
puts {cohort-fuzz: end of script}
