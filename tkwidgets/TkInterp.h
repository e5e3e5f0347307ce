// TkInterp: a TclInterp with Tk. Its initialization brings Tk up after the
// plain Tcl step (library directories, the Tk script library, the main
// window); promptAndEval is the Tk event loop, which also reads commands
// typed at its prompt; stop ends that loop after the current event.
//
// Without a usable X display the start stops the process with one line that
// says what to do, never with a Tk failure.
#pragma once

#include <tcl.h>

#include "tclbridge/TclInterp.h"

typedef struct Tk_Window_* Tk_Window;

namespace cohort {

class TkInterp : public TclInterp {
    COHORT_CLASS(TkInterp, TclInterp)

    bool stopped = false;
    Tcl_DString command;       // what has been typed of the next command
    bool commandReady = false; // `command` is initialized
    bool readingInput = false; // the prompt's stdin handler is installed

    // A new, uninitialized interpreter object (alloc).
    static TkInterp* make();
    // The Tcl initialization, then stopped set, standard output flushed and
    // "update" evaluated.
    id initWithArgc_argv(int argc, const char** argv);
    const char* preInitWithArgc_argv(int argc, const char** argv) override;
    const char* checkTkLibrary();

    // Writes the prompt "Tk% ", then processes Tk events (and lines typed on
    // standard input) while a main window exists and stop was not sent.
    id promptAndEval() override;
    // The same without the prompt and without reading standard input.
    id eventLoop();
    id stop();
    Tk_Window mainWindow() const;
    id free() override;

    // The Tk window of a path name, or null (no error left behind).
    Tk_Window windowNamed(const char* pathName) const;

  private:
    void runLoop();
    static void readInput(void* interp, int mask);
};

// The main window of the process's Tk interpreter, once Tk is up.
extern Tk_Window tkMainWindow;

// globalTkInterp when it runs Tk, else null.
TkInterp* globalTkInterpWithTk();

} // namespace cohort
