// Toolkit start-up: the one call a program's entry makes before it creates
// any model object.
#pragma once

#include "defobj/defobj.h"

struct argp_option;

namespace cohort {

// A program's handler of one parsed option key; answers 7 (argp's
// "unknown option") for keys it does not handle.
using OptionFunc = int (*)(int key, const char* arg);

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

} // namespace cohort
