/*
 * Builds and runs the program's command-line parser on argp, and answers where the installation
 * and the application's configuration and data live. createBegin: makes an empty parser and adds
 * the standard options and default paths; setters then add options, usage and texts; createEnd
 * parses a copy of argv, handing each key by message to parseKey:arg:, which sets flags, mode,
 * seed and kept arguments, and publishes name, version and bug address to argp's process-wide
 * variables. Every text the object keeps is a block of its zone, released through mapAllocations,
 * and each path query's answer is kept until the object goes.
 */
#include "defobj/Arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "defobj/ClassBuilder.h"
#include "defobj/Module.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

// The object whose kept arguments programArguments reads; while it is null, that list is empty.
Arguments_c* arguments;

namespace {
// What takeProgramArguments said, for the start-up entry.
std::string& takenArgumentsUsage() {
    // Being a function-local static, it is constructed on first use, whatever the order in which
    // files' statics are initialized.
    static std::string usage;
    return usage;
}
} // namespace

void takeProgramArguments(const char* usage) {
    // A null or empty usage still records "ARG...", so once this has been called the usage is
    // never empty; that is how createArgc:Argv:... tells it was called.
    takenArgumentsUsage() = usage && *usage ? usage : "ARG...";
}

std::vector<std::string> programArguments() {
    std::vector<std::string> all;
    // The test of arguments sits in the loop condition, so a null object gives an empty list.
    for (int i = 0; arguments && i < arguments->getArgumentCount(); ++i)
        all.emplace_back(arguments->getArgument(i));
    return all;
}

// A text answered by a path query: kept until the object is dropped, so
// callers never free what they are given.
struct Arguments_c::Answer {
    Answer* next;
    // Header and text share one block, so size is sizeof(Answer) plus the text's length and
    // terminator, the size mapAllocations hands back.
    size_t size; // of the whole block
    // The text begins right after the header, in the same block.
    char* text() { return reinterpret_cast<char*>(this + 1); }
};

COHORT_DEFINE_CLASS(Arguments_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&Arguments_c::createBegin>("createBegin:");
    c.classMethod<&Arguments_c::create>("create:");
    c.classMethod<&Arguments_c::createArgc_Argv_version_bugAddress_options_optionFunc>(
        "createArgc:Argv:version:bugAddress:options:optionFunc:");
    c.creating();
    c.method<&Arguments_c::setBugAddress>("setBugAddress:");
    c.method<&Arguments_c::setVersion>("setVersion:");
    c.method<&Arguments_c::setInhibitArchiverLoadFlag>("setInhibitArchiverLoadFlag:");
    c.method<&Arguments_c::addOptions>("addOptions:");
    c.method<&Arguments_c::setArgumentsUsage>("setArgumentsUsage:");
    // argp's callback: a refusal there ends the parse through exit.
    c.method<&Arguments_c::parseKey_arg>("parseKey:arg:").internal();
    c.method<&Arguments_c::createEnd>("createEnd");
    c.setting();
    c.method<&Arguments_c::setArgc_Argv>("setArgc:Argv:");
    c.method<&Arguments_c::setAppName>("setAppName:");
    c.method<&Arguments_c::setAppModeString>("setAppModeString:");
    c.method<&Arguments_c::setOptionFunc>("setOptionFunc:");
    c.method<&Arguments_c::setBatchModeFlag>("setBatchModeFlag:");
    c.method<&Arguments_c::setVarySeedFlag>("setVarySeedFlag:");
    c.method<&Arguments_c::setShowCurrentTimeFlag>("setShowCurrentTimeFlag:");
    c.method<&Arguments_c::setSeed>("setSeed:");
    c.method<&Arguments_c::setDefaultAppConfigPath>("setDefaultAppConfigPath:");
    c.method<&Arguments_c::setDefaultAppDataPath>("setDefaultAppDataPath:");
    c.using_();
    c.method<&Arguments_c::getArgc>("getArgc");
    c.method<&Arguments_c::getArgv>("getArgv");
    c.method<&Arguments_c::getAppName>("getAppName");
    c.method<&Arguments_c::getAppModeString>("getAppModeString");
    c.method<&Arguments_c::getBatchModeFlag>("getBatchModeFlag");
    c.method<&Arguments_c::getVarySeedFlag>("getVarySeedFlag");
    c.method<&Arguments_c::getShowCurrentTimeFlag>("getShowCurrentTimeFlag");
    c.method<&Arguments_c::getInhibitArchiverLoadFlag>("getInhibitArchiverLoadFlag");
    c.method<&Arguments_c::getSeed>("getSeed");
    c.method<&Arguments_c::getExecutablePath>("getExecutablePath");
    c.method<&Arguments_c::getArgumentsUsage>("getArgumentsUsage");
    c.method<&Arguments_c::getArgumentCount>("getArgumentCount");
    c.method<&Arguments_c::getArgument>("getArgument:");
    c.method<&Arguments_c::getCohortHome>("getCohortHome");
    c.method<&Arguments_c::getConfigPath>("getConfigPath");
    c.method<&Arguments_c::getDataPath>("getDataPath");
    c.method<&Arguments_c::getAppConfigPath>("getAppConfigPath");
    c.method<&Arguments_c::getAppDataPath>("getAppDataPath");
    c.method<&Arguments_c::_getCohortHome_>("_getCohortHome_:");
    c.method<&Arguments_c::_getPath__subpath>("_getPath_:subpath:");
    c.method<&Arguments_c::_runningFromInstall_>("_runningFromInstall_");
    c.ivar<&Arguments_c::argc>("argc");
    c.ivar<&Arguments_c::argv>("argv");
    c.ivar<&Arguments_c::applicationName>("applicationName");
    c.ivar<&Arguments_c::appModeString>("appModeString");
    c.ivar<&Arguments_c::version>("version");
    c.ivar<&Arguments_c::bugAddress>("bugAddress");
    c.ivar<&Arguments_c::inhibitArchiverLoadFlag>("inhibitArchiverLoadFlag");
    c.ivar<&Arguments_c::batchModeFlag>("batchModeFlag");
    c.ivar<&Arguments_c::varySeedFlag>("varySeedFlag");
    c.ivar<&Arguments_c::showCurrentTimeFlag>("showCurrentTimeFlag");
    c.ivar<&Arguments_c::seed>("seed");
    c.ivar<&Arguments_c::cohortHome>("cohortHome");
    c.ivar<&Arguments_c::defaultAppConfigPath>("defaultAppConfigPath");
    c.ivar<&Arguments_c::defaultAppDataPath>("defaultAppDataPath");
    c.ivar<&Arguments_c::ignoringEnvFlag>("ignoringEnvFlag");
    c.ivar<&Arguments_c::optionFunc>("optionFunc");
    c.ivar<&Arguments_c::argp>("argp");
}

namespace {

// Keys 1 and 2 are not printable characters, so --no-init-file and --seed have long names only;
// parseKey:arg: matches them by number. The all-zero record ends the table.
struct argp_option standardOptions[] = {
    {"varyseed", 's', nullptr, 0, "Run with a random seed", 0},
    {"batch", 'b', nullptr, 0, "Run in batch mode", 1},
    {"mode", 'm', "MODE", 0, "Specify mode of use (for archiving)", 2},
    {"show-current-time", 't', nullptr, 0, "Show current time in control panel", 3},
    {"no-init-file", 1, nullptr, 0, "Inhibit loading of ~/.cohortArchiver", 4},
    // Replications repeat a run exactly, also one made with -s.
    {"seed", 2, "N", 0, "Run with the random seed N (1 to 4294967295)", 0},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

// A directory counts as the installation only when this file exists under it.
const char* const configHeader = "include/cohortconfig.h";

// argp's own end test: a record with only a documentation text (a group
// header) is not the end.
bool isEndRecord(const argp_option& o) {
    return !o.name && !o.key && !o.doc && !o.group;
}

size_t countOptions(const argp_option* options) {
    // A null table counts as zero; the count excludes the end record, so callers add one when
    // sizing a table.
    size_t n = 0;
    if (options)
        while (!isEndRecord(options[n]))
            ++n;
    return n;
}

// argp's own hidden --HANG sleeps for an hour (any abbreviation, "--H",
// reaches it). A child parser whose hidden record comes before argp's own
// refuses it as an unknown option; the parser record stays as it is.
constexpr int keyHang = 1;
// OPTION_HIDDEN keeps it out of --help, so the refusal adds no line to the usage text.
argp_option hangOption[] = {
    {"HANG", keyHang, "SECS", OPTION_ARG_OPTIONAL | OPTION_HIDDEN, nullptr, 0},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};
error_t refuseHang(int key, char*, struct argp_state* state) {
    // Every other key goes on to the next parser.
    if (key != keyHang) return ARGP_ERR_UNKNOWN;
    argp_error(state, "unrecognized option '--HANG'");
    return EINVAL; // an error handler that returns
}
// Only the option table and parser are set: the guard adds no usage, documentation or children.
const struct argp hangGuard = {hangOption, &refuseHang, nullptr, nullptr,
                               nullptr,    nullptr,     nullptr};
// createEnd attaches this list only when the parser has no children of its own; the null record
// ends it.
const struct argp_child hangGuardChild[] = {{&hangGuard, 0, nullptr, 0}, {nullptr, 0, nullptr, 0}};

// argp hands each key to the object given as input, by message, so that
// subclasses' parseKey:arg: take part.
error_t parseCallback(int key, char* arg, struct argp_state* state) {
    // The input is the object createEnd passed to argp_parse.
    auto* self = static_cast<Object*>(state->input);
    id result = self->perform_with_with(MSG("parseKey:arg:"), toWord(key),
                                        toWord(static_cast<const char*>(arg)));
    // parseKey:arg: answers an int through the message's id result; cast back, 0 accepts,
    // ARGP_ERR_UNKNOWN passes the key on, and other values are errors.
    return static_cast<error_t>(reinterpret_cast<intptr_t>(result));
}

// The text after the last "/", cut at the first ".".
std::string reducedName(const char* name) {
    // For example "/opt/app/sim.v2.run" gives "sim", and "model" stays "model".
    const char* slash = std::strrchr(name, '/');
    std::string reduced = slash ? slash + 1 : name;
    size_t dot = reduced.find('.');
    if (dot != std::string::npos) reduced.erase(dot);
    return reduced;
}

// A seed: decimal digits only, from 1 to 2^32 - 1 (a generator refuses 0).
bool scanSeed(const char* text, unsigned* out) {
    if (!text || !*text) return false;
    // Checked after every digit, so the 64-bit value never exceeds 10 × 0xFFFFFFFF + 9 and cannot
    // wrap: "4294967295" is accepted, "4294967296" refused, and "007" gives 7.
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    if (value == 0) return false;
    *out = static_cast<unsigned>(value);
    return true;
}

bool isNameChar(char c) {
    // The cast to unsigned char keeps isalnum defined for bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Expands $NAME and ${NAME} from the environment (unset names give nothing).
// A "$" that starts no complete reference, such as an unclosed "${", stays
// as it is.
std::string expandVariables(const char* text) {
    std::string out;
    for (const char* p = text; *p;) {
        if (*p != '$') {
            out += *p++;
            continue;
        }
        // For example, with A set to "x", "$A/b" gives "x/b" and "${A}b" gives "xb"; "${A" and
        // "$/" are kept as written.
        bool braced = p[1] == '{';
        const char* start = p + (braced ? 2 : 1);
        const char* end = start;
        while (isNameChar(*end))
            ++end;
        if (end == start || (braced && *end != '}')) {
            out += *p++;
            continue;
        }
        std::string name(start, end);
        if (const char* value = std::getenv(name.c_str())) out += value;
        // A braced reference also skips its closing "}".
        p = braced ? end + 1 : end;
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat s;
    // Any kind of file counts, directories included.
    return stat(path.c_str(), &s) == 0;
}

bool isDirectory(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 && S_ISDIR(s.st_mode);
}

bool isExecutableFile(const std::string& path) {
    struct stat s;
    // Only a regular file this process may execute: a directory named like the program is passed
    // over.
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Device and inode decide, so two spellings of one directory, such as through a link or with a
    // trailing slash, match.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string parentDirectory(const std::string& path) {
    // For example "/a/b" gives "/a", "a/b" gives "a", "/a" gives "/", and "b" gives ".".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void addSlash(std::string& path) {
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
}

// The program as named, or found through PATH; absolute and canonical, or
// empty when there is no such file.
std::string findExecutable(const std::string& name) {
    if (name.empty()) return "";
    std::string found;
    // A name with a slash is taken as given, relative to the current directory; only a bare name
    // is searched for in PATH, in order, the first executable match winning.
    if (name.find('/') != std::string::npos) {
        found = name;
    } else if (const char* path = std::getenv("PATH")) {
        const std::string dirs = path;
        for (size_t start = 0;;) {
            size_t end = dirs.find(':', start);
            // With no further colon, npos takes the rest of the string.
            std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
            // An empty PATH entry stands for the current directory.
            if (dir.empty()) dir = ".";
            if (isExecutableFile(dir + "/" + name)) {
                found = dir + "/" + name;
                break;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    if (found.empty()) return "";
    // Given null, realpath allocates the result, so it is copied and freed; when the path cannot
    // be resolved the answer is "".
    char* real = realpath(found.c_str(), nullptr);
    if (!real) return "";
    std::string canonical = real;
    std::free(real);
    return canonical;
}

// Process-wide copies of what argp reads, replaced by each createEnd so they
// outlive the object that set them.
char *programShortName, *programPath, *programVersion, *programBugAddress;

char* keepText(char*& slot, const char* text) {
    // The copy is made before the old text is freed, so text may be the slot's own value.
    char* copy = static_cast<char*>(xmalloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    xfree(slot);
    slot = copy;
    return copy;
}

} // namespace

const struct argp_option* standardArgumentOptions() {
    return standardOptions;
}

// ---- Owned texts ---------------------------------------------------------------------

char* Arguments_c::copyText(const char* text) {
    // Null gives null; any other text becomes a block of the object's zone of exactly its length
    // plus one, after ZoneBitAllocations is set on the object.
    if (!text) return nullptr;
    zbits |= ZoneBitAllocations;
    size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(getZone()->allocBlock(size));
    std::memcpy(copy, text, size);
    return copy;
}

void Arguments_c::releaseText(char*& text) {
    // The size given back is recomputed from the text, so a kept text must not be shortened in
    // place or the freed size would not match what copyText allocated.
    if (text) getZone()->freeBlock_blockSize(text, std::strlen(text) + 1);
    text = nullptr;
}

void Arguments_c::replaceText(char*& field, const char* text) {
    char* copy = copyText(text); // before the release: text may be the field itself
    releaseText(field);
    field = copy;
}

const char* Arguments_c::answer(const char* text) {
    // The same text asked again gets the same pointer, so repeated queries add no blocks; the
    // search is linear over the distinct answers so far.
    for (Answer* a = answers; a; a = a->next)
        if (std::strcmp(a->text(), text) == 0) return a->text();
    zbits |= ZoneBitAllocations;
    size_t size = sizeof(Answer) + std::strlen(text) + 1;
    auto* a = static_cast<Answer*>(getZone()->allocBlock(size));
    a->next = answers;
    a->size = size;
    std::strcpy(a->text(), text);
    answers = a;
    return a->text();
}

void Arguments_c::mapAllocations(MapAllocations* record) {
    // Each block goes to mapBlock with the size it was allocated with; the option table's size is
    // recomputed as its count plus the end record, as addOptions and makeParser made it.
    record->zone = getZone();
    for (char* text : {applicationName, appModeString, version, bugAddress, cohortHome,
                       defaultAppConfigPath, defaultAppDataPath, executablePath, argumentsUsage})
        if (text) mapBlock(record, text, std::strlen(text) + 1);
    for (int i = 0; i < programArgCount; ++i)
        mapBlock(record, programArgs[i], std::strlen(programArgs[i]) + 1);
    // The argument strings are mapped before the pointer array that holds them.
    if (programArgs) mapBlock(record, programArgs, programArgCount * sizeof(char*));
    if (argp) {
        auto* options = const_cast<argp_option*>(argp->options);
        mapBlock(record, options, (countOptions(options) + 1) * sizeof(argp_option));
        mapBlock(record, argp, sizeof(struct argp));
    }
    for (Answer* a = answers; a;) {
        // next is read before the block is mapped, since mapping may release it.
        Answer* next = a->next;
        mapBlock(record, a, a->size);
        a = next;
    }
}

// Arguments are not customized (createEnd refuses), so a copy made while
// customizing only has to own what it will release: it starts over with
// what createBegin: makes rather than share the original's texts, options
// and answers.
void Arguments_c::ownCopiedParts() {
    // The pointers are cleared, not released: the blocks still belong to the original.
    for (char** text :
         {&applicationName, &appModeString, &version, &bugAddress, &cohortHome,
          &defaultAppConfigPath, &defaultAppDataPath, &executablePath, &argumentsUsage})
        *text = nullptr;
    programArgs = nullptr;
    programArgCount = 0;
    argp = nullptr;
    answers = nullptr;
    makeParser();
    addOptions(standardOptions);
    setDefaultAppConfigPath("./");
    setDefaultAppDataPath("./");
}

// ---- Creating ------------------------------------------------------------------------

void Arguments_c::makeParser() {
    zbits |= ZoneBitAllocations;
    Zone_c* zone = getZone();
    argp = static_cast<struct argp*>(zone->allocBlock(sizeof(struct argp)));
    std::memset(static_cast<void*>(argp), 0, sizeof(struct argp));
    // The table starts as one end record: countOptions reads 0 and addOptions frees it as held + 1
    // records.
    auto* empty = static_cast<argp_option*>(zone->allocBlock(sizeof(argp_option)));
    std::memset(static_cast<void*>(empty), 0, sizeof(argp_option));
    argp->options = empty;
    // Every key argp meets goes through parseCallback, and so by message to this object.
    argp->parser = &parseCallback;
}

id Arguments_c::createBegin(Class* self, id aZone) {
    auto* object = static_cast<Arguments_c*>(CreateDrop_s::createBegin(self, aZone));
    // The parser must exist before options are added; both default paths start as "./".
    object->makeParser();
    object->addOptions(standardOptions);
    object->setDefaultAppConfigPath("./");
    object->setDefaultAppDataPath("./");
    // No option function until one is set: parseKey:arg: then handles only its own keys.
    object->optionFunc = nullptr;
    return object;
}

id Arguments_c::create(Class* self, id aZone) {
    // By message, so that a subclass's createBegin: adds its options.
    auto* object = static_cast<Arguments_c*>(self->perform_with(MSG("createBegin:"), aZone));
    return object->createEnd();
}

id Arguments_c::createArgc_Argv_version_bugAddress_options_optionFunc(
    Class* self, int anArgc, const char** anArgv, const char* aVersion, const char* anAddress,
    struct argp_option* options, OptionFunc aFunc) {
    // This constructor always creates in the global zone.
    auto* object = static_cast<Arguments_c*>(self->perform_with(MSG("createBegin:"), globalZone));
    object->setArgc_Argv(anArgc, anArgv);
    if (options) object->addOptions(options);
    object->setOptionFunc(aFunc);
    // Set before parsing, so a -m option on the command line replaces it.
    object->setAppModeString("default");
    object->setBugAddress(anAddress);
    object->setVersion(aVersion);
    // A usage set by takeProgramArguments lets the program accept plain arguments; without one,
    // parseKey:arg: refuses them.
    if (!takenArgumentsUsage().empty()) object->setArgumentsUsage(takenArgumentsUsage().c_str());
    return object->createEnd();
}

void Arguments_c::setBugAddress(const char* anAddress) {
    replaceText(bugAddress, anAddress);
}
void Arguments_c::setVersion(const char* aVersion) {
    replaceText(version, aVersion);
}
void Arguments_c::setInhibitArchiverLoadFlag(bool flag) {
    inhibitArchiverLoadFlag = flag;
}

void Arguments_c::addOptions(struct argp_option* options) {
    if (!argp) makeParser();
    // For example 6 standard options plus 2 added give a new table of 9 records, the last all
    // zero, and the old table is freed as 7.
    size_t held = countOptions(argp->options);
    size_t added = countOptions(options);
    // Nothing to add leaves the table untouched.
    if (!added) return;
    Zone_c* zone = getZone();
    auto* table =
        static_cast<argp_option*>(zone->allocBlock((held + added + 1) * sizeof(argp_option)));
    std::memcpy(static_cast<void*>(table), argp->options, held * sizeof(argp_option));
    std::memcpy(static_cast<void*>(table + held), options, added * sizeof(argp_option));
    std::memset(static_cast<void*>(table + held + added), 0, sizeof(argp_option));
    zone->freeBlock_blockSize(const_cast<argp_option*>(argp->options),
                              (held + 1) * sizeof(argp_option));
    argp->options = table;
}

void Arguments_c::setArgumentsUsage(const char* usage) {
    if (!argp) makeParser();
    replaceText(argumentsUsage, usage);
    // argp reads the usage through the object's own copy, so args_doc follows each replacement.
    argp->args_doc = argumentsUsage;
}

void Arguments_c::keepArgument(const char* text) {
    zbits |= ZoneBitAllocations;
    Zone_c* zone = getZone();
    // The pointer array grows by one slot per argument, copied into a new block and the old one
    // freed; a null argument is kept as "".
    auto* grown = static_cast<char**>(zone->allocBlock((programArgCount + 1) * sizeof(char*)));
    if (programArgs) {
        std::memcpy(grown, programArgs, programArgCount * sizeof(char*));
        zone->freeBlock_blockSize(programArgs, programArgCount * sizeof(char*));
    }
    grown[programArgCount] = copyText(text ? text : "");
    programArgs = grown;
    ++programArgCount;
}

int Arguments_c::parseKey_arg(int key, const char* arg) {
    if (optionFunc) {
        // The function sees each key first; any answer but ARGP_ERR_UNKNOWN settles it, so a
        // program can take over even the standard keys.
        int handled = optionFunc(key, arg);
        if (handled != ARGP_ERR_UNKNOWN) return handled;
    }
    switch (key) {
    case ARGP_KEY_ARG:
        // Without a usage the program takes none: argp refuses the word.
        if (!argumentsUsage) return ARGP_ERR_UNKNOWN;
        // Each plain word is kept, in order, for getArgument:.
        keepArgument(arg);
        return 0;
    case 's':
        setVarySeedFlag(true);
        return 0;
    case 'b':
        setBatchModeFlag(true);
        return 0;
    case 'm':
        if (!arg) return EINVAL; // argp always gives one; a direct call might not
        // Only the reduced name is kept: "-m /x/batch.mode" sets the mode "batch".
        setAppModeString(reducedName(arg).c_str());
        return 0;
    case 't':
        setShowCurrentTimeFlag(true);
        return 0;
    case 1:
        setInhibitArchiverLoadFlag(true);
        return 0;
    case 2: {
        unsigned value;
        // For example "--seed=0" or "--seed=12a" is refused here, while "--seed=42" sets the seed
        // 42.
        if (!scanSeed(arg, &value)) {
            // argp's own way of refusing an option's argument.
            argp_failure(nullptr, argp_err_exit_status, 0,
                         "--seed: \"%s\" is not a seed: give a whole number from 1 to 4294967295",
                         arg ? arg : "");
            return EINVAL; // a failure handler that returns
        }
        setSeed(value);
        return 0;
    }
    default:
        return ARGP_ERR_UNKNOWN;
    }
}

id Arguments_c::createEnd() {
    // Copies of a prototype would share its texts and option tables, and
    // each free them.
    if (isCustomizing())
        RAISE(CreateUsage, "> Arguments cannot be customized: each owns its texts and options\n");
    // The parser exists even when createBegin: was bypassed.
    if (!argp) makeParser();
    // argv[0] counts only when argc is positive and argv is set; without it neither the executable
    // path nor the application name changes.
    const char* given = argc > 0 && argv ? argv[0] : nullptr;
    if (given) {
        std::string name = given;
        // Surrounding double quotes are stripped, so a quoted "sim" becomes sim; a lone leading
        // quote is dropped too.
        if (!name.empty() && name.front() == '"') {
            name.erase(0, 1);
            if (!name.empty() && name.back() == '"') name.pop_back();
        }
        std::string found = findExecutable(name);
        // The path is cleared when no executable file is found.
        replaceText(executablePath, found.empty() ? nullptr : found.c_str());
        replaceText(applicationName, reducedName(name.c_str()).c_str());
    }
    // Defaults fill only what was not set; the bug address is built from the application name, so
    // "sim" gives "bug-sim@[none set]".
    if (!version) version = copyText("[no application version]");
    const std::string app = applicationName ? applicationName : "";
    if (!bugAddress) bugAddress = copyText(("bug-" + app + "@[none set]").c_str());

    // argp prints these variables; keepText copies them into process-wide blocks, since this
    // object's texts go when it is dropped.
    if (given) program_invocation_short_name = keepText(programShortName, app.c_str());
    if (executablePath) program_invocation_name = keepText(programPath, executablePath);
    // For example application "sim" with version "1.0" gives "sim 1.0 (Cohort " followed by the
    // toolkit version and ")".
    std::string versionText = app + " " + version + " (Cohort " COHORT_VERSION ")";
    argp_program_version = keepText(programVersion, versionText.c_str());
    argp_program_bug_address = keepText(programBugAddress, bugAddress);

    // argp reorders the vector it parses: it gets a copy, and the program's
    // own stays as given. argv[0] becomes the name argp prints.
    std::vector<char*> args{const_cast<char*>(app.c_str())};
    // Copying stops at the first null entry even when argc says more.
    for (int i = 1; i < argc && argv && argv[i]; ++i)
        args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    // A copy of the parser record takes the guard child, so the object's own record stays
    // unchanged.
    struct argp guarded = *argp;
    if (!guarded.children) guarded.children = hangGuardChild;
    // argc excludes the trailing null; the object itself is argp's input, read back by
    // parseCallback.
    error_t failed = argp_parse(&guarded, static_cast<int>(args.size() - 1), args.data(), 0,
                                nullptr, static_cast<Object*>(this));
    // argp ends the process for the errors it reports itself; an error code
    // from an option handler would otherwise pass silently.
    if (failed)
        argp_failure(nullptr, argp_err_exit_status, failed, "cannot parse the command line");

    CreateDrop::createEnd();
    // Made through the type, the object moves on to its using phase; made
    // from the class itself, it keeps the class and all its messages.
    if (!isCustomizing() && (isa->info & ClassIsCreatingPhase)) {
        Class* next = isa->nextPhase;
        if (next && !isPhaseMarker(next)) isa = next;
    }
    return this;
}

// ---- Setting -------------------------------------------------------------------------

void Arguments_c::setArgc_Argv(int anArgc, const char** anArgv) {
    // argv is kept by pointer, not copied, so it must stay valid through createEnd and every later
    // getArgv.
    argc = anArgc;
    argv = anArgv;
}
void Arguments_c::setAppName(const char* aName) {
    replaceText(applicationName, aName);
}
void Arguments_c::setAppModeString(const char* aMode) {
    replaceText(appModeString, aMode);
}
void Arguments_c::setOptionFunc(OptionFunc aFunc) {
    optionFunc = aFunc;
}
void Arguments_c::setBatchModeFlag(bool flag) {
    batchModeFlag = flag;
}
void Arguments_c::setVarySeedFlag(bool flag) {
    varySeedFlag = flag;
}
void Arguments_c::setSeed(unsigned aSeed) {
    seed = aSeed;
}
void Arguments_c::setShowCurrentTimeFlag(bool flag) {
    showCurrentTimeFlag = flag;
}

// A null path leaves the current one; a slash is appended when missing, so "conf" is kept as
// "conf/".
void Arguments_c::setDefaultAppConfigPath(const char* aPath) {
    if (!aPath) return;
    std::string path = aPath;
    addSlash(path);
    replaceText(defaultAppConfigPath, path.c_str());
}

void Arguments_c::setDefaultAppDataPath(const char* aPath) {
    if (!aPath) return;
    std::string path = aPath;
    addSlash(path);
    replaceText(defaultAppDataPath, path.c_str());
}

// ---- Using: the installation and its paths ---------------------------------------------

const char* Arguments_c::getCohortHome() {
    // The first home found is kept; a null result is not, so each call searches again until a home
    // is found.
    if (!cohortHome) cohortHome = copyText(_getCohortHome_(ignoringEnvFlag));
    return cohortHome;
}

// COHORTHOME, expanded, is tried whenever it is set, otherwise COHORTROOT only when it exists;
// either is accepted only if it holds the configuration header, and a COHORTHOME that fails is not
// followed by COHORTROOT. Failing that, the directories above the executable are searched.
const char* Arguments_c::_getCohortHome_(bool ignoringEnv) {
    if (!ignoringEnv) {
        std::string candidate;
        bool given = false;
        if (const char* home = std::getenv("COHORTHOME")) {
            candidate = expandVariables(home);
            given = true;
        } else {
            std::string root = expandVariables("${COHORTROOT}");
            given = !root.empty() && exists(root);
            if (given) candidate = root;
        }
        // Every installation directory ends in "/", whichever variable gave it.
        if (given) {
            addSlash(candidate);
            if (exists(candidate + configHeader)) return answer(candidate.c_str());
        }
    }
    if (!executablePath) return nullptr;
    // Every ancestor is tried for the versioned directory before any is tried for "cohort/".
    for (const char* top : {"cohort-" COHORT_VERSION "/", "cohort/"}) {
        for (std::string dir = parentDirectory(executablePath);; dir = parentDirectory(dir)) {
            // The root is not given a second slash.
            std::string base = dir == "/" ? dir : dir + "/";
            if (exists(base + top + configHeader)) return answer((base + top).c_str());
            // The walk ends at the root for an absolute path and at "." for a relative one.
            if (dir == "/" || dir == ".") break;
        }
    }
    return nullptr;
}

const char* Arguments_c::_getPath__subpath(const char* configuredDir, const char* subpath) {
    // A configured directory that exists is answered as it is; otherwise the subpath under the
    // installation home, or null when there is no home.
    if (configuredDir && isDirectory(configuredDir)) return answer(configuredDir);
    const char* home = _getCohortHome_(ignoringEnvFlag);
    if (!home) return nullptr;
    return answer((std::string(home) + (subpath ? subpath : "")).c_str());
}

const char* Arguments_c::getConfigPath() {
    return _getPath__subpath("${prefix}/etc", "include/");
}

const char* Arguments_c::getDataPath() {
    return _getPath__subpath("${prefix}/share", "share/cohort/");
}

bool Arguments_c::_runningFromInstall_() {
    if (!executablePath) return false;
    // The prefix when the program lives in the installation's "bin".
    std::string prefix = parentDirectory(parentDirectory(executablePath));
    // Once set aside, the environment stays set aside: later calls agree.
    const char* home = _getCohortHome_(ignoringEnvFlag);
    // sameFile compares by device and inode, so a home ending in "/" still matches the prefix.
    if (home && sameFile(prefix, home)) return true;
    if (ignoringEnvFlag) return false;
    // The retry ignores the environment and searches only above the executable; the flag set here
    // also steers getCohortHome and the path queries from now on.
    ignoringEnvFlag = true;
    home = _getCohortHome_(true);
    return home && sameFile(prefix, home);
}

const char* Arguments_c::appPath(const char* defaultPath, const char* toolkitPath) {
    // Installed, the application's directory sits under the toolkit's, named after the
    // application: "/opt/c/share/cohort/" and "sim" give "/opt/c/share/cohort/sim/".
    if (toolkitPath)
        return answer(
            (std::string(toolkitPath) + (applicationName ? applicationName : "") + "/").c_str());
    // Otherwise the default path, or "./" when none is set.
    return answer(defaultPath ? defaultPath : "./");
}

const char* Arguments_c::getAppConfigPath() {
    // Asked first, so the flag it may set also governs the configuration path that follows.
    bool installed = _runningFromInstall_();
    return appPath(defaultAppConfigPath, installed ? getConfigPath() : nullptr);
}

const char* Arguments_c::getAppDataPath() {
    bool installed = _runningFromInstall_();
    return appPath(defaultAppDataPath, installed ? getDataPath() : nullptr);
}

} // namespace cohort
