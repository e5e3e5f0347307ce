#include "simtools/ModelProgram.h"

#include <argp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "activity/Activity.h"
#include "defobj/Arguments.h"
#include "defobj/Zone.h"
#include "simtools/RunCohort.h"
#include "simtools/toolkitInit.h"

namespace cohort {

int (*modelProgramDisplayRunner)(const DisplayRun& run) = nullptr;

namespace {

// A terminal without X runs the model in batch: only a display that is
// named opens windows (one that is named but cannot be opened is said so).
bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace

int ModelProgramBase::runWithDisplay() {
    DisplayRun display;
    display.programName = name;
    display.stopTime = defaultStopTime;
    display.recordAfterStep = afterStep;
    display.makeModel = [this](id zone) { return makeModel(zone); };
    display.declareSeries = [this](Cohort* model, Recorder& recorder) {
        for (auto& declare : series)
            declare(model, recorder);
    };
    display.refusal = check;
    return modelProgramDisplayRunner(display);
}

void ModelProgramBase::printHelp(Cohort* model, Object* container) {
    std::fflush(stdout);
    argp_help(arguments->argp, stdout, ARGP_HELP_STD_HELP, const_cast<char*>(name.c_str()));
    std::printf("\nParameters (--set NAME=VALUE), with their defaults:\n");
    for (const auto& [parameter, value] : parameterValues({model, container}))
        std::printf("  %-24s %s\n", parameter.c_str(), value.c_str());
    std::exit(0);
}

int ModelProgramBase::run(int argc, const char** argv) {
    argp_err_exit_status = CommandLineErrorStatus;
    // --help lists the parameters, which needs the model: the toolkit
    // starts without it (and without a display), and help comes after.
    const bool help = helpRequested(argc, argv);
    std::vector<const char*> words(argv, argv + argc);
    if (help)
        std::erase_if(words, [](const char* w) {
            return std::strcmp(w, "--help") == 0 || std::strcmp(w, "-?") == 0;
        });
    words.push_back(nullptr);
    if (!argumentsUsage.empty()) takeProgramArguments(argumentsUsage.c_str());
    // Started without the GUI layer either way: a run with a display checks
    // its command line against the model before any window opens.
    toolkitInitAppOptionsBatch(static_cast<int>(words.size() - 1), words.data(),
                               versionText.c_str(), nullptr, runOptionTable(), &parseRunOption);
    if (!help && modelProgramDisplayRunner && !arguments->getBatchModeFlag() && displayNamed())
        return runWithDisplay();

    auto* container = create<RunCohort>(globalZone);
    container->stopTime = defaultStopTime;
    container->setRecordAfterStep(afterStep);
    id modelZone = Zone->perform_with(MSG("create:"), container);
    Cohort* model = makeModel(modelZone);
    if (help) printHelp(model, container);

    const RunOptions& options = runOptions();
    BatchRun batch(options, dataName.empty() ? name + ".csv" : dataName);
    if (pictureMaker) {
        // Made at the first picture, once the model is built.
        auto writer = std::make_shared<BatchRun::PictureWriter>();
        batch.setPictures(picturePrefix.empty() ? name + "-" : picturePrefix,
                          [this, model, writer](const std::string& path) {
                              if (!*writer) *writer = pictureMaker(model);
                              return *writer && (*writer)(path);
                          });
    }
    batch.configure({model, container}, [&](Recorder& recorder) {
        for (auto& declare : series)
            declare(model, recorder);
    });
    if (check) {
        std::string why = check(model);
        if (!why.empty()) exitWithMessage(2, why);
    }
    batch.open(container->stopTime);

    model->buildObjects();
    container->setModel_run(model, &batch);
    container->buildActions();
    container->activateIn(nullptr)->run();
    bool written = batch.finish();
    if (finale) finale(model);
    return written ? 0 : 1;
}

} // namespace cohort
