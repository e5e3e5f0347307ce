/*
 * Shows a one-line progress report on standard error. start decides whether anything is shown and
 * resets the clocks, at redraws the line at most every half second, and end draws it once more at
 * the stop time and closes it with a newline. The rate counts steps from the first time at saw,
 * not from zero.
 */
#include "simtools/RunProgress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace cohort {

namespace {

double secondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

void RunProgress::start(const std::string& aName, unsigned long aStopTime, bool quiet) {
    name = aName;
    stopTime = aStopTime;
    showing = !quiet && isatty(STDERR_FILENO);
    shown = started = false;
    startSeconds = lastSeconds = secondsNow();
}

void RunProgress::at(unsigned long time) {
    if (!showing) return;
    if (!started) {
        started = true;
        firstTime = time;
    }
    double now = secondsNow();
    if (now - lastSeconds < 0.5) return; // short runs show nothing
    lastSeconds = now;
    draw(time, now);
}

void RunProgress::draw(unsigned long time, double now) {
    double elapsed = now - startSeconds;
    double done = static_cast<double>(time - firstTime);
    double rate = elapsed > 0 ? done / elapsed : 0;
    std::fprintf(stderr, "\r%s: time %lu of %lu", name.c_str(), time, stopTime);
    if (rate > 0) {
        std::fprintf(stderr, ", %.0f steps/s", rate);
        // Past the stop time the unsigned difference would wrap, so no estimate is given.
        if (time <= stopTime)
            std::fprintf(stderr, ", %.0f s left", static_cast<double>(stopTime - time) / rate);
    }
    std::fputs("\033[K", stderr); // clear what a longer line left
    shown = true;
}

void RunProgress::end() {
    if (!shown) return;
    draw(stopTime, secondsNow());
    std::fputc('\n', stderr);
    shown = false;
}

} // namespace cohort
