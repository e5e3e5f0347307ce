// zezudod: ants that sort scattered objects into clusters. With a display
// the model runs under the control panel; with -b it runs as a batch that
// writes its clustering measure (and, if asked, pictures) to files.
#include <argp.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "AntBatchCohort.h"
#include "ModelCohort.h"
#include "ObserverCohort.h"
#include "RunOptions.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

enum : int { keyPngEvery = 0x200, keyPngDir };

// The run options zezudod shares with turmites, and its own.
struct ZezudodOptions {
    unsigned long pngEvery = 0;
    std::string pngDir;
    bool batchOnlyGiven = false;
};

ZezudodOptions& zezudodOptions() {
    static ZezudodOptions options;
    return options;
}

// The key turmites' option table gives the option `name`.
int sharedKey(const char* name) {
    for (argp_option* o = runOptionTable(); o->name || o->key; ++o)
        if (o->name && std::strcmp(o->name, name) == 0) return o->key;
    return -1;
}

argp_option* optionTable() {
    static argp_option table[] = {
        {"set", sharedKey("set"), "NAME=VALUE", 0,
         "With -b: set a parameter of the model (numAnts, worldSize, numTypes, density) or of "
         "the run (stopTime, default 1000) before the model is built; repeatable",
         5},
        {"output-dir", sharedKey("output-dir"), "DIR", 0,
         "With -b: write zezudod.data (and the pictures) in DIR", 5},
        {"png-every", keyPngEvery, "N", 0, "With -b: save a picture of the world every N steps", 5},
        {"png-dir", keyPngDir, "DIR", 0, "With -b: save the pictures in DIR", 5},
        {nullptr, 0, nullptr, 0, nullptr, 0},
    };
    return table;
}

int parseOption(int key, const char* arg) {
    ZezudodOptions& options = zezudodOptions();
    std::string text = arg ? arg : "";
    if (key == keyPngEvery) {
        char* end = nullptr;
        unsigned long n = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || text[0] == '-' || *end != '\0' || n == 0 || n > 0xFFFFFFFFul)
            exitWithMessage(2, "--png-every \"" + text + "\": expected a whole number from 1");
        options.pngEvery = n;
        options.batchOnlyGiven = true;
        return 0;
    }
    if (key == keyPngDir) {
        if (text.empty()) exitWithMessage(2, "--png-dir: the directory name is empty");
        options.pngDir = text;
        options.batchOnlyGiven = true;
        return 0;
    }
    int answer = parseRunOption(key, arg);
    if (answer == 0) options.batchOnlyGiven = true;
    return answer;
}

[[noreturn]] void runWithDisplay() {
    id zone = Zone->perform_with(MSG("create:"), globalZone);
    auto* observer = static_cast<ObserverCohort*>(
        ObserverCohort::classRecord()->perform_with(MSG("create:"), zone));
    observer->buildObjects();
    observer->buildActions();
    observer->activateIn(nullptr);
    observer->go();
    std::exit(0);
}

int runBatch() {
    const RunOptions& run = runOptions();
    const ZezudodOptions& options = zezudodOptions();
    if (!run.makeOutputDir())
        exitWithMessage(1, "cannot make the output directory \"" + run.outputDir + "\"");
    auto* batch = static_cast<AntBatchCohort*>(
        AntBatchCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    batch->buildObjects();
    applySettings(run, {batch->getModelCohort(), batch});
    batch->setDataPath(run.pathFor("zezudod.data").c_str());
    if (options.pngEvery) {
        RunOptions pictures;
        pictures.outputDir = options.pngDir.empty() ? run.outputDir : options.pngDir;
        if (!pictures.makeOutputDir())
            exitWithMessage(1, "cannot make the picture directory \"" + pictures.outputDir + "\"");
        batch->setPngEvery(static_cast<uint32_t>(options.pngEvery));
        batch->setPngDirectory(pictures.outputDir.empty() ? "." : pictures.outputDir.c_str());
    }
    batch->buildActions();
    batch->activateIn(nullptr);
    batch->go();
    if (batch->getOutputFailed()) exitWithMessage(1, "the run's output could not be written");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    argp_err_exit_status = CommandLineErrorStatus;
    toolkitInitAppOptions(argc, const_cast<const char**>(argv), "1.4.1", "cohort-bugs@example.org",
                          optionTable(), &parseOption);
    if (!guiMode) return runBatch();
    // The display run is the model as it has always been: its options are
    // the toolkit's own.
    if (zezudodOptions().batchOnlyGiven)
        exitWithMessage(2, "--set, --output-dir, --png-every and --png-dir need -b");
    runWithDisplay();
}
