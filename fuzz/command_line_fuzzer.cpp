// libFuzzer target: a model program's command line (the toolkit's
// standard options and the run options every model program takes) through
// argp, the option function and the run's checks against the turmite
// model's parameters, without opening a file, building or running a model. The input is the words
// after the program's name, separated by NUL bytes.
//
// A command line that is refused ends the process, as it must in the
// program: here exit is caught (the last exit handler jumps back to the
// harness), and the fuzzer fails unless the status is 0 (help, usage,
// version) or 2 with a message on standard error. The jump skips the
// destructors of what the parse had made, so memory grows by about 2 KB per
// refused line: a few minutes' run stays well within libFuzzer's limit.
#include <argp.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "SymbolCounts.h"
#include "TurmiteBatchCohort.h"
#include "TurmiteModelCohort.h"
#include "defobj/Arguments.h"
#include "defobj/Zone.h"
#include "defobj/defobj.h"
#include "simtools/BatchRun.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

std::jmp_buf backToHarness;
bool handlerPending = false; // registered and not yet run
bool parsing = false;
int exitStatus = 0;
char* errorText = nullptr;
size_t errorSize = 0;

void exitDuringParse(int status, void*) {
    handlerPending = false;
    exitStatus = status;
    if (!parsing) return; // the fuzzer's own end
    parsing = false;
    std::fflush(stderr);
    bool said = errorSize > 0;
    if ((exitStatus != 0 && exitStatus != 2) || (exitStatus == 2 && !said)) {
        std::fprintf(stdout, "command line ended with status %d%s\n", exitStatus,
                     said ? "" : " and no message");
        std::abort();
    }
    std::longjmp(backToHarness, 1);
}

void parse(const std::vector<const char*>& argv, id zone) {
    // As start-up makes it, in the input's zone.
    auto* begun = static_cast<Arguments_c*>(
        Arguments_c::classRecord()->perform_with(MSG("createBegin:"), zone));
    begun->setArgc_Argv(static_cast<int>(argv.size() - 1), const_cast<const char**>(argv.data()));
    begun->addOptions(runOptionTable());
    begun->setOptionFunc(&parseRunOption);
    begun->setAppModeString("default");
    begun->createEnd();

    // What the batch run checks before it builds anything.
    const RunOptions& options = runOptions();
    auto* model = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), zone));
    auto* batch = static_cast<TurmiteBatchCohort*>(
        TurmiteBatchCohort::classRecord()->perform_with(MSG("create:"), zone));
    BatchRun run(options, "turmite.data");
    run.setPictures("turmites-", [](const std::string&) { return true; });
    run.configure({model, batch},
                  [model](Recorder& recorder) { addSymbolCounts(recorder, model); });
    std::string why = model->parameterRefusal();
    if (!why.empty()) exitWithMessage(2, why);
    (void)run.dataPath();
    (void)options.pictureDir();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const char* self[] = {"turmites", "-b", nullptr}; // kept by the arguments object
    argp_err_exit_status = CommandLineErrorStatus;
    toolkitInitAppOptionsBatch(2, self, nullptr, nullptr, runOptionTable(), &parseRunOption);
    (void)runOptions(); // its destructor registered before the handler
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    for (size_t start = 0; start <= text.size() && words.size() < 32;) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv{"turmites"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);

    if (!handlerPending) {
        on_exit(&exitDuringParse, nullptr); // runs first: registered last
        handlerPending = true;
    }
    runOptions() = RunOptions{};
    FILE* savedError = stderr;
    FILE* captured = open_memstream(&errorText, &errorSize);
    auto* zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    if (!setjmp(backToHarness)) {
        stderr = captured;
        parsing = true;
        parse(argv, zone);
        parsing = false;
    }
    stderr = savedError;
    std::fclose(captured);
    std::free(errorText);
    errorText = nullptr;
    errorSize = 0;
    zone->drop();
    return 0;
}
