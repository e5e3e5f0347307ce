// The toolkit's names in a shell's interpreter: a command per creatable
// type, the modules' symbols and the start-up objects (globalZone,
// archiver, probeLibrary, ...) under their names, and the variables randomSeed and
// guiMode. What cohort-tclsh and cohort-wish give their scripts.
#pragma once

namespace cohort {

class TclInterp;

void registerToolkitNames(TclInterp* interp);

} // namespace cohort
