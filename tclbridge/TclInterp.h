// TclInterp: an object that owns one Tcl interpreter. It initializes the
// interpreter (library directory, the argv family of variables, the script
// bridge), evaluates formatted command text, reads variables and keeps a
// two-way registry between objects and Tcl command names.
//
// TkInterp, the subclass for Tk, belongs to the widget layer: it overrides
// preInitWithArgc_argv (Tk start-up after this class's step), promptAndEval
// (the event loop) and free, and uses checkPath for its own library. The
// members it needs are virtual or protected here for that reason.
//
// A root object on the general heap: alloc, initWithArgc:argv: (or init),
// free. Every initialized interpreter is kept in a process-wide list.
#pragma once

#include <cstddef>

#include "defobj/Object.h"

struct Tcl_Interp;

namespace cohort {

class HashTable;
class TclBridgeList;

class TclInterp : public Object {
    COHORT_CLASS(TclInterp, Object)

    Tcl_Interp* interp_ = nullptr; // ivar "interp"
    const char* unusableReason() const override {
        return interp_ ? nullptr : "has no interpreter (send initWithArgc:argv: first)";
    }
    int code_ = 0;                 // ivar "code": of the last evaluation
    HashTable* namesToObjects = nullptr; // "*" -> "@"; owns the name copies
    HashTable* objectsToNames = nullptr; // "@" -> "*"
    bool evalDebugPrint = false;
    char* secondaryPath = nullptr; // our own copy
    char* foundPath = nullptr;     // the last answer of checkPath:subdirectory:file:

    // Evaluation buffers: longer commands are evaluated from the heap.
    static constexpr size_t EvalBufferSize = 32768;
    static constexpr size_t GlobalEvalBufferSize = 4096;

    // ---- Initialization -------------------------------------------------------
    // A new, uninitialized interpreter object (alloc).
    static TclInterp* make();
    // Initializes the interpreter and runs the script file named by the
    // command words, if any; a failing script stops the program.
    id initWithArgc_argv(int argc, const char** argv);
    id init() override;
    // The initialization step; answers the script file name or null.
    virtual const char* preInitWithArgc_argv(int argc, const char** argv);
    id setSecondaryLibraryPath(const char* path);
    // `directory`/`subdirectory`/ when it holds a readable `file`, else null.
    // The answer belongs to the interpreter until its next library search.
    const char* checkPath_subdirectory_file(const char* directory, const char* subdirectory,
                                            const char* file);
    const char* checkTclLibrary();

    // ---- Evaluation -----------------------------------------------------------
    id eval(const char* format, ...) __attribute__((format(printf, 2, 3)));
    id globalEval(const char* format, ...) __attribute__((format(printf, 2, 3)));
    id evalFile(const char* path);
    // What scripts reach as "eval:" and "globalEval:": the text as given,
    // never read as a format.
    id evalText(const char* text);
    id globalEvalText(const char* text);
    int code() const { return code_; }
    const char* result() const;
    Tcl_Interp* interp() const { return interp_; }
    id setEvalDebugPrint(bool flag);

    // ---- Variables ------------------------------------------------------------
    bool variableExists(const char* name) const;
    bool globalVariableExists(const char* name) const;
    const char* variableValue(const char* name) const;
    const char* globalVariableValue(const char* name) const;

    // ---- Registry -------------------------------------------------------------
    id registerObject_withName(id object, const char* name);
    id unregisterObject(id object);
    void unregisterObjectNamed(const char* name);
    const char* nameForObject(id object) const;
    // The bridge's name decoding, then the registry; the all-ones marker
    // when neither knows the name.
    id objectNamed(const char* name) const;
    // The registry alone: the object, or the all-ones marker.
    id registeredObjectNamed(const char* name) const;
    bool objectIsRegistered(id object) const;
    // Removes every name an object is registered under (when it is dropped).
    void unregisterEveryNameOf(id object);
    bool nameIsRegistered(const char* name) const;

    // ---- Interaction and release --------------------------------------------
    virtual id promptAndEval();
    id free() override;

    // The interpreter object of a Tcl interpreter initialized by this class.
    static TclInterp* owning(Tcl_Interp* interp);

    // ---- The process-wide list ----------------------------------------------
    static id firstTcl(Class* self);
    static id tclAtIndex(Class* self, unsigned index);
    static unsigned tclCount(Class* self);
    static TclBridgeList* interpreters();

  protected:
    // The value of "errorInfo", or the result when there is none.
    const char* errorInformation() const;
    // Reports a fatal interpreter error and stops the program.
    [[noreturn]] void fatal(const char* text);
    id evaluate(const char* text, bool global);

  private:
    bool removeName(const char* name);
};

// The interpreter of the GUI layer, made by its start-up (a plain TclInterp
// in batch mode); null until then.
extern TclInterp* globalTkInterp;

} // namespace cohort
