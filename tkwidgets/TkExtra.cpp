/*
 * Extends the Tk start-up with the BLT extension. preInitWithArgc_argv first runs TkInterp's
 * start-up, then initializes BLT and finds its graph support script. If blt_library lacks the
 * script, it tries a directory under the toolkit home and exits the process when that fails too.
 * It then sources the script, withdraws the root window, makes Delete erase backwards, and for
 * versions other than "8.0" imports the blt:: commands and sources word.tcl. The version queries
 * only read Tcl global variables that BLT sets, so they answer null before BLT is up.
 */
#include "tkwidgets/TkExtra.h"

#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "tkwidgets/TclQuote.h"

extern "C" int Blt_Init(Tcl_Interp* interp); // not in BLT 2.5's public header

namespace cohort {

// Registers the three queries so they can be sent as messages by name.
COHORT_DEFINE_CLASS(TkExtra) {
    c.method<&TkExtra::getBltVersion>("getBltVersion");
    c.method<&TkExtra::getBltFullVersion>("getBltFullVersion");
    c.method<&TkExtra::newBLTp>("newBLTp");
}

TkExtra* TkExtra::make() {
    return static_cast<TkExtra*>(Object::alloc(classRecord()));
}

const char* TkExtra::getBltVersion() const {
    // The scalar blt_version is read first. Failing that, the array element blt_versions(BLT) is
    // used.
    if (const char* v = Tcl_GetVar(interp(), "blt_version", TCL_GLOBAL_ONLY)) return v;
    return Tcl_GetVar2(interp(), "blt_versions", "BLT", TCL_GLOBAL_ONLY);
}

const char* TkExtra::getBltFullVersion() const {
    const char* version = getBltVersion();
    // Only version "8.0" has a separate patch level, read from blt::blt_versions(BLT_patchlevel).
    // Every other version, or a missing patch level, answers the plain version.
    if (version && std::strcmp(version, "8.0") == 0)
        if (const char* patch =
                Tcl_GetVar(interp(), "blt::blt_versions(BLT_patchlevel)", TCL_GLOBAL_ONLY))
            return patch;
    return version;
}

// Examples: "2.4" parses as 2 and 4, so the answer is true. "2.1" gives false and "3.0" gives
// true. "8.0" with full version "8.0-unoff" gives false, and "8.0" with a null full version gives
// true. Text without two dot-separated numbers, such as "2", gives false.
bool bltHasNewInterface(const char* version, const char* fullVersion) {
    if (!version) return false;
    if (std::strcmp(version, "8.0") == 0)
        return !fullVersion || std::strcmp(fullVersion, "8.0-unoff") != 0;
    int major = 0, minor = 0;
    if (std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    // 2.3 and every later release (3.0 included).
    return major > 2 || (major == 2 && minor >= 3);
}

bool TkExtra::newBLTp() const {
    return bltHasNewInterface(getBltVersion(), getBltFullVersion());
}

namespace {

// BLT 2.5 names its graph support script graph.tcl.
const char* const GraphSupportFiles[] = {"bltGraph.tcl", "graph.tcl"};

// Answers the first candidate name readable in the directory, in array order, so bltGraph.tcl wins
// when both exist. A null directory answers null.
const char* graphSupportIn(const char* directory) {
    if (!directory) return nullptr;
    for (const char* file : GraphSupportFiles) {
        std::string path = std::string(directory) + "/" + file;
        if (access(path.c_str(), R_OK) == 0) return file;
    }
    return nullptr;
}

} // namespace

const char* TkExtra::preInitWithArgc_argv(int argc, const char** argv) {
    // The base start-up must come first: it creates the interpreter and brings Tk up, and BLT
    // needs both.
    const char* script = TkInterp::preInitWithArgc_argv(argc, argv);
    Tcl_Interp* tcl = interp();
    if (Blt_Init(tcl) != TCL_OK) {
        const char* info = Tcl_GetVar(tcl, "errorInfo", TCL_GLOBAL_ONLY);
        // errorInfo is preferred because it carries the stack trace. The bare result is used when
        // errorInfo is unset or empty.
        fatal(info && *info ? info : Tcl_GetStringResult(tcl));
    }

    const char* library = Tcl_GetVar(tcl, "blt_library", TCL_GLOBAL_ONLY);
    const char* file = graphSupportIn(library);
    if (!file) {
        const char* home = arguments ? arguments->getCohortHome() : nullptr;
        // The home text is joined with no separator added, so it must end in '/'. For example,
        // "/opt/cohort/" gives "/opt/cohort/share/blt2.5". With no home, or no arguments object,
        // the current directory is used.
        std::string directory = home ? std::string(home) + "share/blt2.5" : ".";
        // blt_library is reset before the check, because the source command below builds its path
        // from this variable.
        Tcl_SetVar(tcl, "blt_library", directory.c_str(), TCL_GLOBAL_ONLY);
        file = graphSupportIn(directory.c_str());
        if (!file) {
            std::fprintf(stderr, "BLT support file `%s' not found\n", GraphSupportFiles[0]);
            std::fprintf(stderr,
                         "If the directory `%s' not the intended location for the BLT support "
                         "files,\nplease adjust BLT_LIBRARY to the right place.\n",
                         directory.c_str());
            std::exit(1);
        }
    }
    // Only the file name is substituted. The directory comes from $blt_library, which holds
    // whichever directory passed the check.
    eval("source [file join $blt_library %s]", tclQuote(file).c_str());
    evalText("wm withdraw .");
    // Delete erases backwards, as BackSpace does.
    evalText("bind Entry <Delete> [bind Entry <BackSpace>]; "
             "bind Text <Delete> [bind Text <BackSpace>]");
    // BLT 2.4 and later keep their commands in namespace blt.
    const char* full = getBltFullVersion();
    // A null version or "8.0" skips both the imports and word.tcl.
    if (full && std::strcmp(full, "8.0") != 0) {
        for (const char* name :
             {"barchart", "bitmap", "busy", "drag&drop", "graph", "BLT_ZoomStack", "vector"})
            if (Tcl_CmdInfo info;
                Tcl_GetCommandInfo(tcl, (std::string("blt::") + name).c_str(), &info))
                eval("namespace import blt::%s", name);
        // word.tcl is read from Tcl's library directory, or from the current directory when info
        // library is empty.
        evalText("if {[info library] == \"\"} { source ./word.tcl } else "
                 "{ source [info library]/word.tcl }");
    }
    // The script from the Tcl start-up is passed back unchanged.
    return script;
}

} // namespace cohort
