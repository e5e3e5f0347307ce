# An action made to the root zone (globalZone getZone), which belongs to no zone.
set z [globalZone getZone]
set g [ActionGroup create: globalZone]
catch {$g createActionTo: $z message: getName}
catch {[$g activate] run}
puts {cohort-fuzz: end of script}
