# argp's callback sent from a script with a bad seed ended the process.
catch {arguments parseKey: 2 arg: %99999999d} r; puts $r
puts {cohort-fuzz: end of script}
