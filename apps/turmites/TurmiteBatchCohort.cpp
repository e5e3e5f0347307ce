/*
 * Runs the turmite model with no display, writing one data row per time step and, when a tape file
 * is set, the final tape. buildObjects makes the model in its own zone, sets up a BatchRun with
 * its picture writer and symbol-count columns, and checks the parameters and the tape file before
 * opening any file; only then does it build the model. buildActions and activateIn must follow in
 * that order, and each raises when sent too early or twice. A non-null outputFile marks the run as
 * open: stopRunning clears it, and from then on writeData writes nothing.
 */
#include "TurmiteBatchCohort.h"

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

} // namespace

id TurmiteBatchCohort::createBegin(Class* self, id aZone) {
    // The parameter probe map of this class offers stopTime; the name list ends with a null
    // pointer.
    static const char* const names[] = {"stopTime", ":", nullptr};
    giveParameterProbeMap(TurmiteBatchCohort::classRecord(), names);
    return Cohort::createBegin(self, aZone);
}

// Without options the bare file name is used unchanged.
std::string TurmiteBatchCohort::dataPath() const {
    return options ? options->pathFor(dataFileName) : dataFileName;
}

std::string TurmiteBatchCohort::tapePath() const {
    return options ? options->pathFor(tapeFile) : tapeFile;
}

// A model that already exists means buildObjects ran before, so a second call raises rather than
// making a second model and run.
id TurmiteBatchCohort::buildObjects() {
    if (turmiteModelCohort)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: buildObjects was sent before\n");
    Cohort::buildObjects();
    id modelZone = createWith(Zone, this);
    turmiteModelCohort = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), modelZone));

    // The command line's parameters and every check of the files, all
    // before the first file of the run is opened.
    static const RunOptions noOptions;
    // With no options set, a default-constructed RunOptions is passed instead.
    run = std::make_unique<BatchRun>(options ? *options : noOptions, dataFileName);
    TurmiteModelCohort* model = turmiteModelCohort;
    // The pictures object is made on the first picture the run asks for, so a run that writes no
    // pictures never creates one.
    run->setPictures("turmites-", [this, model](const std::string& path) {
        if (!pictures) pictures = TurmitePictures::create(this, model);
        return pictures->writeTo(path);
    });
    // The run gets both cohorts and a callback that adds the model's symbol-count columns to its
    // recorder.
    run->configure({turmiteModelCohort, this},
                   [model](Recorder& recorder) { addSymbolCounts(recorder, model); });
    // Bad parameters and a tape path that names the data file end the program with status 2, and
    // an unwritable tape file with status 1, all before run->open creates any file.
    std::string why = turmiteModelCohort->parameterRefusal();
    if (!why.empty()) exitWithMessage(2, why);
    if (tapeFile) {
        if (run->isDataFile(tapePath()))
            exitWithMessage(2, std::string("--tape: \"") + tapeFile + "\" is the data file");
        std::string refusal = run->writeRefusal(tapePath());
        if (!refusal.empty())
            exitWithMessage(1, "cannot write the tape file \"" + tapePath() + "\": " + refusal);
    }
    run->open(stopTime);
    // The tape joins the run's files only after open, and only when one was asked for.
    if (tapeFile) run->addFile(tapePath());
    // From here a non-null outputFile is what lets writeData record and stopRunning finish the
    // run.
    outputFile = run->recorder().getFile();

    // The model's objects are built last, after every check has passed.
    turmiteModelCohort->buildObjects();
    return this;
}

// A null model means buildObjects has not run; a non-null stopSchedule means this was already
// sent.
id TurmiteBatchCohort::buildActions() {
    if (!turmiteModelCohort)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: buildActions before buildObjects\n");
    if (stopSchedule)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: buildActions was sent before\n");
    Cohort::buildActions();
    turmiteModelCohort->buildActions();

    // After each model step (activated after the model): the data row.
    auto* group = createWith(ActionGroup, this);
    group->createActionTo_message(this, MSG("writeData"));
    displayActions = group;
    // Repeats every time unit from offset 0, so writeData runs at times 0, 1, 2 and so on.
    auto* every = static_cast<Schedule_c*>(Schedule->perform_with(MSG("createBegin:"), this));
    every->setRepeatInterval(1);
    displaySchedule = every->createEnd();
    static_cast<Schedule_c*>(displaySchedule)->at_createAction(0, displayActions);

    // A one-shot schedule. With the default stopTime of 250, rows are written for times 0 to 250,
    // which is 251 rows, because at time 250 the data row runs before the stop.
    auto* stop = createWith(Schedule, this);
    stop->at_createActionTo_message(stopTime, this, MSG("stopRunning"));
    stopSchedule = stop;
    return this;
}

Activity_c* TurmiteBatchCohort::activateIn(id context) {
    if (!stopSchedule)
        RAISE(InvalidCombination, "> TurmiteBatchCohort: activateIn: before buildActions\n");
    Cohort::activateIn(context);
    // At equal times in activation order: the model's step, its data row,
    // then the stop.
    turmiteModelCohort->activateIn(this);
    // The model is activated first, so at each time its step has already run when the row is
    // taken.
    displaySchedule->perform_with(MSG("activateIn:"), this);
    stopSchedule->perform_with(MSG("activateIn:"), this);
    return getActivity();
}

// Needs activateIn first. activity->run() returns only once stopRunning terminates the top-level
// activity, and its status is returned.
Symbol_c* TurmiteBatchCohort::go() {
    Activity_c* activity = getActivity();
    if (!activity) RAISE(InvalidCombination, "> TurmiteBatchCohort: go before activateIn:\n");
    std::printf("No DISPLAY environment variable was set, so we're running without graphics.\n");
    std::printf("Turmites is running for %u time steps and writing data to %s.\n", stopTime,
                dataPath().c_str());
    std::fflush(stdout);
    activity->run();
    return activity->getStatus();
}

id TurmiteBatchCohort::writeData() {
    // run is null before buildObjects and outputFile is null after stopRunning, so a call at
    // either of those times records nothing.
    if (run && outputFile) run->observe(getCurrentTime());
    return this;
}

void TurmiteBatchCohort::writeTape() {
    std::string path = tapePath();
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) run->fail("cannot write the tape file \"" + path + "\": " + std::strerror(errno));
    TapeSpace* tape = turmiteModelCohort->getTape();
    // The largest symbol is numTapeStates - 1: the default 4 symbols give 3.
    bool written = writeGreyMap(tape, file, turmiteModelCohort->numTapeStates - 1);
    // A failed close and an incomplete write are both reported as failures of the run.
    if (std::fclose(file) != 0 || !written)
        run->fail("cannot write the tape file \"" + path + "\"");
}

// Terminating comes first. A second call finds outputFile already null and does nothing more, so
// the tape and finish are written once.
id TurmiteBatchCohort::stopRunning() {
    getTopLevelActivity()->terminate();
    if (!outputFile) return this;
    // Cleared before the tape is written, so no data row can be recorded after the stop.
    outputFile = nullptr;
    if (tapeFile) writeTape();
    // A failed finish is kept in outputFailed for getOutputFailed to report.
    if (!run->finish()) outputFailed = true;
    return this;
}

} // namespace cohort
