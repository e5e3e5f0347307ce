/*
 * Brings Tk up in a Tcl interpreter and runs its event loop. preInitWithArgc_argv runs the Tcl
 * step and finds the Tcl and Tk libraries. It replaces tkInit with a flag-raising stub and refuses
 * to go on without a display. It then calls Tk_Init, sources tk.tcl when the flag was raised, and
 * records the main window in the global tkMainWindow. A destroy handler clears that global, and
 * globalTkInterpWithTk tests it. eventLoop and promptAndEval share runLoop. promptAndEval also
 * installs readInput on standard input, which gathers typed lines in `command` until they form a
 * complete command, then evaluates it. stop only sets `stopped`, which runLoop checks between
 * events.
 */
#include "tkwidgets/TkInterp.h"

#include <tk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defobj/ClassBuilder.h"

#ifndef COHORT_TK_LIBRARY_DIR
// The build can override this directory. It is searched before secondaryPath.
#define COHORT_TK_LIBRARY_DIR "/usr/share/tcltk/tk8.6"
#endif

namespace cohort {

// The one process-wide main window. It is null before Tk starts, after "destroy .", and after
// free.
Tk_Window tkMainWindow = nullptr;

COHORT_DEFINE_CLASS(TkInterp) {
    c.method<&TkInterp::checkTkLibrary>("checkTkLibrary");
    c.method<&TkInterp::stop>("stop");
    c.ivar<&TkInterp::stopped>("stopped");
}

TkInterp* globalTkInterpWithTk() {
    // Answers null when the main window is gone, even while globalTkInterp still exists, and also
    // when globalTkInterp is not a TkInterp.
    return tkMainWindow ? dynamic_cast<TkInterp*>(globalTkInterp) : nullptr;
}

TkInterp* TkInterp::make() {
    return static_cast<TkInterp*>(Object::alloc(classRecord()));
}

namespace {

const char* programName(int argc, const char** argv) {
    // Strips the directory: "/usr/bin/cohort" gives "cohort". With no usable argv[0], "cohort" is
    // used.
    const char* path = argc > 0 && argv && argv[0] ? argv[0] : "cohort";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Tk's own words for a display it cannot open.
bool isDisplayFailure(const char* text) {
    // A substring match on Tk's result text; any other Tk_Init failure goes to fatal instead.
    return std::strstr(text, "couldn't connect to display") || std::strstr(text, "no display name");
}

[[noreturn]] void noDisplay(const char* program) {
    // Standard output is flushed first, so anything already printed appears before this message.
    std::fflush(stdout);
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        std::fprintf(stderr,
                     "%s: cannot open the X display \"%s\": set DISPLAY to a running X server, "
                     "or use -b to run in batch mode\n",
                     program, display);
    else
        std::fprintf(stderr,
                     "%s: no X display (DISPLAY is not set): set DISPLAY to a running X server, "
                     "or use -b to run in batch mode\n",
                     program);
    std::fflush(stderr);
    std::exit(1);
}

void mainWindowEvent(ClientData, XEvent* event) {
    // Only DestroyNotify matters. The other structure events that the mask delivers are ignored.
    if (event->type == DestroyNotify) tkMainWindow = nullptr;
}

} // namespace

const char* TkInterp::checkTkLibrary() {
    // The built-in directory is tried on its own. The secondary path is tried with a "tk8.6"
    // subdirectory.
    if (const char* found = checkPath_subdirectory_file(COHORT_TK_LIBRARY_DIR, nullptr, "tk.tcl"))
        return found;
    return checkPath_subdirectory_file(secondaryPath, "tk8.6", "tk.tcl");
}

const char* TkInterp::preInitWithArgc_argv(int argc, const char** argv) {
    const char* script = TclInterp::preInitWithArgc_argv(argc, argv);
    Tcl_Interp* tcl = interp();
    Tcl_SetVar(tcl, "tkBridge", "1", TCL_GLOBAL_ONLY);
    const char* library = checkTclLibrary();
    if (!library) fatal(errorInformation());
    Tcl_SetVar(tcl, "tcl_library", library, TCL_GLOBAL_ONLY);
    library = checkTkLibrary();
    if (!library) fatal("Tk library (tk.tcl) not found");
    Tcl_SetVar(tcl, "tk_library", library, TCL_GLOBAL_ONLY);
    // The flag starts at 0. It turns 1 only if Tk_Init calls the tkInit stub defined next.
    Tcl_SetVar(tcl, "tclbridge_newTk", "0", TCL_GLOBAL_ONLY);
    // Tk's start-up then only raises the flag; its script library is read
    // below from the directory found above.
    Tcl_Eval(tcl, "proc tkInit {} { global tclbridge_newTk; set tclbridge_newTk 1 }");

    // Checked first: without a display Tk_Init would only say so in its
    // own terms.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) noDisplay(programName(argc, argv));
    if (Tk_Init(tcl) != TCL_OK) {
        // Tk's own display errors get the same message as a missing DISPLAY.
        if (isDisplayFailure(Tcl_GetStringResult(tcl))) noDisplay(programName(argc, argv));
        fatal(errorInformation());
    }
    // tk.tcl is sourced only when the stub ran, and from tk_library as set above.
    if (Tcl_Eval(tcl, "if {$tclbridge_newTk == 1} { source [file join $tk_library tk.tcl] }") !=
        TCL_OK)
        fatal(errorInformation());
    tkMainWindow = Tk_MainWindow(tcl);
    // A null main window ends the process with Tk's result text, not through fatal.
    if (!tkMainWindow) {
        std::fprintf(stderr, "%s\n", Tcl_GetStringResult(tcl));
        std::exit(1);
    }
    // "destroy ." ends Tk: nothing may reach the main window after that.
    Tk_CreateEventHandler(tkMainWindow, StructureNotifyMask, &mainWindowEvent, nullptr);
    return script;
}

id TkInterp::initWithArgc_argv(int argc, const char** argv) {
    TclInterp::initWithArgc_argv(argc, argv);
    // `stopped` stays true until runLoop starts, so stop before any loop changes nothing.
    stopped = true;
    std::fflush(stdout);
    // Processes pending events once, so windows created during start-up can appear.
    evalText("update");
    return this;
}

// ---- The event loop ---------------------------------------------------------------

void TkInterp::runLoop() {
    // `stopped` is reset on each entry. The loop ends after the event during which stop was sent,
    // or once no main window is left.
    stopped = false;
    while (!stopped && Tk_GetNumMainWindows() > 0)
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

id TkInterp::eventLoop() {
    runLoop();
    return this;
}

// One line typed at the prompt; a complete command is evaluated at once.
void TkInterp::readInput(void* data, int) {
    // `data` is the TkInterp that promptAndEval registered with the channel handler.
    auto* self = static_cast<TkInterp*>(data);
    Tcl_Channel in = Tcl_GetStdChannel(TCL_STDIN);
    Tcl_DString line;
    Tcl_DStringInit(&line);
    if (Tcl_Gets(in, &line) < 0) {
        Tcl_DStringFree(&line);
        // A negative Tcl_Gets with the channel blocked only means a partial line, so the loop
        // waits for more. End of file or a real error ends the loop.
        if (Tcl_Eof(in) || !Tcl_InputBlocked(in)) self->stopped = true; // end of input
        return;
    }
    // The newline is put back, because Tcl_CommandComplete judges multi-line text such as an open
    // brace. Until the text completes, the continuation prompt "Tk> " is shown.
    Tcl_DStringAppend(&self->command, Tcl_DStringValue(&line), Tcl_DStringLength(&line));
    Tcl_DStringAppend(&self->command, "\n", 1);
    Tcl_DStringFree(&line);
    if (!Tcl_CommandComplete(Tcl_DStringValue(&self->command))) {
        std::fputs("Tk> ", stdout);
        std::fflush(stdout);
        return;
    }
    // The command may free nothing we hold: the interpreter refuses to be
    // freed while it runs.
    Tcl_Interp* tcl = self->interp();
    Tcl_Preserve(tcl);
    // The text is copied and the buffer emptied before evaluation. A command that runs the event
    // loop can then re-enter readInput and start a fresh buffer.
    std::string text = Tcl_DStringValue(&self->command);
    Tcl_DStringSetLength(&self->command, 0);
    // Tcl_RecordAndEval also adds the command to history. Its code is kept in code_.
    self->code_ = Tcl_RecordAndEval(tcl, text.c_str(), 0);
    const char* result = Tcl_GetStringResult(tcl);
    if (self->code_ == TCL_OK) {
        // An empty OK result prints nothing. Error results go to standard error.
        if (*result) std::printf("%s\n", result);
    } else {
        std::fprintf(stderr, "%s\n", result);
    }
    Tcl_Release(tcl);
    std::fputs("Tk% ", stdout);
    std::fflush(stdout);
}

id TkInterp::promptAndEval() {
    std::fputs("Tk% ", stdout);
    std::fflush(stdout);
    // The buffer is initialized once, on first use, and freed only by free.
    if (!commandReady) {
        Tcl_DStringInit(&command);
        commandReady = true;
    }
    Tcl_Channel in = Tcl_GetStdChannel(TCL_STDIN);
    // The handler is installed at most once. It is removed after the loop, so standard input is
    // not read while no loop runs.
    if (in && !readingInput) {
        Tcl_CreateChannelHandler(in, TCL_READABLE, &TkInterp::readInput, this);
        readingInput = true;
    }
    runLoop();
    if (readingInput) {
        Tcl_DeleteChannelHandler(in, &TkInterp::readInput, this);
        readingInput = false;
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return this;
}

id TkInterp::stop() {
    stopped = true;
    return this;
}

Tk_Window TkInterp::mainWindow() const {
    return tkMainWindow;
}

Tk_Window TkInterp::windowNamed(const char* pathName) const {
    // Tk path names start with '.'. Without Tk, or for a null name, the answer is null with no Tk
    // call made.
    if (!tkMainWindow || !pathName || pathName[0] != '.') return nullptr;
    Tk_Window window = Tk_NameToWindow(interp(), pathName, tkMainWindow);
    // Tk_NameToWindow leaves an error message in the result for an unknown name, and it is cleared
    // here.
    if (!window) Tcl_ResetResult(interp());
    return window;
}

id TkInterp::free() {
    // While the interpreter is running a command, the base free refuses, before any Tk state is
    // touched.
    if (interp() && Tcl_InterpActive(interp())) return TclInterp::free(); // refuses, says why
    // The windows go, the process stays: evaluating "exit" here would end
    // the whole program.
    if (tkMainWindow && interp()) Tcl_GlobalEval(interp(), "destroy .\n");
    if (readingInput) {
        Tcl_DeleteChannelHandler(Tcl_GetStdChannel(TCL_STDIN), &TkInterp::readInput, this);
        readingInput = false;
    }
    // The buffer is freed only if it was initialized. The flag is reset so a later promptAndEval
    // initializes it again.
    if (commandReady) Tcl_DStringFree(&command);
    commandReady = false;
    tkMainWindow = nullptr;
    // The shared pointer is cleared only when it is this interpreter.
    if (globalTkInterp == this) globalTkInterp = nullptr;
    return TclInterp::free();
}

} // namespace cohort
