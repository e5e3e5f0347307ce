/*
 * Gives a shell's interpreter the toolkit's names: type commands first, then each module symbol
 * under its own name, then the start-up objects, then two global Tcl variables a script can read
 * at any level.
 */
#include "tclbridge/ToolkitNames.h"

#include <tcl.h>

#include <string>
#include <utility>

#include "archive/Archiver.h"
#include "defobj/defobj.h"
#include "objectbase/ProbeLibrary.h"
#include "random/random.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"

namespace cohort {

void registerToolkitNames(TclInterp* interp) {
    registerTypeCommands(interp->interp());
    for (ProgramModule_c* module : allModules())
        for (Symbol_c* symbol : *module->symbols)
            interp->registerObject_withName(symbol, symbol->getName());
    // Each start-up object is paired with the name scripts use for it; one that is null is left
    // unregistered by the loop below.
    const std::pair<const char*, id> globals[] = {
        {"bootstrapZone", bootstrapZone},
        {"globalZone", globalZone},
        {"internalZone", internalZone},
        {"scratchZone", scratchZone},
        {"arguments", arguments},
        {"archiver", archiver},
        {"defaultRandomGenerator", defaultRandomGenerator},
        {"defaultUniformIntegerDist", defaultUniformIntegerDist},
        {"defaultUniformUnsignedDist", defaultUniformUnsignedDist},
        {"defaultUniformDoubleDist", defaultUniformDoubleDist},
        {"probeLibrary", probeLibrary},
    };
    for (const auto& [name, object] : globals)
        if (object) interp->registerObject_withName(object, name);
    // randomSeed is set as its decimal text and guiMode as "1" or "0".
    Tcl_SetVar(interp->interp(), "randomSeed", std::to_string(randomSeed).c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp->interp(), "guiMode", guiMode ? "1" : "0", TCL_GLOBAL_ONLY);
}

} // namespace cohort
