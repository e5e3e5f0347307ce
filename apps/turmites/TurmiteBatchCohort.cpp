#include "TurmiteBatchCohort.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ParameterProbeMap.h"
#include "SymbolCounts.h"
#include "activity/activity.h"
#include "space/GreyMap.h"

namespace cohort {

COHORT_DEFINE_CLASS(TurmiteBatchCohort) {
    c.classMethod<&TurmiteBatchCohort::createBegin>("createBegin:");
    c.classMethod<&createThroughOwnBegin>("create:");
    c.using_();
    c.method<&TurmiteBatchCohort::buildObjects>("buildObjects");
    c.method<&TurmiteBatchCohort::buildActions>("buildActions");
    c.method<&TurmiteBatchCohort::activateIn>("activateIn:").nilOk();
    c.method<&TurmiteBatchCohort::go>("go");
    c.method<&TurmiteBatchCohort::writeData>("writeData");
    c.method<&TurmiteBatchCohort::writePicture>("writePicture");
    c.method<&TurmiteBatchCohort::stopRunning>("stopRunning");
    c.ivar<&TurmiteBatchCohort::displayFrequency>("displayFrequency");
    c.ivar<&TurmiteBatchCohort::stopTime>("stopTime");
    c.readOnlyIvars(); // what the run made and holds open
    c.ivar<&TurmiteBatchCohort::displayActions>("displayActions");
    c.ivar<&TurmiteBatchCohort::displaySchedule>("displaySchedule");
    c.ivar<&TurmiteBatchCohort::stopSchedule>("stopSchedule");
    c.ivar<&TurmiteBatchCohort::turmiteModelCohort>("turmiteModelCohort");
    c.ivar<&TurmiteBatchCohort::outputFile>("outputFile");
    c.ivar<&TurmiteBatchCohort::pictures>("pictures");
}

namespace {

const char* const dataFileName = "turmite.data";

double secondsNow() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

std::FILE* openForWriting(const std::string& path, const char* what) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        exitWithMessage(1, std::string("cannot write the ") + what + " \"" + path +
                               "\": " + std::strerror(errno));
    return file;
}

// Two names for one file would write each over the other.
bool sameFile(std::FILE* a, std::FILE* b) {
    struct stat sa, sb;
    return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

id TurmiteBatchCohort::createBegin(Class* self, id aZone) {
    static const char* const names[] = {"stopTime", ":", nullptr};
    giveParameterProbeMap(TurmiteBatchCohort::classRecord(), names);
    return Cohort::createBegin(self, aZone);
}

std::string TurmiteBatchCohort::dataPath() const {
    return options ? options->pathFor(dataFileName) : dataFileName;
}

id TurmiteBatchCohort::buildObjects() {
    if (turmiteModelCohort)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: buildObjects was sent before\n");
    Cohort::buildObjects();
    id modelZone = createWith(Zone, this);
    turmiteModelCohort = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), modelZone));

    // The command line's parameters, then every file the run writes, all
    // before the run starts.
    if (options) {
        applySettings(*options, {turmiteModelCohort, this});
        std::string why = turmiteModelCohort->parameterRefusal();
        if (!why.empty()) exitWithMessage(2, why);
        if (!options->makeOutputDir())
            exitWithMessage(1, "cannot make the output directory \"" + options->outputDir +
                                   "\": " + std::strerror(errno));
        if (!options->tapeFile.empty())
            tapeFile = openForWriting(options->pathFor(options->tapeFile), "tape file");
        checkPictureDir();
    }
    outputFile = openForWriting(dataPath(), "data file");
    if (tapeFile && sameFile(tapeFile, outputFile))
        exitWithMessage(2, "--tape: \"" + options->tapeFile + "\" is the data file");
    if (!writeSymbolCountHeader(outputFile, turmiteModelCohort->numTapeStates)) outputFailed = true;

    turmiteModelCohort->buildObjects();
    if (options && options->pngEvery)
        pictures = TurmitePictures::create(this, turmiteModelCohort, options->pngEvery,
                                           options->pictureDir());
    return this;
}

id TurmiteBatchCohort::buildActions() {
    if (!turmiteModelCohort)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: buildActions before buildObjects\n");
    if (stopSchedule)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: buildActions was sent before\n");
    Cohort::buildActions();
    turmiteModelCohort->buildActions();

    // After each model step (activated after the model): the data row.
    auto* group = static_cast<ActionGroup_c*>(createWith(ActionGroup, this));
    group->createActionTo_message(this, MSG("writeData"));
    if (pictures) group->createActionTo_message(this, MSG("writePicture"));
    displayActions = group;
    auto* every = static_cast<Schedule_c*>(Schedule->perform_with(MSG("createBegin:"), this));
    every->setRepeatInterval(1);
    displaySchedule = every->createEnd();
    static_cast<Schedule_c*>(displaySchedule)->at_createAction(0, displayActions);

    auto* stop = static_cast<Schedule_c*>(createWith(Schedule, this));
    stop->at_createActionTo_message(stopTime, this, MSG("stopRunning"));
    stopSchedule = stop;
    showProgress = isatty(STDERR_FILENO);
    return this;
}

Activity_c* TurmiteBatchCohort::activateIn(id context) {
    if (!stopSchedule)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: activateIn: before buildActions\n");
    Cohort::activateIn(context);
    // At equal times in activation order: the model's step, its data row,
    // then the stop.
    turmiteModelCohort->activateIn(this);
    displaySchedule->perform_with(MSG("activateIn:"), this);
    stopSchedule->perform_with(MSG("activateIn:"), this);
    return getActivity();
}

Symbol_c* TurmiteBatchCohort::go() {
    Activity_c* activity = getActivity();
    if (!activity) RAISE(InvalidCombination, "> TurmiteBatchCohort: go before activateIn:\n");
    std::printf("No DISPLAY environment variable was set, so we're running without graphics.\n");
    std::printf("Turmites is running for %u time steps and writing data to %s.\n", stopTime,
                dataPath().c_str());
    std::fflush(stdout);
    lastProgress = secondsNow(); // short runs show no progress
    activity->run();
    return activity->getStatus();
}

id TurmiteBatchCohort::writeData() {
    if (!outputFile) return this;
    unsigned now = getCurrentTime();
    if (!writeSymbolCountRow(outputFile, now, turmiteModelCohort->getTape(),
                             turmiteModelCohort->numTapeStates))
        outputFailed = true;
    if (showProgress) {
        double t = secondsNow();
        if (t - lastProgress >= 0.5) {
            lastProgress = t;
            progressShown = true;
            std::fprintf(stderr, "\rturmites: time %u of %u", now, stopTime);
        }
    }
    return this;
}

id TurmiteBatchCohort::writePicture() {
    if (pictures && !pictures->writeIfDue(getCurrentTime())) outputFailed = true;
    return this;
}

// The pictures' directory is made, and must take files, before the run.
void TurmiteBatchCohort::checkPictureDir() const {
    if (!options->pngEvery) {
        if (!options->pngDir.empty()) exitWithMessage(2, "--png-dir needs --png-every");
        return;
    }
    std::string dir = options->pictureDir();
    if (!makeDirectories(dir))
        exitWithMessage(1, "cannot make the picture directory \"" + dir +
                               "\": " + std::strerror(errno));
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        exitWithMessage(1, "cannot write pictures in \"" + dir + "\": " + std::strerror(errno));
}

id TurmiteBatchCohort::stopRunning() {
    getTopLevelActivity()->terminate();
    if (tapeFile) {
        TapeSpace* tape = turmiteModelCohort->getTape();
        if (!writeGreyMap(tape, tapeFile, turmiteModelCohort->numTapeStates - 1))
            outputFailed = true;
        if (std::fclose(tapeFile) != 0) outputFailed = true;
        tapeFile = nullptr;
    }
    if (outputFile) {
        if (std::fclose(outputFile) != 0) outputFailed = true;
        outputFile = nullptr;
    }
    if (progressShown) std::fprintf(stderr, "\rturmites: time %u of %u\n", stopTime, stopTime);
    return this;
}

} // namespace cohort
