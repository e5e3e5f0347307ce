// RunProgress: the progress line of a batch run on a terminal ("NAME: time
// T of N, R steps/s, S s left"), redrawn at most twice a second and ended
// with a newline when the run ends. Silent when standard error is not a
// terminal or the user asked for quiet.
#pragma once

#include <string>

namespace cohort {

class RunProgress {
  public:
    void start(const std::string& name, unsigned long stopTime, bool quiet);
    // Cheap when nothing is due: one clock read.
    void at(unsigned long time);
    void end();

  private:
    std::string name;
    unsigned long stopTime = 0, firstTime = 0;
    bool showing = false, shown = false, started = false;
    double startSeconds = 0, lastSeconds = 0;
    void draw(unsigned long time, double now);
};

} // namespace cohort
