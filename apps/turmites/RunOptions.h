// The turmites program's own command-line options, beside the toolkit's:
//   --set NAME=VALUE   a parameter of the model or the batch run (repeatable)
//   --tape FILE        write the final tape as a plain grey map
//   --output-dir DIR   put every file the run writes in DIR
//   --png-every N      write a picture of the tape and the turmites at every
//                      time that is a multiple of N
//   --png-dir DIR      where the pictures go (default: the output directory)
// Mistakes in them end the program with status 2 and a message that says
// what was wrong.
#pragma once

#include <argp.h>

#include <string>
#include <utility>
#include <vector>

namespace cohort {

class Object;

struct RunOptions {
    std::vector<std::pair<std::string, std::string>> settings; // in command-line order
    std::string tapeFile;                                      // empty: no tape is written
    std::string outputDir;                                     // empty: the working directory
    unsigned pngEvery = 0;                                     // 0: no pictures
    std::string pngDir;                                        // empty: the output directory

    // Where a file the run writes goes: `name` inside the output directory
    // unless it is absolute.
    std::string pathFor(const std::string& name) const;
    // Makes the output directory (and its parents) when it is missing;
    // false, with errno set, when that fails.
    bool makeOutputDir() const;
    // The directory the pictures go to.
    std::string pictureDir() const;
};

// The exit status of every mistake on the command line, argp's own
// (unknown option, bad --seed) as well as ours: programs set
// argp_err_exit_status to it before start-up.
constexpr int CommandLineErrorStatus = 2;

// What the command line gave (filled while start-up parses it).
RunOptions& runOptions();

// The option table and the option function given to start-up.
struct argp_option* runOptionTable();
int parseRunOption(int key, const char* arg);

// Sets every --set parameter on the first of `targets` whose probe map has
// a variable of that name, through its probe. An unknown name, a value that
// does not scan as the variable's type (or overflows it) ends the program
// with status 2.
void applySettings(const RunOptions& options, std::initializer_list<Object*> targets);

// Makes the directory `path` and its parents where missing; false, with
// errno set, when that fails or `path` is no directory.
bool makeDirectories(const std::string& path);

// Prints "program: text" on standard error and ends the program with
// `status`.
[[noreturn]] void exitWithMessage(int status, const std::string& text);

} // namespace cohort
