// Shared pieces of zezudod's tests: the toolkit started once per process in
// GUI mode (every test of this folder runs under its own Xvfb), with no
// archive file of the user's and a scratch HOME; and subprocess runs.
#pragma once

#include <string>

namespace cohort::test {

void ensureToolkit();

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs a shell command line, capturing its output.
RunResult runShell(const std::string& command);

std::string readText(const std::string& path);

// A fresh directory in the test's scratch directory.
std::string scratchDirectory(const std::string& name);

} // namespace cohort::test
