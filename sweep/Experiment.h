// An experiment file: what to run, which parameters to vary, how many
// replicates, the master seed and what to keep of each run. The format is
// a small INI file (README, "Experiments"):
//
//   # comment
//   program = turmites          a name on PATH, or a path (relative: to
//                               the folder of the experiment file)
//   seed = 2024                 the master seed (default 1)
//   replicates = 3              runs per design point (default 1)
//   design = grid               every combination (default), or "random N"
//   keep = final                each run's last row, or "all" its rows
//   series = symbol_0, symbol_1 the data columns kept (default all)
//   record = NAME, ...          variables the runs record (--record)
//   data = turmite.data         the data file (default: run.json's first)
//   keep_runs = no              "yes": every run's own folder is kept
//   check_parameters = yes      "no": the program's --help is not asked
//   [fixed]
//   stopTime = 10
//   [vary]
//   numMites = 1, 4, 16         a list
//   numStates = 2 .. 8 step 2   a range, both ends included
//
// Every mistake is an Error naming the file, the line and the problem.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cohort::sweep {

class ExperimentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Varied {
    std::string name;
    int line = 0;
    std::vector<std::string> values; // a list or a range, expanded
    // In a random design, a range without a step gives bounds instead.
    bool bounded = false;
    bool integral = false;
    double low = 0, high = 0;
};

struct Experiment {
    std::string file;    // as given
    std::string text;    // the file's contents
    std::string program; // as written
    std::string programPath;
    std::uint64_t seed = 1;
    std::uint64_t replicates = 1;
    bool randomDesign = false;
    std::uint64_t randomPoints = 0;
    bool keepAll = false;
    bool keepRuns = false;
    bool checkParameters = true;
    std::string dataFile;
    std::vector<std::string> series;
    std::vector<std::string> records;
    std::vector<std::pair<std::string, std::string>> fixed;
    std::vector<int> fixedLines;
    std::vector<Varied> varied;

    // Design points (combinations of the varied parameters' values).
    std::uint64_t points() const;
    std::uint64_t runs() const { return points() * replicates; }
    // The values of the varied parameters at run `index` (index / replicates
    // is the point; in a grid the last parameter varies fastest).
    std::vector<std::string> valuesOf(std::uint64_t index) const;
    std::uint32_t seedOf(std::uint64_t index) const;
    // The command line of run `index`, its files going into `outputDir`.
    std::vector<std::string> commandOf(std::uint64_t index, const std::string& outputDir) const;
    // What names this experiment: a checksum of its file's meaning (not
    // of its comments or spacing).
    std::string identity() const;
};

// Reads and checks the file; throws ExperimentError ("FILE:LINE: ...").
// Without `locateProgram` the program is taken as written (a worker reads
// the resolved path from the sweep's folder).
Experiment readExperiment(const std::string& path);
Experiment parseExperiment(const std::string& path, const std::string& text,
                           bool locateProgram = true);

// The parameter names a program's --help lists under "Parameters", or
// false when it lists none.
bool parametersFromHelp(const std::string& helpText, std::vector<std::string>& names);

} // namespace cohort::sweep
