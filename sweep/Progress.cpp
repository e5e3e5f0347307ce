/*
 * Draws one progress line on standard error and rewrites it in place with a carriage return and an
 * erase-to-end-of-line, at most every 100 ms unless forced. finish ends the line only if it was
 * drawn. All of this is off when quiet is set or standard error is not a terminal.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace cohort::sweep {

Progress::Progress(std::uint64_t total, std::uint64_t before, std::uint64_t toDo, bool quiet)
    : total(total), before(before), toDo(toDo), shown(!quiet && isatty(2)),
      start(std::chrono::steady_clock::now()) {}

void Progress::update(std::uint64_t doneNow, std::uint64_t failedNow, bool force) {
    if (!shown) return;
    auto now = std::chrono::steady_clock::now();
    if (!force && drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
    lastDraw = now;
    drawn = true;
    const std::uint64_t finished = doneNow + failedNow;
    char left[48] = "";
    // The remaining time is the average time per finished run times the runs left: 30 s for 10 of
    // 40 runs gives 3 s × 30 = 90 s, shown as "0:01:30".
    if (finished > 0 && finished < toDo) {
        const double seconds = std::chrono::duration<double>(now - start).count() /
                               static_cast<double>(finished) * static_cast<double>(toDo - finished);
        const auto s = static_cast<unsigned long long>(seconds + 0.5);
        std::snprintf(left, sizeof left, ", about %llu:%02llu:%02llu left", s / 3600, s / 60 % 60,
                      s % 60);
    }
    // Adding before makes the count include runs done by earlier sweeps.
    std::fprintf(stderr, "\r\033[Kcohort-sweep: %llu of %llu runs done, %llu failed%s",
                 static_cast<unsigned long long>(before + doneNow),
                 static_cast<unsigned long long>(total), static_cast<unsigned long long>(failedNow),
                 left);
    std::fflush(stderr);
}

void Progress::finish() {
    if (shown && drawn) std::fputs("\n", stderr);
}

} // namespace cohort::sweep
