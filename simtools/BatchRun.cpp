/*
 * Carries one batch run from options to finished files. configure applies the --set values,
 * declares the series and the --record columns, and rejects conflicting options with status 2.
 * open makes the directories, the data file and run.json. observe writes a row, a picture and the
 * progress line when each is due. finish and fail both end in closeAll: it closes the data file,
 * draws the plot and writes the final status into run.json, and the finished flag lets that happen
 * only once.
 */
#include "simtools/BatchRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "defobj/Arguments.h"
#include "random/random.h"
#include "simtools/SvgPlot.h"

namespace cohort {

namespace {

const char* const recordFileName = "run.json";

// Two names of one file, whether it exists yet or not.
bool sameFile(const std::string& a, const std::string& b) {
    // Paths that both exist are compared by device and inode, so a hard link or a different
    // spelling of the same path matches.
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Otherwise the absolute, weakly canonical forms are compared: "out/a.csv" and
    // "./out/../out/a.csv" match even before the file exists. Any filesystem error gives false.
    std::error_code ea, eb;
    auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && ca == cb;
}

// A directory the run will write in: made when missing, and writable.
void makeWritableDirectory(const std::string& dir, const char* what) {
    if (!makeDirectories(dir))
        exitWithMessage(1, std::string("cannot make the ") + what + " " + inQuotes(dir) + ": " +
                               std::strerror(errno));
    // Both write and search permission are needed to create files inside the directory.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        exitWithMessage(1, std::string("cannot write in the ") + what + " " + inQuotes(dir) + ": " +
                               std::strerror(errno));
}

} // namespace

BatchRun::BatchRun(const RunOptions& options, std::string dataFileName)
    : opts(options), dataName(std::move(dataFileName)) {}

void BatchRun::setPictures(std::string prefix, PictureWriter write) {
    picturePrefix = std::move(prefix);
    writePicture = std::move(write);
}

void BatchRun::configure(std::initializer_list<Object*> targets,
                         const std::function<void(Recorder&)>& declare) {
    applySettings(opts, targets);
    if (declare) declare(data);
    addRecordedVariables(opts, data, targets);
    // The writer has to be set by setPictures before this point, or --png-every is refused.
    if (opts.pngEvery && !writePicture)
        exitWithMessage(2, "--png-every: this model has no display to draw");
    if (!opts.pngDir.empty() && !opts.pngEvery) exitWithMessage(2, "--png-dir needs --png-every");
    if (!opts.plotFile.empty() && data.columnNames().empty())
        exitWithMessage(2, "--plot: the run records no series (add some with --record)");

    // What run.json says of the parameters: every variable --set could
    // give, as the run starts.
    record.parameters = parameterValues(targets);
}

bool BatchRun::isDataFile(const std::string& path) const {
    return sameFile(path, dataPath());
}

std::string BatchRun::writeRefusal(const std::string& path) const {
    struct stat s;
    // An existing directory is refused with the EISDIR text. Any other existing file is judged by
    // write access alone.
    if (stat(path.c_str(), &s) == 0) {
        if (S_ISDIR(s.st_mode)) return std::strerror(EISDIR);
        return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
    }
    // A stat failure other than a missing file is reported as it is.
    if (errno != ENOENT) return std::strerror(errno);
    size_t slash = path.rfind('/');
    // The parent directory comes from the text before the last slash: "a.csv" gives ".", "/a.csv"
    // gives "/", and "out/a.csv" gives "out".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(dir.c_str(), &s) != 0) {
        // The output directory is made when the run opens its files.
        std::string made = opts.outputDir;
        // Trailing slashes are trimmed so that "out/" compares equal to "out", while "/" is kept.
        // Only a missing parent that is the output directory itself is accepted, because open
        // makes it; a missing folder deeper inside is refused.
        while (made.size() > 1 && made.back() == '/')
            made.pop_back();
        return errno == ENOENT && !made.empty() && sameFile(dir, made) ? "" : std::strerror(errno);
    }
    // The parent exists but is not a directory.
    if (!S_ISDIR(s.st_mode)) return std::strerror(ENOTDIR);
    return access(dir.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

void BatchRun::open(unsigned long stopTime) {
    const std::string dataFile = dataPath();
    if (!opts.plotFile.empty() && sameFile(opts.pathFor(opts.plotFile), dataFile))
        exitWithMessage(2, "--plot: " + inQuotes(opts.plotFile) + " is the data file");

    // Every check has passed: from here on the run makes its files.
    if (!opts.outputDir.empty()) makeWritableDirectory(opts.outputDir, "output directory");
    if (opts.pngEvery) makeWritableDirectory(opts.pictureDir(), "picture directory");
    std::FILE* file = std::fopen(dataFile.c_str(), "w");
    if (!file)
        exitWithMessage(1, "cannot write the data file " + inQuotes(dataFile) + ": " +
                               std::strerror(errno));
    // Values are kept from the first row on, so the plot drawn in closeAll sees every row.
    if (!opts.plotFile.empty()) data.keepValues();
    // From here fail closes what is open, because finished is still false.
    if (!data.start(file)) fail("cannot write the data file " + inQuotes(dataFile));

    record.program = programName();
    record.commandLine.clear();
    // argv is copied up to argc words, stopping early at the first null entry.
    if (arguments)
        for (int i = 0; i < arguments->argc && arguments->argv && arguments->argv[i]; ++i)
            record.commandLine.emplace_back(arguments->argv[i]);
    record.seed = randomSeed;
    record.files = {dataFile};
    if (!opts.plotFile.empty()) record.files.push_back(opts.pathFor(opts.plotFile));
    std::string recordPath = opts.pathFor(recordFileName);
    // run.json starts with the data file and the plot. observe appends each picture as it is
    // written.
    if (!record.started(recordPath))
        fail("cannot write " + inQuotes(recordPath) + ": " + std::strerror(errno));
    progress.start(programName(), stopTime, opts.quiet);
}

std::string BatchRun::picturePath(unsigned long time) const {
    char name[32];
    // The time is zero-padded to six digits: 42 gives "000042.png". Larger times simply widen.
    std::snprintf(name, sizeof name, "%06lu.png", time);
    std::string dir = opts.pictureDir();
    // With dir "pics", prefix "m-" and time 42 this gives "pics/m-000042.png". An empty dir leaves
    // a bare name.
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + picturePrefix + name;
}

void BatchRun::observe(unsigned long time) {
    // With recordEvery 10, rows are written at times 0, 10, 20 and so on.
    if (time % opts.recordEvery == 0 && data.isOpen() && !data.writeRow(time))
        fail("cannot write the data file " + inQuotes(dataPath()) + ": " + std::strerror(errno));
    // A pngEvery of zero short-circuits before the modulo, so there is no division by zero.
    if (opts.pngEvery && time % opts.pngEvery == 0 && writePicture) {
        std::string path = picturePath(time);
        if (!writePicture(path)) fail("cannot write the picture " + inQuotes(path));
        record.files.push_back(path);
        ++picturesWritten;
    }
    progress.at(time);
}

int BatchRun::closeAll(int status) {
    // Set before any closing step, so a later finish or fail does not close the files a second
    // time.
    finished = true;
    progress.end();
    std::string dataFile = dataPath();
    // An unfinished data file turns success into status 1. A run that is already failing keeps its
    // own status.
    if (!data.finish() && status == 0) {
        std::fprintf(stderr, "%s: the data file %s was not written completely\n", programName(),
                     inQuotes(dataFile).c_str());
        status = 1;
    }
    // The plot is drawn only on success, from the values kept since open.
    if (status == 0 && !opts.plotFile.empty()) {
        std::string plot = opts.pathFor(opts.plotFile);
        if (!writeSvgPlot(plot, std::string(programName()) + ": " + dataName, data.columnNames(),
                          data.keptValues())) {
            std::fprintf(stderr, "%s: cannot write the plot %s\n", programName(),
                         inQuotes(plot).c_str());
            status = 1;
        }
    }
    record.ended(status);
    return status;
}

bool BatchRun::finish() {
    // A second call answers true whatever the first returned.
    if (finished) return true;
    return closeAll(0) == 0;
}

void BatchRun::fail(const std::string& message) {
    // After finish, fail only exits.
    if (!finished) closeAll(1);
    exitWithMessage(1, message);
}

} // namespace cohort
