/*
 * Implements the widget tests' shared helpers. ensureGui starts the toolkit at most once per
 * process, and it must run before tcl or settle, since both evaluate through globalTkInterp.
 * runCommand runs a shell line in a child process with its three standard streams redirected to
 * scratch files, then reads those files and deletes them.
 */
#include "TkTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ArchiveTestSupport.h"
#include "defobj/ClassBuilder.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/TclInterp.h"

namespace cohort::test {

// Registers the click and widgetGone: messages and the clicks variable, so Tcl can reach them by
// name.
COHORT_DEFINE_CLASS(Recorder) {
    c.method<&Recorder::click>("click");
    c.method<&Recorder::widgetGone>("widgetGone:");
    c.ivar<&Recorder::clicks>("clicks");
}

void ensureGui() {
    // Returns at once when globalTkInterp is already set, so every TkTest SetUp after the first
    // costs nothing.
    if (globalTkInterp) return;
    setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1); // no archive file of the user's
    const char* argv[] = {"test_tkwidgets", nullptr};
    toolkitInit(1, argv);
}

std::string tcl(const std::string& command) {
    globalTkInterp->evalText(command.c_str());
    return globalTkInterp->result();
}

void settle() {
    tcl("update");
}

namespace {

std::string tempPath(const std::string& name) {
    // The process id in the name keeps test programs that run at the same time from sharing files.
    return ::testing::TempDir() + "tk_" + std::to_string(getpid()) + "_" + name;
}

} // namespace

std::string scriptFile(const std::string& name, const std::string& text) {
    std::string path = tempPath(name);
    writeFile(path, text);
    return path;
}

Outcome runCommand(const std::string& command, const std::string& input) {
    std::string in = scriptFile("in", input);
    std::string line = "COHORT_INHIBIT_ARCHIVER_LOAD=1 " + command + " <" + in + " >" +
                       tempPath("out") + " 2>" + tempPath("err");
    Outcome o;
    int raw = std::system(line.c_str());
    // A child stopped by a signal gives status -1, the same as the Outcome default.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = readFile(tempPath("out"));
    o.err = readFile(tempPath("err"));
    for (const char* name : {"in", "out", "err"})
        std::remove(tempPath(name).c_str());
    return o;
}

} // namespace cohort::test
