/*
 * Holds the command-line run options. The argp option table is shared and can be extended with a
 * program's own options. parseRunOption fills one process-wide RunOptions and passes unknown keys
 * on to the program's parser. The probe helpers find a model's variables so that --set can check
 * and assign values and --record can add columns; each refusal ends the program with a message.
 * addProgramOptions must run before the table is parsed, and applySettings needs the objects
 * already built.
 */
#include "simtools/RunOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "collections/Index_any.h"
#include "defobj/Arguments.h"
#include "defobj/ValueText.h"
#include "objectbase/ProbeLibrary.h"
#include "simtools/Recorder.h"

namespace cohort {

namespace {

// Keys from 0x100 upward are not printable characters, so argp gives these options no short form
// and they cannot clash with single-letter keys.
enum : int {
    keySet = 0x100,
    keyOutputDir,
    keyPngEvery,
    keyPngDir,
    keyRecord,
    keyRecordEvery,
    keyPlot,
    keyQuiet
};

// All of these options use group 5, so --help lists them together.
const argp_option runTable[] = {
    {"set", keySet, "NAME=VALUE", 0,
     "Set a parameter of the model or of the run (stopTime) before the model is built; "
     "repeatable (--help lists them)",
     5},
    {"output-dir", keyOutputDir, "DIR", 0, "Write every file of the run in DIR", 5},
    {"record", keyRecord, "NAME", 0,
     "Record the model's variable NAME in the data file as well; repeatable", 5},
    {"record-every", keyRecordEvery, "N", 0,
     "Write a data row at every time that is a multiple of N (default 1)", 5},
    {"png-every", keyPngEvery, "N", 0,
     "Write a picture of the model's display at every time that is a multiple of N", 5},
    {"png-dir", keyPngDir, "DIR", 0, "Write the pictures of --png-every in DIR", 5},
    {"plot", keyPlot, "FILE", 0, "Draw the recorded series in FILE (SVG) at the end of the run", 5},
    {"quiet", keyQuiet, nullptr, 0, "Show no progress line", 5},
};

// The run options, then the program's own, then the end marker.
std::vector<argp_option>& optionTable() {
    // The table is built once. Its final zero entry is the end marker that argp stops at.
    static std::vector<argp_option> table = [] {
        std::vector<argp_option> t(std::begin(runTable), std::end(runTable));
        t.push_back({});
        return t;
    }();
    return table;
}

// This is the program's own parser, set by addProgramOptions; while it is null, unknown keys are
// reported as unknown.
int (*programParse)(int, const char*) = nullptr;

// Text that parseValue refuses as 'I', or a zero, ends the program with status 2; for example,
// "--record-every 0" is refused.
unsigned wholeFromOne(const char* option, const std::string& text, const char* unit) {
    TypedValue n;
    if (parseValue('I', text.c_str(), &n) != ValueFault::None || n.v.u < 1)
        exitWithMessage(2, std::string(option) + " " + inQuotes(text) + ": expected a whole number" +
                               unit + " from 1 to " + std::to_string(UINT_MAX));
    return static_cast<unsigned>(n.v.u);
}

// The parameters --set can give, for its refusals.
std::string variableNames(std::initializer_list<Object*> targets) {
    std::string names;
    for (const auto& [owner, probe] : variableProbes(targets))
        if (isSettable(probe))
            names += (names.empty() ? "" : ", ") + std::string(probe->getProbedVariable());
    return names;
}

} // namespace

// An empty answer means the text is acceptable. Integer types are checked against their range,
// floating types must parse as finite, and every other type is refused.
std::string valueRefusal(const char* typeCode, const std::string& text) {
    char code = typeCode ? *typeCode : 0;
    // Whole numbers of 64 bits without sign are left out: their range reads
    // past what the refusal can say as a long long.
    IntegerRange range{};
    if (code != 'L' && code != 'Q' && integerRange(code, &range)) {
        TypedValue value;
        if (parseValue(code, text.c_str(), &value) != ValueFault::None)
            return inQuotes(text) + " is not a whole number from " + std::to_string(range.min) +
                   " to " + std::to_string(range.max);
        return "";
    }
    if (code == 'f' || code == 'd') {
        ValueRules finite;
        finite.finite = true;
        TypedValue value;
        if (parseValue(code, text.c_str(), &value, finite) != ValueFault::None)
            return inQuotes(text) + " is not a number";
        return "";
    }
    return "it cannot be set from the command line";
}

// A type counts as settable when it accepts "0" and its field is not read-only.
bool isSettable(const VarProbe* probe) {
    return !probe->readOnlyField && valueRefusal(probe->getProbedType(), "0").empty();
}

VarProbe* variableProbe(Object* object, const std::string& name) {
    for (const auto& [owner, probe] : variableProbes({object}))
        if (name == probe->getProbedVariable()) return probe;
    return nullptr;
}

// Pairs each target with every VarProbe in its class's probe map, keeping the targets in order. A
// target with no map adds nothing, and each index is dropped after use.
std::vector<std::pair<Object*, VarProbe*>> variableProbes(std::initializer_list<Object*> targets) {
    std::vector<std::pair<Object*, VarProbe*>> found;
    for (Object* target : targets) {
        ProbeMap* map = theProbeLibrary()->getProbeMapFor(target->getClass());
        if (!map) continue;
        auto* index = static_cast<Index_any*>(map->begin(scratchZone));
        for (id p; (p = index->next());)
            if (auto* probe = dynamic_cast<VarProbe*>(static_cast<Object*>(p)))
                found.emplace_back(target, probe);
        index->drop();
    }
    return found;
}

const char* programName() {
    // Set from argv[0] before the command line is parsed, so option errors
    // are signed by the program that made them.
    if (arguments && arguments->getAppName()) return arguments->getAppName();
    return program_invocation_short_name && *program_invocation_short_name
               ? program_invocation_short_name
               : "cohort";
}

RunOptions& runOptions() {
    static RunOptions options;
    return options;
}

// An absolute name is kept as it is. With outputDir "out" or "out/", the name "run.csv" becomes
// "out/run.csv".
std::string RunOptions::pathFor(const std::string& name) const {
    if (outputDir.empty() || (!name.empty() && name[0] == '/')) return name;
    return outputDir + (outputDir.back() == '/' ? "" : "/") + name;
}

bool RunOptions::makeOutputDir() const {
    return outputDir.empty() || makeDirectories(outputDir);
}

// A relative pngDir is placed under outputDir; when neither is given, pictures go in the current
// directory.
std::string RunOptions::pictureDir() const {
    if (pngDir.empty()) return outputDir.empty() ? "." : outputDir;
    return pathFor(pngDir);
}

bool RunOptions::anyGiven() const {
    return !settings.empty() || !records.empty() || !outputDir.empty() || recordEvery != 1 ||
           pngEvery || !pngDir.empty() || !plotFile.empty() || quiet;
}

// "a/b/c" is made as "a", then "a/b", then "a/b/c". The search starts past index 0, so "/x/y"
// begins with "/x" rather than an empty part. EEXIST is accepted, and the final check sets ENOTDIR
// when the path exists but is not a directory.
bool makeDirectories(const std::string& path) {
    for (size_t slash = 0;;) {
        slash = path.find('/', slash + 1);
        std::string part = path.substr(0, slash);
        struct stat s;
        if (stat(part.c_str(), &s) != 0 && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos) break;
    }
    struct stat s;
    if (stat(path.c_str(), &s) != 0) return false;
    if (!S_ISDIR(s.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

struct argp_option* runOptionTable() {
    return optionTable().data();
}

void addProgramOptions(const struct argp_option* options, int (*parse)(int, const char*)) {
    std::vector<argp_option>& table = optionTable();
    // The end marker is removed and pushed back afterwards, so the table stays terminated. The
    // program's entries are copied up to their own zero entry, and a later call replaces
    // programParse.
    table.pop_back(); // the end marker
    for (const argp_option* o = options; o && (o->name || o->key || o->doc); ++o)
        table.push_back(*o);
    table.push_back({});
    programParse = parse;
}

// The scan stops at "--", because any word after it is a positional argument even if it reads
// "--help".
bool helpRequested(int argc, const char** argv) {
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string word = argv[i];
        if (word == "--") return false;
        if (word == "--help" || word == "-?") return true;
    }
    return false;
}

void exitWithMessage(int status, const std::string& text) {
    // stdout is flushed first so that earlier output appears before the message.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName(), text.c_str());
    std::exit(status);
}

int parseRunOption(int key, const char* arg) {
    RunOptions& options = runOptions();
    std::string text = arg ? arg : "";
    switch (key) {
    case keySet: {
        // The split is at the first '=', so "a=b=c" sets a to "b=c". An empty name, as in "=5", is
        // refused.
        size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0)
            exitWithMessage(2, "--set " + inQuotes(text) + ": expected NAME=VALUE");
        options.settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        return 0;
    }
    case keyOutputDir:
        if (text.empty()) exitWithMessage(2, "--output-dir: the directory name is empty");
        options.outputDir = text;
        return 0;
    case keyPngEvery:
        options.pngEvery = wholeFromOne("--png-every", text, " of time steps");
        return 0;
    case keyPngDir:
        if (text.empty()) exitWithMessage(2, "--png-dir: the directory name is empty");
        options.pngDir = text;
        return 0;
    case keyRecord:
        if (text.empty()) exitWithMessage(2, "--record: the variable name is empty");
        options.records.push_back(text);
        return 0;
    case keyRecordEvery:
        options.recordEvery = wholeFromOne("--record-every", text, " of time steps");
        return 0;
    case keyPlot: {
        size_t dot = text.rfind('.');
        // "run.svg" is accepted, while "run.png" and a bare ".svg" are refused.
        if (dot == std::string::npos || text.substr(dot) != ".svg" || text.size() == 4 ||
            text.back() == '/')
            exitWithMessage(2, "--plot " + inQuotes(text) +
                                   ": the plot is an SVG file: give a "
                                   "name ending in .svg");
        options.plotFile = text;
        return 0;
    }
    case keyQuiet:
        options.quiet = true;
        return 0;
    default:
        return programParse ? programParse(key, arg) : ARGP_ERR_UNKNOWN;
    }
}

// Lists the file options given, e.g. "--output-dir, --png-every and --plot need a batch run".
// --set and --record are not checked here, since they also apply with a display.
void refuseFileOptions(const RunOptions& o) {
    std::vector<std::string> given;
    if (!o.outputDir.empty()) given.push_back("--output-dir");
    if (o.recordEvery != 1) given.push_back("--record-every");
    if (o.pngEvery) given.push_back("--png-every");
    if (!o.pngDir.empty()) given.push_back("--png-dir");
    if (!o.plotFile.empty()) given.push_back("--plot");
    if (o.quiet) given.push_back("--quiet");
    if (given.empty()) return;
    std::string list;
    for (size_t i = 0; i < given.size(); ++i)
        list += (i == 0 ? "" : i + 1 == given.size() ? " and " : ", ") + given[i];
    exitWithMessage(CommandLineErrorStatus,
                    list + (given.size() == 1 ? " needs" : " need") +
                        " a batch run: add -b (with a display the run writes no files)");
}

// Gives each settable variable's current value as text, read into a 256-byte buffer.
std::vector<std::pair<std::string, std::string>>
parameterValues(std::initializer_list<Object*> targets) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [owner, probe] : variableProbes(targets))
        if (isSettable(probe)) {
            char text[256];
            probe->probeAsString(owner, text, sizeof text, true);
            values.emplace_back(probe->getProbedVariable(), text);
        }
    return values;
}

void addRecordedVariables(const RunOptions& options, Recorder& recorder,
                          std::initializer_list<Object*> targets) {
    // The first variable that cannot be added ends the program, so the later names are not tried.
    for (const std::string& name : options.records) {
        std::string why = recorder.addVariableNamed(name, targets);
        if (!why.empty()) exitWithMessage(CommandLineErrorStatus, "--record " + name + ": " + why);
    }
}

// Settings are applied in command-line order, so a later --set of the same name wins. Each one
// goes to the first target that has the variable, and its value is checked by valueRefusal before
// it is assigned.
void applySettings(const RunOptions& options, std::initializer_list<Object*> targets) {
    for (const auto& [name, value] : options.settings) {
        const std::string what = "--set " + name + "=" + value;
        Object* owner = nullptr;
        VarProbe* probe = nullptr;
        for (Object* target : targets)
            if ((probe = variableProbe(target, name))) {
                owner = target;
                break;
            }
        if (!probe)
            exitWithMessage(2, what + ": no parameter " + inQuotes(name) + " (the parameters are " +
                                   variableNames(targets) + ")");
        std::string why = valueRefusal(probe->getProbedType(), value);
        if (!why.empty()) exitWithMessage(2, what + ": " + why);
        if (!probe->setData_ToString(owner, value.c_str()))
            exitWithMessage(2, what + ": the value was not taken");
    }
}

// The text is wrapped as it is; quotes inside it are not escaped.
std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace cohort
