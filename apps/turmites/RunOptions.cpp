/*
 * Reads the turmites program's own command-line options into one shared RunOptions. Later, it
 * writes each --set value into a model or run object through that object's variable probe.
 * parseRunOption only records options and checks their form; applySettings runs once the target
 * objects exist, finds each probe, checks the value against the variable's type code and sets it.
 * Every refusal ends the run with status 2. The path helpers place output under --output-dir and
 * make directories as needed.
 */
#include "RunOptions.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "collections/Index_any.h"
#include "defobj/Arguments.h"
#include "objectbase/ProbeLibrary.h"

namespace cohort {

namespace {

// Keys start at 0x100, past any character, so argp gives these options long names only and none
// collides with a short option.
enum : int { keySet = 0x100, keyTape, keyOutputDir, keyPngEvery, keyPngDir };

struct argp_option optionTable[] = {
    {"set", keySet, "NAME=VALUE", 0,
     "Set a parameter of the model (numMites, numStates, numTapeStates, numMoves, worldXSize, "
     "worldYSize) or of the run (stopTime) before the model is built; repeatable",
     5},
    {"tape", keyTape, "FILE", 0, "Write the final tape to FILE as a plain grey map", 5},
    {"output-dir", keyOutputDir, "DIR", 0, "Write every file of the run in DIR", 5},
    {"png-every", keyPngEvery, "N", 0,
     "Write the tape and the turmites as turmites-TTTTTT.png at every time that is a multiple "
     "of N",
     5},
    {"png-dir", keyPngDir, "DIR", 0, "Write the pictures of --png-every in DIR", 5},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

const char* programName() {
    return arguments && arguments->getAppName() ? arguments->getAppName() : "turmites";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Whole numbers in decimal, with an optional sign, nothing around them.
bool scanWhole(const std::string& text, bool isSigned, long long* out) {
    if (text.empty()) return false;
    const char* start = text.c_str();
    // The first character must be a digit, or a sign before a digit. This refuses the leading
    // spaces that strtoll would skip: " 5" and "+" fail, while "+5" passes.
    if (!(std::isdigit(static_cast<unsigned char>(*start)) ||
          ((*start == '-' || *start == '+') && std::isdigit(static_cast<unsigned char>(start[1])))))
        return false;
    // Unsigned text refuses any minus sign, "-0" included.
    if (!isSigned && *start == '-') return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(start, &end, 10);
    // Refuses values beyond long long and any trailing text, as in "12abc".
    if (errno == ERANGE || *end != '\0') return false;
    *out = v;
    return true;
}

// Checks `text` against the variable's type code; answers why it does not
// fit, or the empty text when it does.
std::string valueRefusal(const char* typeCode, const std::string& text) {
    struct Range {
        char code;
        long long min, max;
    };
    static const Range ranges[] = {
        {'c', SCHAR_MIN, SCHAR_MAX}, {'C', 0, UCHAR_MAX},         {'s', SHRT_MIN, SHRT_MAX},
        {'S', 0, USHRT_MAX},         {'i', INT_MIN, INT_MAX},     {'I', 0, UINT_MAX},
        {'l', LLONG_MIN, LLONG_MAX}, {'q', LLONG_MIN, LLONG_MAX},
    };
    char code = typeCode ? *typeCode : 0;
    for (const Range& r : ranges)
        if (r.code == code) {
            long long v;
            // Signedness follows the range: for 'C', "-1" fails the scan and "300" fails because
            // 300 > 255, and both get the same message.
            if (!scanWhole(text, r.min < 0, &v) || v < r.min || v > r.max)
                return quoted(text) + " is not a whole number from " + std::to_string(r.min) +
                       " to " + std::to_string(r.max);
            return "";
        }
    if (code == 'f' || code == 'd') {
        char* end = nullptr;
        errno = 0;
        // Empty text or a leading space leaves end null, which the next test refuses.
        double v = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                       ? 0
                       : std::strtod(text.c_str(), &end);
        // "inf" and "nan" parse but are not finite. 'f' also refuses magnitudes above 3.4e38, so
        // "1e39" fits a 'd' but not an 'f'.
        if (!end || *end != '\0' || errno == ERANGE || !std::isfinite(v) ||
            (code == 'f' && std::fabs(v) > 3.4e38))
            return quoted(text) + " is not a number";
        return "";
    }
    return "it cannot be set from the command line";
}

// The variable probe named `name` in the probe map of `object`'s class, or
// null; the map is searched quietly (a miss is the caller's to report).
VarProbe* variableProbe(Object* object, const std::string& name) {
    ProbeMap* map = theProbeLibrary()->getProbeMapFor(object->getClass());
    if (!map) return nullptr;
    VarProbe* found = nullptr;
    auto* index = static_cast<Index_any*>(map->begin(scratchZone));
    for (id p; (p = index->next());)
        if (auto* probe = dynamic_cast<VarProbe*>(static_cast<Object*>(p));
            probe && name == probe->getProbedVariable()) {
            found = probe;
            break;
        }
    index->drop();
    return found;
}

// Joins the names from every target with ", " for the error message.
std::string variableNames(std::initializer_list<Object*> targets) {
    std::string names;
    for (Object* target : targets) {
        auto* index = static_cast<Index_any*>(
            theProbeLibrary()->getProbeMapFor(target->getClass())->begin(scratchZone));
        for (id p; (p = index->next());)
            if (auto* probe = dynamic_cast<VarProbe*>(static_cast<Object*>(p)))
                names += (names.empty() ? "" : ", ") + std::string(probe->getProbedVariable());
        index->drop();
    }
    return names;
}

} // namespace

RunOptions& runOptions() {
    static RunOptions options;
    return options;
}

std::string RunOptions::pathFor(const std::string& name) const {
    // Absolute names and an empty outputDir pass unchanged. With outputDir "out", "tape.pgm"
    // becomes "out/tape.pgm", and "out/" adds no second slash.
    if (outputDir.empty() || (!name.empty() && name[0] == '/')) return name;
    return outputDir + (outputDir.back() == '/' ? "" : "/") + name;
}

bool RunOptions::makeOutputDir() const {
    return outputDir.empty() || makeDirectories(outputDir);
}

std::string RunOptions::pictureDir() const {
    // Without --png-dir, pictures go in the output directory itself: "out/." with outputDir "out".
    return pathFor(pngDir.empty() ? "." : pngDir);
}

bool makeDirectories(const std::string& path) {
    for (size_t slash = 0;;) {
        // The search starts past index 0, so a leading slash makes no empty prefix: "/a/b" is made
        // as "/a" then "/a/b".
        slash = path.find('/', slash + 1);
        std::string part = path.substr(0, slash);
        struct stat s;
        // A missing prefix is made; EEXIST is accepted in case the directory appeared meanwhile.
        if (stat(part.c_str(), &s) != 0 && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos) break;
    }
    struct stat s;
    if (stat(path.c_str(), &s) != 0) return false;
    if (!S_ISDIR(s.st_mode)) {
        // An existing non-directory fails with errno set to ENOTDIR, so the caller can report it
        // like a failed mkdir.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

struct argp_option* runOptionTable() {
    return optionTable;
}

void exitWithMessage(int status, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName(), text.c_str());
    std::exit(status);
}

int parseRunOption(int key, const char* arg) {
    RunOptions& options = runOptions();
    std::string text = arg ? arg : "";
    switch (key) {
    case keySet: {
        size_t equals = text.find('=');
        // A missing '=' or an empty name is refused here; an empty value is kept and refused later
        // against the type.
        if (equals == std::string::npos || equals == 0)
            exitWithMessage(2, "--set " + quoted(text) + ": expected NAME=VALUE");
        // Settings keep command-line order, so a later --set of the same name wins.
        options.settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        return 0;
    }
    case keyTape:
        if (text.empty()) exitWithMessage(2, "--tape: the file name is empty");
        options.tapeFile = text;
        return 0;
    case keyOutputDir:
        if (text.empty()) exitWithMessage(2, "--output-dir: the directory name is empty");
        options.outputDir = text;
        return 0;
    case keyPngEvery: {
        long long every = 0;
        if (!scanWhole(text, false, &every) || every < 1 || every > UINT_MAX)
            exitWithMessage(2, "--png-every " + quoted(text) +
                                   ": expected a whole number of time steps from 1 to " +
                                   std::to_string(UINT_MAX));
        options.pngEvery = static_cast<unsigned>(every);
        return 0;
    }
    case keyPngDir:
        if (text.empty()) exitWithMessage(2, "--png-dir: the directory name is empty");
        options.pngDir = text;
        return 0;
    default:
        return ARGP_ERR_UNKNOWN;
    }
}

void applySettings(const RunOptions& options, std::initializer_list<Object*> targets) {
    for (const auto& [name, value] : options.settings) {
        const std::string what = "--set " + name + "=" + value;
        Object* owner = nullptr;
        VarProbe* probe = nullptr;
        // The first target whose class has the variable takes the setting, so target order decides
        // between matching names.
        for (Object* target : targets)
            if ((probe = variableProbe(target, name))) {
                owner = target;
                break;
            }
        if (!probe)
            exitWithMessage(2, what + ": no parameter " + quoted(name) + " (the parameters are " +
                                   variableNames(targets) + ")");
        // The type check runs before setting, so a refused value never reaches the object.
        std::string why = valueRefusal(probe->getProbedType(), value);
        if (!why.empty()) exitWithMessage(2, what + ": " + why);
        if (!probe->setData_ToString(owner, value.c_str()))
            exitWithMessage(2, what + ": the value was not taken");
    }
}

} // namespace cohort
