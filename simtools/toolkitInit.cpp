#include "simtools/toolkitInit.h"

namespace cohort {

bool guiMode = false;

void toolkitInitCore(int, const char**, const char*, const char*, Class*, struct argp_option*,
                     OptionFunc, bool) {
    // 1. Registering the scheduling module brings the object foundation up
    //    (its first registration runs the bootstrap).
    if (activityModule) _obj_initModule(activityModule);
    else _obj_bootstrap();
    // The steps that follow (arguments and archiver, probes, mode, random
    // objects, GUI) arrive with their modules.
}

void toolkitInit(int argc, const char** argv) {
    toolkitInitCore(argc, argv, nullptr, nullptr, nullptr, nullptr, nullptr, false);
}
void toolkitInitBatch(int argc, const char** argv) {
    toolkitInitCore(argc, argv, nullptr, nullptr, nullptr, nullptr, nullptr, true);
}
void toolkitInitApp(int argc, const char** argv, const char* version, const char* bugAddress) {
    toolkitInitCore(argc, argv, version, bugAddress, nullptr, nullptr, nullptr, false);
}
void toolkitInitAppBatch(int argc, const char** argv, const char* version,
                         const char* bugAddress) {
    toolkitInitCore(argc, argv, version, bugAddress, nullptr, nullptr, nullptr, true);
}
void toolkitInitAppOptions(int argc, const char** argv, const char* version,
                           const char* bugAddress, struct argp_option* options,
                           OptionFunc optionFunc) {
    toolkitInitCore(argc, argv, version, bugAddress, nullptr, options, optionFunc, false);
}
void toolkitInitAppOptionsBatch(int argc, const char** argv, const char* version,
                                const char* bugAddress, struct argp_option* options,
                                OptionFunc optionFunc) {
    toolkitInitCore(argc, argv, version, bugAddress, nullptr, options, optionFunc, true);
}
void toolkitInitArguments(int argc, const char** argv, Class* argumentsClass) {
    toolkitInitCore(argc, argv, nullptr, nullptr, argumentsClass, nullptr, nullptr, false);
}
void toolkitInitAppArguments(int argc, const char** argv, const char* version,
                             const char* bugAddress, Class* argumentsClass) {
    toolkitInitCore(argc, argv, version, bugAddress, argumentsClass, nullptr, nullptr, false);
}

} // namespace cohort
