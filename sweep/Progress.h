// The progress line of a sweep on a terminal: runs done of the total,
// failures, and the time left at the pace so far. Nothing when standard
// error is no terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace cohort::sweep {

class Progress {
  public:
    // `before` runs were done before this sweep; `toDo` are to be made now.
    Progress(std::uint64_t total, std::uint64_t before, std::uint64_t toDo, bool quiet);
    void update(std::uint64_t doneNow, std::uint64_t failedNow, bool force = false);
    // Ends the line.
    void finish();

  private:
    std::uint64_t total, before, toDo;
    bool shown;
    bool drawn = false;
    std::chrono::steady_clock::time_point start, lastDraw;
};

} // namespace cohort::sweep
