// Toolkit start-up: the one call a program's entry makes before it creates
// any model object.
#pragma once

#include "defobj/Arguments.h"
#include "defobj/defobj.h"

namespace cohort {

void toolkitInitCore(int argc, const char** argv, const char* version, const char* bugAddress,
                     Class* argumentsClass, struct argp_option* options, OptionFunc optionFunc,
                     bool forceBatch);

void toolkitInit(int argc, const char** argv);
void toolkitInitBatch(int argc, const char** argv);
void toolkitInitApp(int argc, const char** argv, const char* version, const char* bugAddress);
void toolkitInitAppBatch(int argc, const char** argv, const char* version,
                         const char* bugAddress);
void toolkitInitAppOptions(int argc, const char** argv, const char* version,
                           const char* bugAddress, struct argp_option* options,
                           OptionFunc optionFunc);
void toolkitInitAppOptionsBatch(int argc, const char** argv, const char* version,
                                const char* bugAddress, struct argp_option* options,
                                OptionFunc optionFunc);
void toolkitInitArguments(int argc, const char** argv, Class* argumentsClass);
void toolkitInitAppArguments(int argc, const char** argv, const char* version,
                             const char* bugAddress, Class* argumentsClass);

// True when the GUI layer is started.
extern bool guiMode;

// The GUI layer's start-up, run last in GUI mode. The GUI layer sets it as
// the library loads, so that start-up reaches it without depending on it.
extern void (*guiStartUp)();

// The object foundation's part of start-up: makes `arguments` (from
// Arguments_c when argumentsClass is null), installs the class-lookup
// fallback and decides whether the archiver loads its file.
void defobjInit(int argc, const char** argv, const char* version, const char* bugAddress,
                Class* argumentsClass, struct argp_option* options, OptionFunc optionFunc);

// Set by defobjInit: the archive file is not to be loaded.
extern bool inhibitArchiverLoad;

} // namespace cohort
