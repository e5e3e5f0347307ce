// The arguments object: parses the command line once at start-up (GNU argp)
// and answers the run's settings and the application's directories.
#pragma once

#include <argp.h>

#include <string>
#include <vector>

#include "defobj/Create.h"

namespace cohort {

// A program's handler of one parsed option key; answers 7 (argp's
// "unknown option") for keys it does not handle.
using OptionFunc = int (*)(int key, const char* arg);

class Arguments_c : public CreateDrop {
    COHORT_CLASS(Arguments_c, CreateDrop)

    int argc = 0;
    const char** argv = nullptr;
    char* applicationName = nullptr;
    char* appModeString = nullptr;
    char* version = nullptr;
    char* bugAddress = nullptr;
    bool inhibitArchiverLoadFlag = false;
    bool batchModeFlag = false;
    bool varySeedFlag = false;
    bool showCurrentTimeFlag = false;
    unsigned seed = 0; // from --seed; 0 when none was given
    char* cohortHome = nullptr; // cached, with a trailing "/"
    char* defaultAppConfigPath = nullptr;
    char* defaultAppDataPath = nullptr;
    bool ignoringEnvFlag = false;
    OptionFunc optionFunc = nullptr;
    struct argp* argp = nullptr; // options, parse callback, arguments usage, the rest null
    // The program's positional arguments, when it takes them (a usage text
    // such as "FILE..." was given); else argp refuses them.
    char* argumentsUsage = nullptr;
    char** programArgs = nullptr; // copies, in order
    int programArgCount = 0;

    // Not reflected: what createEnd found, and the texts path queries answer.
    struct Answer;
    char* executablePath = nullptr;
    Answer* answers = nullptr;

    // ---- Creating ------------------------------------------------------------
    static id createBegin(Class* self, id aZone);
    static id create(Class* self, id aZone);
    static id createArgc_Argv_version_bugAddress_options_optionFunc(
        Class* self, int argc, const char** argv, const char* version, const char* bugAddress,
        struct argp_option* options, OptionFunc optionFunc);
    void setBugAddress(const char* anAddress);
    void setVersion(const char* aVersion);
    void setInhibitArchiverLoadFlag(bool flag);
    // Appends a table ended by an all-zero record; the records are copied,
    // their texts referenced.
    void addOptions(struct argp_option* options);
    // The program takes positional arguments (`usage` names them in --help,
    // e.g. "FILE..."): they are kept for getArgument: instead of refused.
    void setArgumentsUsage(const char* usage);
    // Answers 0 when the key was handled, 7 when it is unknown.
    virtual int parseKey_arg(int key, const char* arg);
    id createEnd() override;

    // ---- Setting -------------------------------------------------------------
    void setArgc_Argv(int anArgc, const char** anArgv);
    void setAppName(const char* aName);
    void setAppModeString(const char* aMode);
    void setOptionFunc(OptionFunc aFunc);
    void setBatchModeFlag(bool flag);
    void setVarySeedFlag(bool flag);
    void setShowCurrentTimeFlag(bool flag);
    void setSeed(unsigned aSeed);
    void setDefaultAppConfigPath(const char* aPath);
    void setDefaultAppDataPath(const char* aPath);

    // ---- Using ---------------------------------------------------------------
    // Strings answered here belong to the arguments object and stay valid
    // until it is dropped.
    int getArgc() const { return argc; }
    const char** getArgv() const { return argv; }
    const char* getAppName() const { return applicationName; }
    const char* getAppModeString() const { return appModeString; }
    bool getBatchModeFlag() const { return batchModeFlag; }
    bool getVarySeedFlag() const { return varySeedFlag; }
    bool getShowCurrentTimeFlag() const { return showCurrentTimeFlag; }
    bool getInhibitArchiverLoadFlag() const { return inhibitArchiverLoadFlag; }
    // The seed given with --seed, or 0 when none was.
    unsigned getSeed() const { return seed; }
    const char* getExecutablePath() const { return executablePath; }
    const char* getArgumentsUsage() const { return argumentsUsage; }
    // The positional arguments kept (none unless the program takes them);
    // getArgument: answers nil outside 0 to getArgumentCount - 1.
    int getArgumentCount() const { return programArgCount; }
    const char* getArgument(int index) const {
        return index >= 0 && index < programArgCount ? programArgs[index] : nullptr;
    }
    const char* getCohortHome();
    const char* getConfigPath();
    const char* getDataPath();
    const char* getAppConfigPath();
    const char* getAppDataPath();

    const char* _getCohortHome_(bool ignoringEnv);
    const char* _getPath__subpath(const char* configuredDir, const char* subpath);
    bool _runningFromInstall_();

    void mapAllocations(MapAllocations* record) override;
    // A copy (customizeCopy:) starts over with its own parts.
    void ownCopiedParts() override;

  private:
    void makeParser();
    void keepArgument(const char* text);
    char* copyText(const char* text);
    void releaseText(char*& text);
    void replaceText(char*& field, const char* text);
    const char* answer(const char* text);
    const char* appPath(const char* defaultPath, const char* toolkitPath);
};

// The run's arguments object, made by start-up.
extern Arguments_c* arguments;

// Called before start-up by a program that takes positional arguments,
// with their usage text ("FILE..."): start-up keeps them instead of
// refusing them ("Too many arguments"). Programs that do not call it keep
// refusing them.
void takeProgramArguments(const char* usage);
// The positional arguments start-up kept, in order (none before start-up
// or when the program takes none).
std::vector<std::string> programArguments();

// The standard option table (varyseed, batch, mode, show-current-time,
// no-init-file, seed), ended by an all-zero record.
const struct argp_option* standardArgumentOptions();

} // namespace cohort
