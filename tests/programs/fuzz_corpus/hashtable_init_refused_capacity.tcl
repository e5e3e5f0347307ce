# A HashTable init with a capacity too large to allocate is refused; the
# table must keep its buckets (it used to free them first, and the next
# init or use read freed memory).
set t [HashTable newKeyDesc: "*" valueDesc: "@" capacity: 8]
catch {$t initKeyDesc: "@" valueDesc: "@" capacity: 4294967295}
$t initKeyDesc: "@" valueDesc: "@" capacity: 4
catch {$t initKeyDesc: "@" valueDesc: "@" capacity: 2147483648}
$t free
puts {cohort-fuzz: end of script}
