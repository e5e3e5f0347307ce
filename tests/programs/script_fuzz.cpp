// cohort-script-fuzz: sends random messages with random argument words to
// objects of every registered class, each send wrapped in `catch`, in many
// short cohort-tclsh processes, and fails on any sanitizer report, crash,
// hang or script that does not reach its end.
//
// The classes and their messages are read from the toolkit at run time, so
// classes added later are covered without touching this program.
//
//     cohort-script-fuzz --tclsh build/asan/cohort-tclsh --seconds 60 --out /tmp/fuzz
//     cohort-script-fuzz --tclsh build/asan/cohort-tclsh --replay a.tcl b.tcl ...
//
// Failing scripts are kept in the --out folder with their output.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"

extern char** environ;

namespace {

using namespace cohort;

const char* const EndMarker = "cohort-fuzz: end of script";

struct Message {
    std::string name;
    std::vector<std::string> argTypes;
};

struct ClassEntry {
    std::string name;                   // its command and the prefix of its objects' names
    std::vector<std::string> receivers; // commands that send to the class itself
    std::vector<Message> instance, classSide;
    bool engine = false; // the activity module's: schedules, actions, activities
};

// A repeating schedule runs until something stops it, as a model does: a
// script that runs one without an action to end it runs for ever, which is
// no fault to report. The script bridge fuzzer and the tests cover repeats.
bool endless(const std::string& message) {
    return message == "setRepeatInterval:" || message == "create:setRepeatInterval:";
}

// Collects the messages a class answers by walking its superclass chain until the superclass is
// null, so inherited messages are included. A name defined in several classes of the chain is
// appended once per defining class. Messages that `endless` names are dropped.
std::vector<Message> messagesOf(const Class* c) {
    std::vector<Message> out;
    for (; c; c = c->superclass)
        for (const Method* m : c->methodList)
            if (std::string name = messageName(m->name); !endless(name))
                out.push_back({name, m->argTypes});
    return out;
}

// Every compiled class with its messages, and the commands that reach it.
std::vector<ClassEntry> readClasses() {
    std::vector<ClassEntry> classes;
    std::map<const Class*, size_t> at;
    for (Class* c : allClasses()) {
        // Metaclasses get no entry of their own; their messages reach the entry of their class
        // through `c->meta()` below.
        if (c->isMeta()) continue;
        ClassEntry info;
        info.name = c->name;
        info.receivers.push_back(c->name);
        info.instance = messagesOf(c);
        info.classSide = messagesOf(c->meta());
        // An entry counts as an engine class only when it has an owner module whose name is
        // "activity"; a class without an owner never does.
        info.engine = c->owner && std::strcmp(c->owner->getName(), "activity") == 0;
        // Records each class's index in `classes`, so the loop over types below can find the entry
        // again from a compiled class.
        at[c] = classes.size();
        classes.push_back(std::move(info));
    }
    // Adds every type's name as an extra receiver of its class, but only if the type is creatable,
    // has a non-null handle, and that handle is a class record whose compiled class already has an
    // entry.
    for (ProgramModule_c* module : allModules())
        for (Type_c* type : *module->types) {
            id handle = type->typeID ? *type->typeID : nullptr;
            if (!handle || !type->isCreatable() || !isClassRecord(handle)) continue;
            auto found = at.find(static_cast<Class*>(handle)->compiledClass());
            if (found != at.end()) classes[found->second].receivers.push_back(type->getName());
        }
    return classes;
}

// Words of each kind; object words are produced by the script's procs.
const char* const Numbers[] = {"0",
                               "1",
                               "-1",
                               "2",
                               "3",
                               "7",
                               "16",
                               "100",
                               "1000",
                               "65535",
                               "65536",
                               "2147483647",
                               "-2147483648",
                               "4294967295",
                               "4294967296",
                               "9223372036854775807",
                               "-9223372036854775808",
                               "18446744073709551615",
                               "99999999999999999999999",
                               "1e308",
                               "-1e308",
                               "1.5",
                               "0x10",
                               "",
                               "abc",
                               " 5",
                               "nan",
                               "inf",
                               "-inf",
                               "1e-320",
                               "-0"};
// Words for string arguments. Like `Numbers`, each one is passed through `quote` before it goes
// into a script.
const char* const Strings[] = {
    "",           "hello",      "%s%s%s%s%n", "%99999999d", "%p%p%p", "[set ::injected 1]",
    "$env(HOME)", "{",          "}",          "\\",         "a b c",  "\"",
    ";puts x",    "@0x0x10",    "List@0x0x1", "nil",        "Nil",    "0x0",
    "%",          "globalZone", "describe:",  "x:",         ":",      "\xc3\xa9t\xc3\xa9",
    "\t\n",
};
// Names written into the script's list P before any send runs, so `o` and `c` have objects to
// return even when no send has yet made one.
const char* const SystemObjects[] = {"globalZone",
                                     "scratchZone",
                                     "internalZone",
                                     "bootstrapZone",
                                     "arguments",
                                     "probeLibrary",
                                     "defaultRandomGenerator",
                                     "defaultUniformIntegerDist",
                                     "defaultUniformUnsignedDist",
                                     "defaultUniformDoubleDist",
                                     "Start",
                                     "End",
                                     "Member",
                                     "Removed",
                                     "InvalidArgument",
                                     "WarningMessage",
                                     "nil",
                                     "Nil",
                                     "0x0"};

// A Tcl word that stands for exactly `text`.
std::string quote(const std::string& text) {
    if (text.empty()) return "{}";
    std::string out;
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '_' || ch == '.' || ch == '-' || ch == ':' || ch == '@' ||
            ch == '%' || ch >= 0x80)
            out += static_cast<char>(ch);
        else if (ch == '\n')
            out += "\\n";
        else if (ch == '\t')
            out += "\\t";
        else {
            out += '\\';
            out += static_cast<char>(ch);
        }
    }
    return out;
}

class Generator {
  public:
    // `allMessages_` pools the instance and class-side messages of every class; it feeds the ':'
    // argument words and the sends aimed at any object. `classes_` is kept by reference, so the
    // vector passed in must outlive the generator.
    explicit Generator(const std::vector<ClassEntry>& classes) : classes_(classes) {
        for (const ClassEntry& c : classes) {
            for (const auto* list : {&c.instance, &c.classSide})
                for (const Message& m : *list)
                    allMessages_.push_back(m);
            if (c.engine) engine_.push_back(&c);
        }
    }

    std::string script(uint64_t seed, unsigned sends) {
        // Reseeding at the start of each script makes the text depend only on the seed, the class
        // list and `sends`. A script can therefore be made again from the seed in its file name.
        random_.seed(seed);
        std::ostringstream s;
        s << "# cohort-script-fuzz\n"
             "set P {";
        for (const char* o : SystemObjects)
            s << o << ' ';
        // K runs a send at global level and ignores its errors. When the result is one word
        // containing "@0x", K appends it to P, so objects made by earlier sends become arguments
        // of later ones. `o` picks from P by index modulo P's length. `c` picks among P's words
        // that start with the class name and contain '@', and falls back to `o` when there are
        // none.
        s << "}\n"
             "proc K {args} {\n"
             "  global P\n"
             "  if {[catch {uplevel #0 $args} r]} return\n"
             "  if {[string match *@0x* $r] && [llength $r] == 1} {lappend P $r}\n"
             "}\n"
             "proc o {i} { global P; lindex $P [expr {$i % [llength $P]}] }\n"
             "proc c {cls i} {\n"
             "  global P\n"
             "  set m [lsearch -all -inline -glob $P ${cls}*@*]\n"
             "  if {[llength $m]} {return [lindex $m [expr {$i % [llength $m]}]]}\n"
             "  o $i\n"
             "}\n";
        for (unsigned i = 0; i < sends; ++i)
            s << "catch {" << send() << "}\n";
        s << "puts {" << EndMarker << "}\n";
        return s.str();
    }

  private:
    // Returns a uniform value from 0 to n-1 drawn from the generator's own engine.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    template <class T, size_t N> const T& any(const T (&items)[N]) { return items[pick(N)]; }
    template <class T> const T& any(const std::vector<T>& items) {
        return items[pick(items.size())];
    }

    // The index is reduced modulo a list's length by the script's procs, so 1000 simply spreads
    // the picks over lists of any size.
    std::string index() { return std::to_string(pick(1000)); }
    std::string objectOf(const ClassEntry& c) { return "[c " + c.name + " " + index() + "]"; }

    std::string objectWord() {
        // Cases 5 to 7 fall to the default, so three draws in eight pick an object from P by
        // index.
        switch (pick(8)) {
        case 0:
            return any(SystemObjects);
        case 1:
            return any(classes_).name;
        case 2:
            return objectOf(any(classes_));
        case 3:
            return "[c Zone " + index() + "]";
        case 4:
            return "globalZone";
        default:
            return "[o " + index() + "]";
        }
    }

    std::string wordFor(const std::string& type) {
        // One argument word in ten ignores the declared type and is a number, a string or an
        // object word, with equal odds.
        if (chance(10)) {
            switch (pick(3)) {
            case 0:
                return quote(any(Numbers));
            case 1:
                return quote(any(Strings));
            default:
                return objectWord();
            }
        }
        // Skips any leading letters from "rnNoORV". For example, "r*" gives at = 1 and code '*'. A
        // type made only of those letters, or an empty one, gives 'v' and so a number.
        size_t at = type.find_first_not_of("rnNoORV");
        char code = at == std::string::npos ? 'v' : type[at];
        switch (code) {
        case '@':
        case '#':
            return objectWord();
        case '*':
            // For 5% of '*' arguments, sends a run of 'x': 300 characters when pick(3) is 1 or 2,
            // and 70000 when it is 0. No quoting is needed because every character is 'x'.
            if (chance(5)) return std::string(pick(3) ? 300 : 70000, 'x');
            return quote(any(Strings));
        case ':':
            return quote(any(allMessages_).name);
        case '^':
            return chance(50) ? "0x0" : "0x10";
        default:
            return quote(any(Numbers));
        }
    }

    // One command: receiver, then keywords and argument words interleaved.
    std::string send() {
        const Message* m;
        std::string receiver;
        // One send in twenty pairs any known message with any object word, ignoring which class
        // defines it.
        if (chance(5)) {
            m = &any(allMessages_);
            receiver = objectWord();
        } else {
            // The engine's classes are a few among many, but the objects they
            // make act on one another (plans, actions, activities): a share
            // of the sends goes to them, so that a script builds and runs some.
            const ClassEntry& c = !engine_.empty() && chance(30) ? *any(engine_) : any(classes_);
            // Chooses the class side when the class has no instance messages. Otherwise it chooses
            // the class side 35% of the time, and only if the class has class-side messages.
            bool classSide = c.instance.empty() || (!c.classSide.empty() && chance(35));
            const auto& list = classSide ? c.classSide : c.instance;
            // When a class has no messages on either side, the send is reduced to a harmless `o
            // 0`.
            if (list.empty()) return "o 0";
            m = &any(list);
            receiver = classSide ? any(c.receivers) : objectOf(c);
        }
        std::string line = "K " + receiver;
        std::string name = m->name;
        // A message without arguments is sent as its single quoted name.
        if (m->argTypes.empty()) return line + " " + quote(name);
        size_t start = 0;
        // Splits the name at each colon and puts an argument word after each keyword. For example,
        // "at:put:" with two types gives K recv at: w1 put: w2. Once no colon is left, the
        // remaining types get no words.
        for (size_t i = 0; i < m->argTypes.size(); ++i) {
            size_t colon = name.find(':', start);
            if (colon == std::string::npos) break;
            line += " " + quote(name.substr(start, colon + 1 - start));
            line += " " + wordFor(m->argTypes[i]);
            start = colon + 1;
        }
        return line;
    }

    const std::vector<ClassEntry>& classes_;
    std::vector<const ClassEntry*> engine_;
    std::vector<Message> allMessages_;
    // Each generator owns its engine, so worker threads draw numbers without sharing state.
    std::mt19937_64 random_;
};

struct Outcome {
    // `ok` is set only when every check in `runScript` passes. `why` names the first check that
    // failed, and `output` is the whole log.
    bool ok = false;
    std::string why;
    std::string output;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one script in a cohort-tclsh process, output in `log`.
Outcome runScript(const std::string& tclsh, const std::string& script, const std::string& log,
                  const std::string& dir, int timeoutSeconds) {
    Outcome outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // stdout goes to the log file, and the dup2 below sends stderr to the same file, so sanitizer
    // reports land in the log that is checked afterwards.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Files a script makes land in the output folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    const char* argv[] = {tclsh.c_str(), script.c_str(), nullptr};
    pid_t pid = 0;
    int failed =
        posix_spawn(&pid, tclsh.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        outcome.why = std::string("cannot start ") + tclsh + ": " + std::strerror(failed);
        return outcome;
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool hung = false;
    // Polls every 20 ms instead of blocking, so a hung child can be noticed. After SIGKILL the
    // blocking waitpid reaps it.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    outcome.output = readFile(log);
    const std::string& out = outcome.output;
    // The checks go in order, and the first match wins. Sanitizer text comes before the exit
    // status because a report with abort_on_error=0 also ends in a nonzero exit. The missing end
    // marker is the last check, so a clean exit that stopped early still fails.
    if (hung)
        outcome.why = "no end within the time limit";
    else if (out.find("Sanitizer") != std::string::npos)
        outcome.why = "sanitizer report";
    else if (out.find("runtime error:") != std::string::npos)
        outcome.why = "undefined behaviour";
    else if (WIFSIGNALED(status))
        outcome.why = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        outcome.why = "exit status " + std::to_string(WEXITSTATUS(status));
    else if (out.find(EndMarker) == std::string::npos)
        outcome.why = "script did not reach its end";
    else
        outcome.ok = true;
    return outcome;
}

// Defaults that apply when an option is not given. Any `--seed` of 0, given or default, means a
// random seed in main.
struct Options {
    std::string tclsh = "cohort-tclsh";
    std::string out = "fuzz-out";
    double seconds = 30;
    unsigned sends = 200;
    unsigned jobs = 1;
    unsigned timeout = 60;
    uint64_t seed = 0;
    bool list = false;
    std::vector<std::string> replay;
};

[[noreturn]] void usage() {
    std::fputs("usage: cohort-script-fuzz [--tclsh PATH] [--out DIR] [--seconds S] [--sends N]\n"
               "         [--jobs J] [--timeout S] [--seed N] [--list] [--replay SCRIPT...]\n",
               stderr);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Reads the value that follows an option. If the option is the last argument, `usage` ends
        // the process with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--tclsh")
            o.tclsh = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--seconds")
            o.seconds = std::atof(value().c_str());
        else if (a == "--sends")
            o.sends = static_cast<unsigned>(std::atoi(value().c_str()));
        else if (a == "--jobs")
            o.jobs = static_cast<unsigned>(std::atoi(value().c_str()));
        else if (a == "--timeout")
            o.timeout = static_cast<unsigned>(std::atoi(value().c_str()));
        else if (a == "--seed")
            o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--list")
            o.list = true;
        else if (a == "--replay")
            while (i + 1 < argc)
                o.replay.push_back(argv[++i]);
        else
            usage();
    }
    // A `--jobs` of 0, or a value `atoi` cannot read, still runs one worker.
    if (o.jobs == 0) o.jobs = 1;
    return o;
}

std::string absolute(const std::string& path) {
    // Relative paths must be made absolute here because each child starts in the output folder,
    // where they would point elsewhere. When `getcwd` fails, the path is joined to ".".
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    return std::string(getcwd(here, sizeof here) ? here : ".") + "/" + path;
}

void keepFailure(const std::string& script, const Outcome& r) {
    std::fprintf(stderr, "FAILED (%s): %s\n", r.why.c_str(), script.c_str());
    // Prints only the last 3000 bytes of the output. The full log and script stay in the output
    // folder, because they are removed only on success.
    std::string tail = r.output.size() > 3000 ? r.output.substr(r.output.size() - 3000) : r.output;
    std::fprintf(stderr, "%s\n", tail.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    // The result is ignored, so a folder that already exists is fine.
    mkdir(o.out.c_str(), 0755);
    o.out = absolute(o.out);
    o.tclsh = absolute(o.tclsh);
    // Leaks are not what this looks for: the toolkit frees nothing at exit.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0", 0);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1", 0);

    unsigned failures = 0, processes = 0;
    unsigned long sends = 0;
    if (!o.replay.empty()) {
        for (const std::string& script : o.replay) {
            // Every replayed script writes the same log file, and each run overwrites the previous
            // one.
            Outcome r = runScript(o.tclsh, absolute(script), o.out + "/replay.log", o.out,
                                  static_cast<int>(o.timeout));
            ++processes;
            if (!r.ok) {
                ++failures;
                keepFailure(script, r);
            }
        }
        std::printf("cohort-script-fuzz: %u scripts replayed, %u failed\n", processes, failures);
        return failures ? 1 : 0;
    }

    const char* self[] = {argv[0], nullptr};
    // Only the program name is passed, so the toolkit does not see or parse the fuzzer's own
    // options.
    toolkitInitBatch(1, self);
    std::vector<ClassEntry> classes = readClasses();
    if (o.list) {
        // What the fuzzer sends: each class's messages with their argument codes.
        for (const ClassEntry& c : classes)
            for (const auto* list : {&c.classSide, &c.instance})
                for (const Message& m : *list) {
                    // '+' marks a class-side message and '-' an instance message.
                    std::printf("%s %s%s", c.name.c_str(), list == &c.classSide ? "+" : "-",
                                m.name.c_str());
                    for (const std::string& t : m.argTypes)
                        std::printf(" %s", t.c_str());
                    std::printf("\n");
                }
        return 0;
    }
    // Seeds are spread so that workers never share one. For example, with 3 jobs and seed S,
    // worker 1 runs S+1, S+4, S+7 and so on, since each script's seed is seed + n·jobs + j.
    uint64_t seed = o.seed ? o.seed : static_cast<uint64_t>(std::random_device{}()) << 20;
    std::printf("cohort-script-fuzz: %zu classes, seed %llu\n", classes.size(),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    auto end = std::chrono::steady_clock::now() +
               std::chrono::milliseconds(static_cast<long>(o.seconds * 1000));
    std::vector<std::thread> workers;
    std::mutex lock;
    for (unsigned j = 0; j < o.jobs; ++j)
        workers.emplace_back([&, j] {
            Generator generator(classes);
            // The time is checked only before each script starts, so a run can last longer than
            // --seconds by up to one script, which the timeout bounds.
            for (uint64_t n = 0; std::chrono::steady_clock::now() < end; ++n) {
                uint64_t scriptSeed = seed + n * o.jobs + j;
                std::string text = generator.script(scriptSeed, o.sends);
                std::string base = o.out + "/fuzz-" + std::to_string(scriptSeed);
                { std::ofstream(base + ".tcl") << text; }
                Outcome r = runScript(o.tclsh, absolute(base + ".tcl"), absolute(base + ".log"),
                                      o.out, static_cast<int>(o.timeout));
                // The lock also covers file removal and failure reports, so messages from
                // different workers do not interleave.
                std::lock_guard<std::mutex> guard(lock);
                ++processes;
                sends += o.sends;
                if (r.ok) {
                    std::remove((base + ".tcl").c_str());
                    std::remove((base + ".log").c_str());
                } else {
                    ++failures;
                    keepFailure(base + ".tcl", r);
                }
            }
        });
    for (std::thread& t : workers)
        t.join();
    std::printf("cohort-script-fuzz: %u processes, %lu sends, %u failed\n", processes, sends,
                failures);
    // Any single failing script makes the exit status 1.
    return failures ? 1 : 0;
}
