// RunRecord: "run.json", written beside a run's data, says exactly how the
// run was made: the program, the toolkit's version, the full command line,
// every parameter's value (defaults included), the seed, when it started and
// ended, its exit status and the files it wrote. It is written when the run
// starts (status "running") and again when it ends, each time to a
// temporary file renamed over the last, so a reader never sees half of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cohort {

class RunRecord {
  public:
    std::string program;
    std::vector<std::string> commandLine;
    std::vector<std::pair<std::string, std::string>> parameters; // name, value as text
    unsigned long seed = 0;
    std::vector<std::string> files;

    // Writes the record as the run starts; false (errno set) when it could
    // not be written.
    bool started(const std::string& path);
    // Writes it again with the end time and the exit status.
    bool ended(int exitStatus);

  private:
    std::string path;
    std::string startTime, endTime;
    bool running = true;
    int status = 0;
    bool write() const;
};

// `text` as a JSON string, quotes included.
std::string jsonString(const std::string& text);

} // namespace cohort
