/*
 * Wraps one Tcl interpreter as an object and keeps every live wrapper in a process-wide list.
 * Initialization creates the interpreter, ties it back to its wrapper through associated data,
 * finds the Tcl library, sets `argv`-style variables, installs the bridge and may run a startup
 * script; any failure here ends the process. Evaluation methods record the Tcl return code for
 * later `code` and `result` queries. A two-way registry binds names to objects, each name also
 * becoming a Tcl command. Drop and free hooks remove those names when a registered object dies.
 * `free` undoes all of this unless the interpreter is mid-script.
 */
#include "tclbridge/TclInterp.h"

#include <tcl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "defobj/ClassBuilder.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"
#include "tclbridge/HashTable.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclBridgeList.h"

#ifndef COHORT_TCL_LIBRARY_DIR
#define COHORT_TCL_LIBRARY_DIR "/usr/share/tcltk/tcl8.6"
#endif

namespace cohort {

// Cleared by `free` when it names the interpreter being freed.
TclInterp* globalTkInterp = nullptr;

// The script-facing `eval:` and `globalEval:` take text as is, so a `%` in a script's text is
// never read as a format directive.
COHORT_DEFINE_CLASS(TclInterp) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&TclInterp::firstTcl>("firstTcl");
    c.classMethod<&TclInterp::tclAtIndex>("tclAtIndex:");
    c.classMethod<&TclInterp::tclCount>("tclCount");
    c.method<&TclInterp::setSecondaryLibraryPath>("setSecondaryLibraryPath:");
    c.method<&TclInterp::checkPath_subdirectory_file>("checkPath:subdirectory:file:");
    c.method<&TclInterp::checkTclLibrary>("checkTclLibrary");
    c.method<&TclInterp::evalText>("eval:");
    c.method<&TclInterp::globalEvalText>("globalEval:");
    c.method<&TclInterp::evalFile>("evalFile:");
    c.method<&TclInterp::code>("code");
    c.method<&TclInterp::result>("result");
    c.method<&TclInterp::interp>("interp");
    c.method<&TclInterp::variableExists>("variableExists:");
    c.method<&TclInterp::globalVariableExists>("globalVariableExists:");
    c.method<&TclInterp::variableValue>("variableValue:");
    c.method<&TclInterp::globalVariableValue>("globalVariableValue:");
    c.method<&TclInterp::setEvalDebugPrint>("setEvalDebugPrint:");
    c.method<&TclInterp::registerObject_withName>("registerObject:withName:");
    c.method<&TclInterp::unregisterObject>("unregisterObject:");
    c.method<&TclInterp::unregisterObjectNamed>("unregisterObjectNamed:");
    c.method<&TclInterp::nameForObject>("nameForObject:");
    c.method<&TclInterp::objectNamed>("objectNamed:");
    c.method<&TclInterp::objectIsRegistered>("objectIsRegistered:");
    c.method<&TclInterp::nameIsRegistered>("nameIsRegistered:");
    c.method<&TclInterp::promptAndEval>("promptAndEval");
    c.ivar<&TclInterp::interp_>("interp");
    c.ivar<&TclInterp::code_>("code");
    c.ivar<&TclInterp::namesToObjects>("namesToObjects");
    c.ivar<&TclInterp::objectsToNames>("objectsToNames");
    c.ivar<&TclInterp::evalDebugPrint>("evalDebugPrint");
    c.ivar<&TclInterp::secondaryPath>("secondaryPath");
}

namespace {

// The key under which a Tcl interpreter knows its interpreter object.
constexpr const char* OwnerKey = "cohort::TclInterp";

// Answers null for null; otherwise a heap copy, including the terminator, that the caller must
// `xfree`.
char* copyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(xmalloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Formats into a first guess of `bufferSize` bytes. The `va_copy` is needed because the first
// `vsnprintf` consumes `args`. With a 16-byte guess and a 40-character result, `n` is 40, so the
// text is re-sized to 41, formatted again and trimmed to 40. A formatting error gives empty text.
std::string vformat(size_t bufferSize, const char* format, va_list args) {
    std::string text(bufferSize, '\0');
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(text.data(), bufferSize, format, args);
    if (n < 0) n = 0;
    // A command longer than the buffer is evaluated whole, never cut.
    if (static_cast<size_t>(n) >= bufferSize) {
        text.assign(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
    }
    va_end(again);
    text.resize(static_cast<size_t>(n));
    return text;
}

} // namespace

// ---- The process-wide list ----------------------------------------------------------

TclBridgeList* TclInterp::interpreters() {
    // Built on first use and never freed.
    static TclBridgeList* list = TclBridgeList::make(); // lives for the whole run
    return list;
}

// An empty list answers nil and prints a notice.
id TclInterp::firstTcl(Class*) {
    if (!interpreters()->count()) {
        std::fprintf(stderr, "no firstTcl\n");
        return nullptr;
    }
    return interpreters()->objectAt(0);
}

id TclInterp::tclAtIndex(Class*, unsigned index) { return interpreters()->objectAt(index); }

unsigned TclInterp::tclCount(Class*) { return interpreters()->count(); }

// Reads back the pointer stored under the owner key by `preInitWithArgc_argv`; it answers nil for
// an interpreter the bridge did not make.
TclInterp* TclInterp::owning(Tcl_Interp* interp) {
    return interp ? static_cast<TclInterp*>(Tcl_GetAssocData(interp, OwnerKey, nullptr))
                  : nullptr;
}

// ---- Initialization -------------------------------------------------------------------

TclInterp* TclInterp::make() { return static_cast<TclInterp*>(Object::alloc(classRecord())); }

// With no arguments no script is named, so nothing is evaluated beyond Tcl's own start-up.
id TclInterp::init() { return initWithArgc_argv(0, nullptr); }

// The `bridgeTcl` command exists before the script runs, so the script can send to this object. A
// script error ends the process.
id TclInterp::initWithArgc_argv(int argc, const char** argv) {
    const char* script = preInitWithArgc_argv(argc, argv);
    createObjectCommand(interp_, this, "bridgeTcl");
    if (script && Tcl_EvalFile(interp_, script) != TCL_OK) fatal(errorInformation());
    return this;
}

const char* TclInterp::preInitWithArgc_argv(int argc, const char** argv) {
    // A second start would orphan the running interpreter (and let free
    // take this object from under it).
    if (interp_)
        RAISE(InvalidOperation, "> %s@%p already has an interpreter\n", reportName(),
              static_cast<void*>(this));
    // A process-wide flag, shared by all interpreters.
    static bool executableFound = false;
    if (!executableFound) {
        // Tcl sets up its encodings and paths once per process.
        Tcl_FindExecutable(argc > 0 && argv ? argv[0] : nullptr);
        executableFound = true;
    }
    // Listed before the interpreter exists, so `firstTcl` and the free hook see it from here on.
    // The name table keys names and the reverse table keys objects.
    interpreters()->addObject(this);
    namesToObjects = HashTable::make("*", "@");
    objectsToNames = HashTable::make("@", "*");
    interp_ = Tcl_CreateInterp();
    // Lets `owning` find this object from the raw interpreter.
    Tcl_SetAssocData(interp_, OwnerKey, nullptr, this);

    const char* library = checkTclLibrary();
    if (!library) fatal(errorInformation());
    Tcl_SetVar(interp_, "tcl_library", library, TCL_GLOBAL_ONLY);

    if (argc < 0 || !argv) argc = 0;
    const char* script = nullptr;
    int first = 1; // the first word after the program's
    // A first argument not starting with `-` is the script. For {"prog", "run.tcl", "-x", "y"},
    // `script` is "run.tcl", `argv` is "-x y", `argc` is 2 and `argv0` is "run.tcl". For {"prog",
    // "-x"}, there is no script, `argv` is "-x", `argc` is 1 and `argv0` is "prog".
    if (argc >= 2 && argv[1][0] != '-') {
        script = argv[1];
        first = 2;
    }
    int rest = argc > first ? argc - first : 0;
    char* words = Tcl_Merge(rest, rest ? argv + first : nullptr);
    Tcl_SetVar(interp_, "argv", words, TCL_GLOBAL_ONLY);
    Tcl_Free(words);
    Tcl_SetVar(interp_, "argc", std::to_string(rest).c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp_, "argv0", script ? script : argc > 0 ? argv[0] : "", TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp_, "tcl_interactive", "1", TCL_GLOBAL_ONLY);
    // Scripts can reach this object through the variable as well as through the `bridgeTcl`
    // command.
    Tcl_SetVar(interp_, "tclBridge", objectTclName(this), TCL_GLOBAL_ONLY);

    // `tcl_library` must be set before `Tcl_Init`, which reads it to find `init.tcl`.
    if (Tcl_Init(interp_) != TCL_OK || TclBridge_Init(interp_) != TCL_OK) {
        fatal(errorInformation());
    }
    Tcl_SetVar(interp_, "tcl_rcFileName", "~/.wishrc", TCL_GLOBAL_ONLY);
    return script;
}

id TclInterp::setSecondaryLibraryPath(const char* path) {
    // Copied: the text may be a script's word, gone after the call.
    xfree(secondaryPath);
    secondaryPath = copyText(path);
    return this;
}

// Tests for a readable file and, on success, keeps and answers the directory with a trailing
// slash. For "/opt/lib", "tcl8.6" and "init.tcl", it tests "/opt/lib/tcl8.6/init.tcl" and answers
// "/opt/lib/tcl8.6/". The answer is owned by this object and replaced by the next success; a
// failure answers nil and leaves the previous answer in place.
const char* TclInterp::checkPath_subdirectory_file(const char* directory,
                                                   const char* subdirectory, const char* file) {
    if (!directory) return nullptr;
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    if (subdirectory) path.append(subdirectory).append("/");
    if (access((path + (file ? file : "")).c_str(), R_OK) != 0) return nullptr;
    xfree(foundPath);
    foundPath = copyText(path.c_str());
    return foundPath;
}

// The built-in directory is tried first; the secondary path, if one was set, is searched in its
// `tcl8.6` subdirectory.
const char* TclInterp::checkTclLibrary() {
    if (const char* found = checkPath_subdirectory_file(COHORT_TCL_LIBRARY_DIR, nullptr,
                                                        "init.tcl"))
        return found;
    return checkPath_subdirectory_file(secondaryPath, "tcl8.6", "init.tcl");
}

// ---- Evaluation -------------------------------------------------------------------------

const char* TclInterp::errorInformation() const {
    // Prefers the global `errorInfo`, which carries the stack trace, and falls back to the bare
    // result.
    const char* info = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY);
    return info ? info : Tcl_GetStringResult(interp_);
}

// Flushes stdout first so that output already printed appears before the error text.
void TclInterp::fatal(const char* text) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s (instance)\n%s\n", reportName(),
                 text && *text ? text : "Tcl interpreter failure");
    std::fflush(stderr);
    std::exit(1);
}

// Always answers the receiver, even on error; success shows only in `code_`, and the Tcl result
// stays readable through `result`. A global evaluation runs at the top level rather than in the
// current procedure's scope.
id TclInterp::evaluate(const char* text, bool global) {
    if (evalDebugPrint) std::fprintf(stderr, global ? "(global) %s\n" : "%s\n", text);
    code_ = global ? Tcl_GlobalEval(interp_, text) : Tcl_Eval(interp_, text);
    if (code_ != TCL_OK) {
        std::fprintf(stderr, "(Tcl -eval:) %s\n", errorInformation());
        std::fprintf(stderr, "while evaluating: %s\n", text);
    }
    return this;
}

// The arguments are `printf`-style; only the first buffer guess differs between `eval` and
// `globalEval`.
id TclInterp::eval(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(EvalBufferSize, format, args);
    va_end(args);
    return evaluate(text.c_str(), false);
}

id TclInterp::globalEval(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(GlobalEvalBufferSize, format, args);
    va_end(args);
    return evaluate(text.c_str(), true);
}

// A nil text evaluates as an empty script, which leaves `code_` at TCL_OK.
id TclInterp::evalText(const char* text) { return evaluate(text ? text : "", false); }

id TclInterp::globalEvalText(const char* text) { return evaluate(text ? text : "", true); }

id TclInterp::evalFile(const char* path) {
    code_ = Tcl_EvalFile(interp_, path);
    if (code_ != TCL_OK) {
        std::fprintf(stderr, "(Tcl -evalFile:) %s\n", errorInformation());
        std::fprintf(stderr, "while evaluating contents of file %s\n", path);
    }
    return this;
}

const char* TclInterp::result() const { return Tcl_GetStringResult(interp_); }

id TclInterp::setEvalDebugPrint(bool flag) {
    evalDebugPrint = flag;
    return this;
}

// ---- Variables ------------------------------------------------------------------------

bool TclInterp::variableExists(const char* name) const {
    // A flag of 0 looks the name up in the current procedure's scope; the global forms look only
    // at global variables.
    return name && Tcl_GetVar(interp_, name, 0) != nullptr;
}

bool TclInterp::globalVariableExists(const char* name) const {
    return name && Tcl_GetVar(interp_, name, TCL_GLOBAL_ONLY) != nullptr;
}

const char* TclInterp::variableValue(const char* name) const {
    const char* value = name ? Tcl_GetVar(interp_, name, 0) : nullptr;
    // The value is owned by Tcl and may change with the variable.
    if (!value) std::fprintf(stderr, "(Tcl variableValue:) %s isn't a variable\n", name);
    return value;
}

const char* TclInterp::globalVariableValue(const char* name) const {
    const char* value = name ? Tcl_GetVar(interp_, name, TCL_GLOBAL_ONLY) : nullptr;
    if (!value) std::fprintf(stderr, "(Tcl variableValue:) %s isn't a variable\n", name);
    return value;
}

// ---- Registry -------------------------------------------------------------------------

// Removes a name's entry, its command and the reverse entry that uses it.
bool TclInterp::removeName(const char* name) {
    // Scans for the stored key because the table owns its own copy of the name, and that exact
    // pointer is needed to free it. The reverse entry is removed only when it uses this very copy,
    // so another name of the same object keeps its reverse entry. The copy is freed last, once
    // neither table nor the command still uses it.
    if (!name) return false;
    HashState state = namesToObjects->initState();
    const void* key = nullptr;
    void* value = nullptr;
    while (namesToObjects->nextState_key_value(&state, &key, &value))
        if (std::strcmp(static_cast<const char*>(key), name) == 0) break;
        else key = nullptr;
    if (!key) return false;
    auto* copy = static_cast<char*>(const_cast<void*>(key));
    deleteObjectCommand(interp_, copy);
    if (objectsToNames->valueForKey(value) == copy) objectsToNames->removeKey(value);
    namesToObjects->removeKey(copy);
    xfree(copy);
    return true;
}

namespace {

// A registered toolkit object that is dropped takes its names with it, so
// that no command is left pointing at freed memory.
void forgetDroppedObject(id object, id, void* interp) {
    // Registered as a drop reference on the object, with the interpreter as its argument.
    if (!isHeapObject(interp)) return; // the interpreter went first
    static_cast<TclInterp*>(interp)->unregisterEveryNameOf(object);
}

// A registered object that is not a zone object (a table, a list, another
// interpreter) has no drop notifications: its freeing is heard here.
void forgetFreedObject(id object) {
    TclBridgeList* list = TclInterp::interpreters();
    for (unsigned i = 0; i < list->count(); ++i)
        static_cast<TclInterp*>(list->objectAt(i))->unregisterEveryNameOf(object);
}

// Installs the free hook during static initialization, before any interpreter exists.
const bool freeHookInstalled = (setHeapObjectFreeHook(&forgetFreedObject), true);

} // namespace

void TclInterp::unregisterEveryNameOf(id object) {
    // Rescans from the start after each removal, because `removeName` changes the table that the
    // scan walks. The loop ends after a full scan finds no name bound to the object.
    for (bool found = true; found;) {
        found = false;
        HashState state = namesToObjects->initState();
        const void* key = nullptr;
        void* value = nullptr;
        while (namesToObjects->nextState_key_value(&state, &key, &value))
            if (value == object) {
                found = true;
                break;
            }
        if (found) removeName(static_cast<const char*>(key));
    }
}

// A nil name is ignored. Re-registering a name first drops its old binding and command.
id TclInterp::registerObject_withName(id object, const char* name) {
    if (!name) return this;
    removeName(name);
    // (The bootstrap zone, made by hand, has no zone and is never dropped.)
    if (auto* watched = dynamic_cast<Object_s*>(object);
        watched && watched->getZone() && !objectIsRegistered(object))
        watched->addRef_withArgument(&forgetDroppedObject, this);
    // The tables keep their own copy of the name: a script's word is gone
    // once its command returns.
    char* copy = copyText(name);
    namesToObjects->insertKey_value(copy, object);
    objectsToNames->insertKey_value(object, copy);
    createObjectCommand(interp_, object, copy);
    return this;
}

// Removes only the name held in the reverse table; any other names of the object stay registered.
id TclInterp::unregisterObject(id object) {
    if (const char* name = nameForObject(object)) removeName(name);
    return this;
}

void TclInterp::unregisterObjectNamed(const char* name) { removeName(name); }

const char* TclInterp::nameForObject(id object) const {
    return static_cast<const char*>(objectsToNames->valueForKey(object));
}

// Missing names answer `notAnObject()`, so a name registered to nil can be told apart from an
// unknown one.
id TclInterp::registeredObjectNamed(const char* name) const {
    if (!name || !namesToObjects->isKey(name)) return notAnObject();
    return static_cast<id>(namesToObjects->valueForKey(name));
}

// Object names (address or class forms) take precedence over registered names.
id TclInterp::objectNamed(const char* name) const {
    id found = objectForTclName(name);
    return found != notAnObject() ? found : registeredObjectNamed(name);
}

bool TclInterp::objectIsRegistered(id object) const { return objectsToNames->isKey(object); }

bool TclInterp::nameIsRegistered(const char* name) const {
    return name && namesToObjects->isKey(name);
}

// ---- Interaction and release ------------------------------------------------------------

id TclInterp::promptAndEval() {
    // Gathers lines until they form a complete command, showing `Tcl> ` while a command is still
    // open. Each command is recorded in Tcl's history. A non-empty result goes to stdout and an
    // error to stderr. End of input with nothing pending ends the loop.
    Tcl_DString pending;
    Tcl_DStringInit(&pending);
    char line[1001];
    for (;;) {
        // Clearing end-of-file lets input continue after an end-of-file that arrives with a
        // command still pending.
        std::clearerr(stdin);
        std::fputs(Tcl_DStringLength(&pending) ? "Tcl> " : "Tcl% ", stdout);
        std::fflush(stdout);
        bool ended = !std::fgets(line, sizeof line, stdin);
        if (ended) {
            if (!Tcl_DStringLength(&pending)) {
                std::fputs("\n", stdout);
                std::fflush(stdout);
                break;
            }
            // At end of input an unfinished command is evaluated as it stands, since an empty
            // `line` skips the completeness test.
            line[0] = '\0';
        }
        Tcl_DStringAppend(&pending, line, -1);
        if (line[0] && !Tcl_CommandComplete(Tcl_DStringValue(&pending))) continue;
        code_ = Tcl_RecordAndEval(interp_, Tcl_DStringValue(&pending), 0);
        Tcl_DStringSetLength(&pending, 0);
        const char* text = Tcl_GetStringResult(interp_);
        if (code_ == TCL_OK) {
            if (*text) std::printf("%s\n", text);
        } else {
            std::fprintf(stderr, "%s\n", text);
        }
        std::fflush(stdout);
    }
    Tcl_DStringFree(&pending);
    return this;
}

id TclInterp::free() {
    // Freed from inside its own evaluation, Tcl would abort the process.
    if (interp_ && Tcl_InterpActive(interp_)) {
        std::fputs("(Tcl free:) an interpreter cannot be freed while it runs a script\n",
                   stderr);
        std::fflush(stderr);
        return this;
    }
    // Scans backwards so that removing an entry does not shift the ones still to be visited; every
    // occurrence of this object is removed.
    TclBridgeList* list = interpreters();
    for (unsigned i = list->count(); i-- > 0;)
        if (list->objectAt(i) == this) list->removeObjectAt(i);
    if (interp_) {
        // The associated data is removed before the interpreter is deleted, so the interpreter no
        // longer leads back to this object.
        Tcl_DeleteAssocData(interp_, OwnerKey);
        Tcl_DeleteInterp(interp_);
        interp_ = nullptr;
    }
    if (namesToObjects) {
        // The name copies are freed once, through the name table's keys; the reverse table's
        // values are the same copies.
        HashState state = namesToObjects->initState();
        const void* key = nullptr;
        while (namesToObjects->nextState_key_value(&state, &key, nullptr))
            xfree(const_cast<void*>(key));
        namesToObjects->free();
        objectsToNames->free();
    }
    xfree(secondaryPath);
    xfree(foundPath);
    if (globalTkInterp == this) globalTkInterp = nullptr; // never left dangling
    return Object::free();
}

} // namespace cohort
