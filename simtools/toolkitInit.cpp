#include "simtools/toolkitInit.h"
#include "defobj/PermanentObjects.h"

#include <cstdio>
#include <cstdlib>

#include "archive/Archiver.h"
#include "objectbase/ProbeLibrary.h"
#include "random/random.h"

namespace cohort {

bool guiMode = false;
void (*guiStartUp)() = nullptr;
bool inhibitArchiverLoad = false;

void defobjInit(int argc, const char** argv, const char* version, const char* bugAddress,
                Class* argumentsClass, struct argp_option* options, OptionFunc optionFunc) {
    if (!argumentsClass) argumentsClass = Arguments_c::classRecord();
    if (!argumentsClass->isSubclassOf(Arguments_c::classRecord()))
        RAISE(InvalidArgument, "> arguments class %s is not a subclass of Arguments_c\n",
              argumentsClass->name);
    // Sent by name, so that a subclass's own class methods take part; this
    // parses the command line.
    TypedValue args[6];
    args[0].type = 'i', args[0].v.i = argc;
    args[1].type = '^', args[1].v.p = static_cast<void*>(argv);
    args[2].type = '*', args[2].v.s = version;
    args[3].type = '*', args[3].v.s = bugAddress;
    args[4].type = '^', args[4].v.p = options;
    args[5].type = '^', args[5].v.p = reinterpret_cast<void*>(optionFunc);
    TypedValue made = argumentsClass->performv(
        MSG("createArgc:Argv:version:bugAddress:options:optionFunc:"), ArgFrame{args, 6});
    arguments = static_cast<Arguments_c*>(made.v.o);
    keepForRun(arguments);

    setClassLookupFallback(&typeOrCreatedClassNamed);

    // The variable inhibits loading whatever its value, even empty.
    inhibitArchiverLoad = arguments->getInhibitArchiverLoadFlag() ||
                          std::getenv("COHORT_INHIBIT_ARCHIVER_LOAD") != nullptr;

    hdf5Archiver = nullptr;
    auto* begun = static_cast<Archiver_c*>(
        Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), globalZone));
    begun->setDefaultLispPath();
    begun->setInhibitLoadFlag(inhibitArchiverLoad);
    begun->setWarnOnBadFileFlag(true);
    archiver = static_cast<Archiver_c*>(begun->createEnd());
    // Widgets and saves reach it through the global: scripts cannot drop it.
    keepForRun(archiver);
}

void toolkitInitCore(int argc, const char** argv, const char* version, const char* bugAddress,
                     Class* argumentsClass, struct argp_option* options, OptionFunc optionFunc,
                     bool forceBatch) {
    // 1. Registering the scheduling module brings the object foundation up
    //    (its first registration runs the bootstrap).
    if (activityModule) _obj_initModule(activityModule);
    else _obj_bootstrap();
    // 2. Arguments (this parses the command line) and archiver.
    defobjInit(argc, argv, version, bugAddress, argumentsClass, options, optionFunc);
    // 3. The string return types and probeLibrary (once only).
    probingInit();
    // 4. Batch when asked for on the command line or by the entry point.
    guiMode = !arguments->getBatchModeFlag() && !forceBatch;
    // 5. The default seed (or a varied one) and the default random objects.
    randomInit(arguments);
    // A varied seed is said, so that the run can be repeated with --seed.
    if (!usingDefaultSeed)
        std::fprintf(stderr, "%s: random seed %u (repeat the run with --seed %u)\n",
                     arguments->getAppName() ? arguments->getAppName() : "cohort", randomSeed,
                     randomSeed);
    // 6. The GUI layer, in GUI mode only.
    if (guiMode && guiStartUp) guiStartUp();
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
void toolkitInitAppBatch(int argc, const char** argv, const char* version, const char* bugAddress) {
    toolkitInitCore(argc, argv, version, bugAddress, nullptr, nullptr, nullptr, true);
}
void toolkitInitAppOptions(int argc, const char** argv, const char* version, const char* bugAddress,
                           struct argp_option* options, OptionFunc optionFunc) {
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
