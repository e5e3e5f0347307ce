// The run options every model program takes, beside the toolkit's own
// (-b, --seed, -s, ...):
//   --set NAME=VALUE   a parameter of the model or of the run (repeatable)
//   --output-dir DIR   put every file the run writes in DIR
//   --record NAME      record a variable of the model (repeatable)
//   --record-every N   a data row at every time that is a multiple of N
//   --png-every N      a picture of the model's lattice display at every
//                      time that is a multiple of N
//   --png-dir DIR      where the pictures go (default: the output directory)
//   --plot FILE        the recorded series drawn as an SVG at the end
//   --quiet            no progress line
// Mistakes in them end the program with status 2 and a message that says
// what was wrong, before any file is opened.
#pragma once

#include <argp.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace cohort {

class Object;
class Recorder;
class VarProbe;

struct RunOptions {
    std::vector<std::pair<std::string, std::string>> settings; // in command-line order
    std::vector<std::string> records;                          // --record names, in order
    std::string outputDir;                                     // empty: the working directory
    unsigned recordEvery = 1;
    unsigned pngEvery = 0; // 0: no pictures
    std::string pngDir;    // empty: the output directory
    std::string plotFile;  // empty: no plot
    bool quiet = false;
    bool helpWanted = false; // --help: the options and the model's parameters

    // Where a file the run writes goes: `name` inside the output directory
    // unless it is absolute.
    std::string pathFor(const std::string& name) const;
    // Makes the output directory (and its parents) when it is missing;
    // false, with errno set, when that fails.
    bool makeOutputDir() const;
    // The directory the pictures go to.
    std::string pictureDir() const;
    // True when the command line gave any run option (they need -b in
    // programs whose display run takes none).
    bool anyGiven() const;
};

// The exit status of every mistake on the command line, argp's own
// (unknown option, bad --seed) as well as ours: programs set
// argp_err_exit_status to it before start-up.
constexpr int CommandLineErrorStatus = 2;

// What the command line gave (filled while start-up parses it).
RunOptions& runOptions();

// The option table and the option function given to start-up. A program
// with options of its own gives them to addProgramOptions first: the table
// then holds them after the run options, and `parse` sees every key the run
// options do not take.
struct argp_option* runOptionTable();
int parseRunOption(int key, const char* arg);
void addProgramOptions(const struct argp_option* options, int (*parse)(int key, const char* arg));

// True when `argv` asks for --help (or -?) before a "--": the program then
// starts without a display and lists its parameters after the options.
bool helpRequested(int argc, const char** argv);

// The variable probe named `name` in the probe map of `object`'s class, or
// null.
VarProbe* variableProbe(Object* object, const std::string& name);
// The probed variables of `targets`, in probe-map order, with the target
// each belongs to.
std::vector<std::pair<Object*, VarProbe*>> variableProbes(std::initializer_list<Object*> targets);

// True when --set can give the variable a value: not the class's own
// bookkeeping, and of a type a value can be scanned as.
bool isSettable(const VarProbe* probe);

// With a display, the options that make files have nothing to do: they
// end the program with status 2 (naming them) rather than being ignored.
void refuseFileOptions(const RunOptions& options);

// Every parameter --set can give among `targets`, with its value as text
// (full precision), in probe-map order.
std::vector<std::pair<std::string, std::string>>
parameterValues(std::initializer_list<Object*> targets);

// Adds every --record variable to `recorder`, from the first of `targets`
// whose probes reach it; a name that names no numeric variable ends the
// program with status 2.
void addRecordedVariables(const RunOptions& options, Recorder& recorder,
                          std::initializer_list<Object*> targets);

// Sets every --set parameter on the first of `targets` whose probe map has
// a variable of that name, through its probe. An unknown name, a value that
// does not scan as the variable's type (or overflows it) ends the program
// with status 2.
void applySettings(const RunOptions& options, std::initializer_list<Object*> targets);

// Why `text` cannot be stored in a variable of type `typeCode`, or the
// empty text when it can.
std::string valueRefusal(const char* typeCode, const std::string& text);

// Makes the directory `path` and its parents where missing; false, with
// errno set, when that fails or `path` is no directory.
bool makeDirectories(const std::string& path);

// `text` in double quotes, as messages show files and values.
std::string inQuotes(const std::string& text);

// Prints "program: text" on standard error and ends the program with
// `status`.
[[noreturn]] void exitWithMessage(int status, const std::string& text);

// The program's name as its messages are signed.
const char* programName();

} // namespace cohort
