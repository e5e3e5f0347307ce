/*
 * Reads an experiment file: top-level keys first, then parameters under [fixed] and [vary], one
 * NAME = VALUE per line, with every error naming its file and line. [vary] entries are kept with
 * their lines and expanded after all lines are read, then program, seed and run count are checked.
 * The resulting Experiment maps each run index to its point and replicate: valuesOf picks the
 * parameter values by grid counting or by a per-point random stream, seedOf derives the run's
 * seed, and commandOf builds the program's command line from both. identity checksums the settings
 * so a changed file is noticed by later steps.
 */
#include "Experiment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include "Seeds.h"
#include "Text.h"

namespace cohort::sweep {

namespace {

// More values than this in one list or range is a typo, not a study.
constexpr std::uint64_t MaxValues = 10'000'000;

// A name starts with a letter or underscore and then holds only letters, digits and underscores.
bool isName(const std::string& word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Values go to a command line and into CSV fields: no spaces, quotes or
// control characters.
bool isValue(const std::string& word) {
    if (word.empty()) return false;
    for (unsigned char c : word)
        if (c <= ' ' || c == '"' || c == '\'' || c == ',' || c == 0x7f) return false;
    return true;
}

// Holds the file's path and current line so each check can fail with the place; fail throws
// ExperimentError.
struct Parser {
    std::string path;
    int line = 0;

    // at overrides the current line, for checks made after all lines were read.
    [[noreturn]] void fail(const std::string& problem, int at = 0) const {
        throw ExperimentError(path + ":" + std::to_string(at ? at : line) + ": " + problem);
    }

    // Reads a whole number of at least least, failing on anything else.
    std::uint64_t count(const std::string& key, const std::string& value, std::uint64_t least) {
        std::uint64_t n = 0;
        if (!scanUnsigned64(value, n) || n < least)
            fail(key + " must be a whole number of at least " + std::to_string(least) + ", not \"" +
                 value + "\"");
        return n;
    }

    bool yesNo(const std::string& key, const std::string& value) {
        if (value == "yes") return true;
        if (value == "no") return false;
        // fail never returns, so no value is needed after it.
        fail(key + " must be yes or no, not \"" + value + "\"");
    }

    // Splits at commas, trims each part and requires each to be a name.
    std::vector<std::string> names(const std::string& key, const std::string& value) {
        std::vector<std::string> out;
        for (const auto& part : split(value, ',')) {
            std::string name = trim(part);
            if (!isName(name)) fail(key + ": \"" + name + "\" is not a column or variable name");
            out.push_back(name);
        }
        return out;
    }

    // "a .. b [step s]" or "v1, v2, ...".
    Varied varied(const std::string& name, const std::string& value, bool randomDesign) {
        Varied v;
        v.name = name;
        v.line = line;
        // Without "..", the value is a comma list of literal values.
        size_t dots = value.find("..");
        if (dots == std::string::npos) {
            for (const auto& part : split(value, ',')) {
                std::string item = trim(part);
                if (!isValue(item))
                    fail(name + ": \"" + item +
                         "\" is no value (a list is values parted by commas, without spaces or "
                         "quotes in them)");
                v.values.push_back(item);
            }
            return v;
        }
        std::string low = trim(value.substr(0, dots));
        std::string rest = trim(value.substr(dots + 2));
        std::string high = rest, step;
        // "step" parts the range's end from its step: "1 .. 9 step 2" gives end 9 and step 2.
        size_t stepAt = rest.find("step");
        if (stepAt != std::string::npos) {
            high = trim(rest.substr(0, stepAt));
            step = trim(rest.substr(stepAt + 4));
            if (step.empty()) fail(name + ": \"step\" needs a number after it");
        }
        long long li = 0, hi = 0, si = 1;
        double lr = 0, hr = 0, sr = 1;
        if (!scanReal(low, lr)) fail(name + ": the range's start \"" + low + "\" is no number");
        if (!scanReal(high, hr)) fail(name + ": the range's end \"" + high + "\" is no number");
        if (!step.empty() && !scanReal(step, sr))
            fail(name + ": the range's step \"" + step + "\" is no number");
        if (hr < lr) fail(name + ": the range ends (" + high + ") before it starts (" + low + ")");
        // The range counts in integers only when start, end and any step all read as integers;
        // otherwise it counts in reals.
        const bool integral = scanInteger(low, li) && scanInteger(high, hi) &&
                              (step.empty() || scanInteger(step, si));
        // A random design with a range and no step draws from the bounds instead of listing
        // values.
        if (randomDesign && step.empty()) {
            v.bounded = true;
            v.integral = integral;
            v.low = lr;
            v.high = hr;
            return v;
        }
        if (!(sr > 0)) fail(name + ": the range's step must be above 0, not " + step);
        if (integral) {
            // Example: 1 .. 10 step 3 gives (10 - 1) / 3 + 1 = 4 values, 1, 4, 7 and 10.
            std::uint64_t n = static_cast<std::uint64_t>((hi - li) / si) + 1;
            if (n > MaxValues) fail(name + ": the range has more than 10,000,000 values");
            for (std::uint64_t k = 0; k < n; ++k)
                v.values.push_back(std::to_string(li + static_cast<long long>(k) * si));
        } else {
            // The small tolerances keep a division that lands just below a whole number from
            // losing the end: 0 .. 1 step 0.1 gives 11 values, not 10.
            double n = std::floor((hr - lr) / sr * (1 + 1e-12) + 1e-9) + 1;
            if (n > static_cast<double>(MaxValues))
                fail(name + ": the range has more than 10,000,000 values");
            for (std::uint64_t k = 0; k < static_cast<std::uint64_t>(n); ++k)
                v.values.push_back(realText(lr + static_cast<double>(k) * sr));
        }
        return v;
    }
};

// Answers the program's absolute path when it is a regular executable file, or "" when none is
// found.
std::string findProgram(const std::string& program, const std::string& experimentPath) {
    auto executable = [](const std::string& p) {
        struct stat s;
        return stat(p.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) {
        // A relative path with a slash is taken from the experiment file's folder, not the current
        // folder.
        std::string p =
            program[0] == '/' ? program : absolutePath(directoryOf(experimentPath)) + "/" + program;
        return executable(p) ? p : "";
    }
    const char* path = std::getenv("PATH");
    for (const auto& dir : split(path ? path : "/usr/bin:/bin", ':')) {
        // An empty PATH entry means the current folder; PATH unset falls back to /usr/bin:/bin.
        std::string p = (dir.empty() ? "." : dir) + "/" + program;
        if (executable(p)) return absolutePath(p);
    }
    return "";
}

} // namespace

Experiment parseExperiment(const std::string& path, const std::string& text, bool locateProgram) {
    Experiment e;
    e.file = path;
    e.text = text;
    Parser p{path};
    // The section only moves forward from Top, so after the first header every line is a parameter
    // and top-level keys must come first.
    enum { Top, Fixed, Vary } section = Top;
    std::set<std::string> seenKeys, seenParameters;
    int programLine = 0, designLine = 0;
    // Each [vary] entry keeps its line so that errors found when it is expanded point at it.
    std::vector<std::pair<std::string, std::pair<std::string, int>>> varyLines;

    for (const auto& raw : split(text, '\n')) {
        ++p.line;
        std::string line = raw;
        // A comment starts at '#' at the line's start or after a blank.
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.resize(i);
                break;
            }
        line = trim(line);
        if (line.empty()) continue;
        // Checked after trimming and comment removal, so a NUL inside a comment is dropped with
        // it.
        if (line.find('\0') != std::string::npos) p.fail("the line holds a NUL byte");
        if (line.front() == '[') {
            if (line.back() != ']') p.fail("a section header ends with ']'");
            std::string name = trim(line.substr(1, line.size() - 2));
            if (name == "fixed")
                section = Fixed;
            else if (name == "vary")
                section = Vary;
            else
                p.fail("unknown section [" + name + "] (the sections are [fixed] and [vary])");
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) p.fail("expected NAME = VALUE, not \"" + line + "\"");
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (!isName(key)) p.fail("\"" + key + "\" is not a name");
        if (value.empty()) p.fail(key + " has no value");

        if (section != Top) {
            // Parameter names are unique across [fixed] and [vary] together.
            if (!seenParameters.insert(key).second)
                p.fail("the parameter " + key + " is given twice");
            if (section == Fixed) {
                if (!isValue(value))
                    p.fail(key + ": \"" + value + "\" is no value (no spaces, quotes or commas)");
                e.fixed.emplace_back(key, value);
                e.fixedLines.push_back(p.line);
            } else {
                varyLines.push_back({key, {value, p.line}});
            }
            continue;
        }
        if (!seenKeys.insert(key).second) p.fail(key + " is given twice");
        if (key == "program") {
            e.program = value;
            programLine = p.line;
        } else if (key == "seed") {
            e.seed = p.count(key, value, 1);
        } else if (key == "replicates") {
            e.replicates = p.count(key, value, 1);
        } else if (key == "design") {
            designLine = p.line;
            if (value == "grid") {
                e.randomDesign = false;
            } else if (value.rfind("random", 0) == 0) {
                e.randomDesign = true;
                e.randomPoints = p.count("design random", trim(value.substr(6)), 1);
            } else {
                p.fail("design must be \"grid\" or \"random N\", not \"" + value + "\"");
            }
        } else if (key == "keep") {
            if (value != "final" && value != "all")
                p.fail("keep must be \"final\" or \"all\", not \"" + value + "\"");
            e.keepAll = value == "all";
        } else if (key == "series") {
            e.series = p.names(key, value);
        } else if (key == "record") {
            e.records = p.names(key, value);
        } else if (key == "data") {
            // The data file must be a plain name in the run's folder, neither a path nor "." or
            // "..".
            if (value.find('/') != std::string::npos || value == "." || value == "..")
                p.fail("data names a file in the run's folder, not a path");
            e.dataFile = value;
        } else if (key == "keep_runs") {
            e.keepRuns = p.yesNo(key, value);
        } else if (key == "check_parameters") {
            e.checkParameters = p.yesNo(key, value);
        } else {
            p.fail("unknown key \"" + key +
                   "\" (the keys are program, seed, replicates, design, keep, series, record, "
                   "data, keep_runs, check_parameters; parameters go under [fixed] or [vary])");
        }
    }

    for (const auto& [name, value] : varyLines) {
        p.line = value.second;
        // Expanded only now, after the whole file is read.
        e.varied.push_back(p.varied(name, value.first, e.randomDesign));
    }
    if (e.program.empty()) p.fail("no program = ... line", 1);
    // With locateProgram false, as runChunk calls it, the program text is kept as given.
    e.programPath = locateProgram ? findProgram(e.program, path) : e.program;
    if (e.programPath.empty())
        p.fail("the program \"" + e.program + "\" is not an executable file" +
                   (e.program.find('/') == std::string::npos ? " on PATH" : ""),
               programLine);
    if (e.randomDesign && e.varied.empty())
        p.fail("a random design needs parameters under [vary]", designLine);
    // seed is given on each run's command line from the master seed, so no parameter may use the
    // name.
    const std::set<std::string> reserved = {"seed"};
    for (const auto& v : e.varied)
        if (reserved.count(v.name))
            p.fail("the seed comes from the master seed; it is no parameter", v.line);
    for (size_t i = 0; i < e.fixed.size(); ++i)
        if (reserved.count(e.fixed[i].first))
            p.fail("the seed comes from the master seed; it is no parameter", e.fixedLines[i]);
    const std::uint64_t points = e.points();
    // Comparing points with MaxRuns / replicates checks points × replicates without the product
    // overflowing.
    if (points == 0 || points > MaxRuns / e.replicates)
        p.fail("the experiment has too many runs (at most 4294967295)",
               designLine ? designLine : 1);
    return e;
}

Experiment readExperiment(const std::string& path) {
    std::string text;
    if (!readFile(path, text))
        throw ExperimentError(path + ": cannot read the experiment file: " + std::strerror(errno));
    return parseExperiment(path, text);
}

// Answers the number of design points: N for random N, or the product of the list sizes for a
// grid.
std::uint64_t Experiment::points() const {
    if (randomDesign) return randomPoints;
    std::uint64_t n = 1;
    for (const auto& v : varied) {
        if (v.values.empty()) return 0;
        // MaxRuns + 1 stands for too many without the product overflowing.
        if (n > MaxRuns / v.values.size()) return MaxRuns + 1;
        n *= v.values.size();
    }
    return n;
}

std::vector<std::string> Experiment::valuesOf(std::uint64_t index) const {
    // Replicates of one point are consecutive indexes: with 3 replicates, indexes 6, 7 and 8 all
    // use point 2.
    std::uint64_t point = index / replicates;
    std::vector<std::string> out(varied.size());
    if (randomDesign) {
        // Each point draws its values from its own splitmix64 stream, keyed
        // by the master seed and the point's number.
        std::uint64_t state = seed ^ (0xd1b54a32d192ed03ULL * (point + 1));
        for (size_t i = 0; i < varied.size(); ++i) {
            const Varied& v = varied[i];
            // The top 53 bits scaled by 2^-53 give u in [0, 1).
            const double u = static_cast<double>(splitmix64(state) >> 11) * 0x1.0p-53;
            if (!v.bounded) {
                // Since u is below 1, the chosen index is always below the list's size.
                out[i] = v.values[static_cast<size_t>(u * static_cast<double>(v.values.size()))];
            } else if (v.integral) {
                // The +1 makes the end reachable: low 1 and high 6 give span 6 and values 1 to 6.
                const double span = v.high - v.low + 1;
                out[i] = std::to_string(static_cast<long long>(v.low + std::floor(u * span)));
            } else {
                out[i] = realText(v.low + u * (v.high - v.low));
            }
        }
        return out;
    }
    // Counts like digits with the last parameter fastest: with 2 values for a and 3 for b, point 4
    // gives b's value 4 % 3 = 1, then a's value 4 / 3 = 1.
    for (size_t i = varied.size(); i-- > 0;) {
        const auto& values = varied[i].values;
        out[i] = values[point % values.size()];
        point /= values.size();
    }
    return out;
}

std::uint32_t Experiment::seedOf(std::uint64_t index) const {
    // The index is narrowed to 32 bits, which holds every run since the run count is capped at
    // MaxRuns.
    return runSeed(seed, static_cast<std::uint32_t>(index));
}

std::vector<std::string> Experiment::commandOf(std::uint64_t index,
                                               const std::string& outputDir) const {
    // Every run is started in batch and quiet mode with its own seed and output folder, then the
    // --set pairs of the fixed and varied parameters and the --record names.
    std::vector<std::string> words = {
        programPath,    "-b",     "--quiet", "--seed", std::to_string(seedOf(index)),
        "--output-dir", outputDir};
    for (const auto& [name, value] : fixed) {
        words.push_back("--set");
        words.push_back(name + "=" + value);
    }
    std::vector<std::string> values = valuesOf(index);
    for (size_t i = 0; i < varied.size(); ++i) {
        words.push_back("--set");
        words.push_back(varied[i].name + "=" + values[i]);
    }
    for (const auto& r : records) {
        words.push_back("--record");
        words.push_back(r);
    }
    return words;
}

// Each field is followed by a NUL byte so that two different splits of the same text cannot give
// the same checksum; the program text counts, not the path found for it.
std::string Experiment::identity() const {
    Checksum sum;
    auto add = [&](const std::string& what) {
        sum.add(what);
        sum.add(std::string_view("\0", 1));
    };
    add(program);
    add(std::to_string(seed));
    add(std::to_string(replicates));
    add(randomDesign ? "random " + std::to_string(randomPoints) : "grid");
    add(keepAll ? "all" : "final");
    add(dataFile);
    for (const auto& s : series)
        add("series " + s);
    for (const auto& r : records)
        add("record " + r);
    for (const auto& [name, value] : fixed)
        add("fixed " + name + "=" + value);
    for (const auto& v : varied) {
        add("vary " + v.name);
        // A bounded range counts by its bounds and kind, having no list of values.
        if (v.bounded) add(realText(v.low) + ".." + realText(v.high) + (v.integral ? " int" : ""));
        for (const auto& value : v.values)
            add(value);
    }
    return sum.hex();
}

// Finds a "Parameters (" header that starts a line after the first, and takes the first word of
// each indented line below it until a blank or unindented line; answers false, with names
// untouched, when there is no header.
bool parametersFromHelp(const std::string& helpText, std::vector<std::string>& names) {
    size_t at = helpText.find("\nParameters (");
    if (at == std::string::npos) return false;
    names.clear();
    auto lines = split(helpText.substr(at + 1), '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || (line[0] != ' ' && line[0] != '\t')) break;
        std::string word = trim(line);
        word = word.substr(0, word.find_first_of(" \t"));
        if (isName(word)) names.push_back(word);
    }
    return true;
}

} // namespace cohort::sweep
