# The start-up archiver is kept for the whole run: a script cannot drop it
# (widgets and saves reach it through the global).
if {![catch {archiver drop} r] || ![string match "*kept for the whole run*" $r]} {
  error "archiver was dropped: $r"
}
archiver getPath
puts {cohort-fuzz: end of script}
