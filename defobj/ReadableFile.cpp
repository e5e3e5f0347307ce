/*
 * Opens a named file for reading without blocking at open, then restores blocking reads before
 * wrapping the descriptor in a FILE.
 */
#include "defobj/ReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cohort {

FILE* openForReading(const char* path, const char* mode, bool* notRegular) {
    if (notRegular) *notRegular = false;
    if (!path) return nullptr;
    // O_NONBLOCK makes opening a pipe with no writer return at once.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (notRegular && !regular) {
        *notRegular = true;
        close(fd);
        return nullptr;
    }
    // Reads wait for data again, as a plain open's would.
    FILE* file =
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? fdopen(fd, mode) : nullptr;
    // No FILE owns the descriptor when fcntl or fdopen fails, so it is closed here.
    if (!file) close(fd);
    return file;
}

} // namespace cohort
