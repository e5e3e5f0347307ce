/*
 * Starts the toolkit once per process for zezudod's tests, and gives them scratch directories and
 * shell runs whose output is captured. ensureToolkit returns at once if globalZone and arguments
 * already exist. Otherwise it turns off archive loading, sets HOME to a fresh scratch directory,
 * starts the toolkit, then sets the data path. runShell writes stdout and stderr to files in a
 * fresh directory and reads them back with readText.
 */
#include "ZezudodTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "defobj/Arguments.h"
#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"

namespace cohort::test {

void ensureToolkit() {
    if (globalZone && arguments) return;
    setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
    std::string home = scratchDirectory("home");
    setenv("HOME", home.c_str(), 1);
    const char* argv[] = {"test_zezudod", nullptr};
    toolkitInit(1, argv);
    // The pictures the build drew, as an installation's data directory.
    arguments->setDefaultAppDataPath(ZEZUDOD_DATA_DIR);
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string scratchDirectory(const std::string& name) {
    std::string dir = ::testing::TempDir() + "zezudod_" + std::to_string(getpid()) + "_" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

RunResult runShell(const std::string& command) {
    std::string dir = scratchDirectory("shell");
    std::string line = command + " >" + dir + "/out 2>" + dir + "/err";
    RunResult r;
    int raw = std::system(line.c_str());
    // A command killed by a signal, or a failed system() call, gives status -1 rather than an exit
    // code.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readText(dir + "/out");
    r.err = readText(dir + "/err");
    return r;
}

} // namespace cohort::test
