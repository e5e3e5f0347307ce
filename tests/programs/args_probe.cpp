// Runs start-up on this process's own command line and prints what it set.
// Tests run it as a subprocess: argp ends the process for --help, --usage,
// --version and option errors.
//
//   ARGS_PROBE_VERSION  version given to start-up (none when unset)
//   ARGS_PROBE_ENTRY    "batch": the batch entry point; "options": an extra
//                       option table and an option function
//   ARGS_PROBE_TAKES    the program takes positional arguments (this usage)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "random/random.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

struct argp_option extraOptions[] = {
    {"fail", 'x', nullptr, 0, "Fail in the option function", 5},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

// Takes 'b' over (so batch mode is never set) and fails on 'x'.
int optionFunc(int key, const char*) {
    if (key == 'b') return 0;
    if (key == 'x') return EINVAL;
    return ARGP_ERR_UNKNOWN;
}

bool entryIs(const char* name) {
    const char* entry = std::getenv("ARGS_PROBE_ENTRY");
    return entry && std::strcmp(entry, name) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* version = std::getenv("ARGS_PROBE_VERSION");
    const auto** args = const_cast<const char**>(argv);
    if (const char* usage = std::getenv("ARGS_PROBE_TAKES")) takeProgramArguments(usage);
    if (entryIs("batch"))
        toolkitInitAppBatch(argc, args, version, nullptr);
    else if (entryIs("options"))
        toolkitInitAppOptions(argc, args, version, nullptr, extraOptions, &optionFunc);
    else
        toolkitInitApp(argc, args, version, nullptr);

    std::printf("class=%s\n", arguments->getClass()->name);
    std::printf("app=%s mode=%s\n", arguments->getAppName(), arguments->getAppModeString());
    std::printf("batch=%d varyseed=%d time=%d noinit=%d\n", arguments->getBatchModeFlag(),
                arguments->getVarySeedFlag(), arguments->getShowCurrentTimeFlag(),
                arguments->getInhibitArchiverLoadFlag());
    std::printf("guiMode=%d inhibitLoad=%d\n", guiMode, inhibitArchiverLoad);
    std::printf("seed=%u random=%u\n", arguments->getSeed(), randomSeed);
    std::printf("arguments=");
    for (int i = 0; i < arguments->getArgumentCount(); ++i)
        std::printf("%s%s", i ? "," : "", arguments->getArgument(i));
    std::printf("\n");
    return 0;
}
