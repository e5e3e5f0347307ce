// The arguments object: option parsing, texts given to argp, installation
// and application paths; and, in a subprocess, what argp itself prints.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "defobj/Arguments.h"

using namespace cohort;
namespace fs = std::filesystem;

namespace {

// A program's subclass: one more option, handled in its own parseKey:arg:.
class WideArguments : public Arguments_c {
    COHORT_CLASS(WideArguments, Arguments_c)

    int width = 0;

    static id createBegin(Class* self, id aZone);
    // Takes 'w' itself, reading N with atoi, so "7" gives 7 and text without leading digits gives
    // 0. Every other key goes to the base class, so the standard options and its ARGP_ERR_UNKNOWN
    // answers still apply.
    int parseKey_arg(int key, const char* arg) override {
        if (key == 'w') {
            width = std::atoi(arg);
            return 0;
        }
        return Arguments_c::parseKey_arg(key, arg);
    }
};

// An argp option table, ended by the all-zero entry argp stops at. The last field, 5, is argp's
// help group for --width.
struct argp_option wideOptions[] = {
    {"width", 'w', "N", 0, "Width", 5},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

// Adds the subclass's table while the object is still being created, before any parsing. The
// subclass test expects these options after the standard ones and before the table given at
// creation.
id WideArguments::createBegin(Class* self, id aZone) {
    auto* object = static_cast<WideArguments*>(Arguments_c::createBegin(self, aZone));
    object->addOptions(wideOptions);
    return object;
}

// Registers the class-side createBegin: and the instance override under the selector
// parseKey:arg:, so messages sent by selector reach this class's code rather than only the base's.
COHORT_DEFINE_CLASS(WideArguments) {
    c.classMethod<&WideArguments::createBegin>("createBegin:");
    c.creating();
    c.method<&WideArguments::parseKey_arg>("parseKey:arg:");
}

// Sets or unsets environment variables for one test, then restores them.
class EnvGuard {
  public:
    void set(const char* name, const std::optional<std::string>& value) {
        // Saves a variable's value only the first time this guard touches it, so several sets in
        // one test still restore the value from before the test.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt records that the variable was absent, so the destructor unsets it rather
            // than setting it to an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back every variable named through set(): saved values are set again, and absent ones
    // are unset.
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class ArgumentsTest : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureFoundation(); }
    // Drops each object that parse() made, including those the phase test adds to made_ by hand.
    void TearDown() override {
        for (Arguments_c* a : made_)
            a->drop();
    }

    // Start-up's creation, with argv[0] and the arguments given; the vector
    // lives as long as the test, as a program's does.
    Arguments_c* parse(std::vector<const char*> args, const char* version = nullptr,
                       const char* bugAddress = nullptr, argp_option* options = nullptr,
                       OptionFunc func = nullptr, Class* cls = Arguments_c::classRecord()) {
        // Ends argv with a null pointer as main receives it; argc excludes that entry, hence
        // size() - 1.
        args.push_back(nullptr);
        // A deque keeps earlier vectors at fixed addresses as more are added, so each kept.data()
        // stays valid for the whole test.
        std::vector<const char*>& kept = argvs_.emplace_back(std::move(args));
        auto* a = static_cast<Arguments_c*>(
            Arguments_c::createArgc_Argv_version_bugAddress_options_optionFunc(
                cls, static_cast<int>(kept.size() - 1), kept.data(), version, bugAddress, options,
                func));
        made_.push_back(a);
        return a;
    }

    std::deque<std::vector<const char*>> argvs_;
    std::vector<Arguments_c*> made_;
};

// Each case parses argv[0] plus its options and checks the mode and all four flags. The mode is
// the base name of the -m value up to its first dot, so "runs/demo.v2.lisp" gives "demo". "-bst"
// groups three short options, and repeating --batch is harmless.
TEST_F(ArgumentsTest, StandardOptionsSetTheirSettings) {
    struct Case {
        std::vector<const char*> args;
        const char* mode;
        bool batch, varySeed, showTime, noInit;
    } cases[] = {
        {{}, "default", false, false, false, false},
        {{"-b"}, "default", true, false, false, false},
        {{"--varyseed"}, "default", false, true, false, false},
        {{"--show-current-time"}, "default", false, false, true, false},
        {{"--no-init-file"}, "default", false, false, false, true},
        {{"-m", "demo.lisp"}, "demo", false, false, false, false},
        {{"--mode=runs/demo.v2.lisp"}, "demo", false, false, false, false},
        {{"-bst", "--batch"}, "default", true, true, true, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args{"zezudod"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Arguments_c* a = parse(args);
        // Labels each failure with the case's first option.
        std::string which = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_STREQ(a->getAppModeString(), c.mode) << which;
        EXPECT_EQ(a->getBatchModeFlag(), c.batch) << which;
        EXPECT_EQ(a->getVarySeedFlag(), c.varySeed) << which;
        EXPECT_EQ(a->getShowCurrentTimeFlag(), c.showTime) << which;
        EXPECT_EQ(a->getInhibitArchiverLoadFlag(), c.noInit) << which;
        // argc counts argv[0] as well as the options.
        EXPECT_EQ(a->getArgc(), static_cast<int>(args.size()));
    }
}

TEST_F(ArgumentsTest, ParseKeyAnswersUnknownForOtherKeys) {
    Arguments_c* a = parse({"zezudod"});
    // Sends parseKey:arg: by selector, the way argp's callback reaches the object. The word it
    // answers is cast back through intptr_t to an int code.
    auto send = [&](int key, const char* arg) {
        return static_cast<int>(reinterpret_cast<intptr_t>(
            a->perform_with_with(MSG("parseKey:arg:"), toWord(key), toWord(arg))));
    };
    EXPECT_EQ(send('z', nullptr), ARGP_ERR_UNKNOWN);
    EXPECT_EQ(send(ARGP_KEY_END, nullptr), ARGP_ERR_UNKNOWN);
    // 'm' with no argument answers EINVAL; the next check shows the mode was left at "default".
    EXPECT_EQ(send('m', nullptr), EINVAL); // no argument: refused, not read
    EXPECT_STREQ(a->getAppModeString(), "default");
    EXPECT_EQ(send('t', nullptr), 0);
    EXPECT_TRUE(a->getShowCurrentTimeFlag());
}

// The name is argv[0] without quotes, directory or anything from the first dot of the base name.
// "a.b/c.d.e" gives "c", since dots in the directory part are ignored. An unclosed quote is
// stripped too. glibc's program_invocation_short_name is set to the same text, which argp's
// messages use.
TEST_F(ArgumentsTest, ApplicationNameComesFromArgv0) {
    struct Case {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"\"C:/tools/zezudod.exe\"", "zezudod"},
        {"/usr/local/bin/turmites", "turmites"},
        {"zezudod.exe", "zezudod"},
        {"\"unclosed.sh", "unclosed"},
        {"a.b/c.d.e", "c"},
    };
    for (const Case& c : cases) {
        Arguments_c* a = parse({c.argv0});
        EXPECT_STREQ(a->getAppName(), c.name) << c.argv0;
        EXPECT_STREQ(program_invocation_short_name, c.name) << c.argv0;
    }
}

TEST_F(ArgumentsTest, VersionTextAndReportAddress) {
    // argp's version text joins the application name, the given version and the library's own
    // version; the bug address is used as given.
    Arguments_c* a = parse({"zezudod"}, "2.0", "someone@example.org");
    EXPECT_STREQ(argp_program_version, "zezudod 2.0 (Cohort 1.4.1)");
    EXPECT_STREQ(argp_program_bug_address, "someone@example.org");
    EXPECT_STREQ(a->version, "2.0");

    // With no version and no address, placeholder texts are used, and the default address is built
    // from the application name.
    a = parse({"zezudod"});
    EXPECT_STREQ(a->version, "[no application version]");
    EXPECT_STREQ(argp_program_version, "zezudod [no application version] (Cohort 1.4.1)");
    EXPECT_STREQ(a->bugAddress, "bug-zezudod@[none set]");
    EXPECT_STREQ(argp_program_bug_address, "bug-zezudod@[none set]");

    // argp's globals are rewritten on each parse, here with the new application name.
    parse({"/opt/turmites"});
    EXPECT_STREQ(argp_program_bug_address, "bug-turmites@[none set]");
}

// Keys the test option function was offered, and what it took.
std::vector<int> offered;
// Globals, because the option function is a plain function pointer with no context of its own.
std::vector<std::string> operands;

// Claims 'b', 'x' and positional operands (ARGP_KEY_ARG); any other key answers ARGP_ERR_UNKNOWN,
// so the object handles it.
int takeBatchAndOperands(int key, const char* arg) {
    offered.push_back(key);
    if (key == 'b') return 0;
    if (key == ARGP_KEY_ARG) {
        operands.push_back(arg);
        return 0;
    }
    if (key == 'x') return 0;
    return ARGP_ERR_UNKNOWN;
}

TEST_F(ArgumentsTest, OptionFunctionIsOfferedEachKeyFirst) {
    offered.clear();
    operands.clear();
    struct argp_option extra[] = {
        {"extra", 'x', nullptr, 0, "Extra", 6},
        {nullptr, 0, nullptr, 0, nullptr, 0},
    };
    // "-b" is claimed by the function, so the batch flag stays unset, while "-s" is not claimed
    // and falls through to the object.
    Arguments_c* a = parse({"zezudod", "data.txt", "-b", "-s", "-x"}, nullptr, nullptr, extra,
                           &takeBatchAndOperands);
    EXPECT_FALSE(a->getBatchModeFlag()); // the function answered 0 for 'b'
    EXPECT_TRUE(a->getVarySeedFlag());   // it answered 7 for 's'
    EXPECT_NE(std::find(offered.begin(), offered.end(), 'b'), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), 'x'), offered.end());
    // The one positional word reached the function through ARGP_KEY_ARG.
    EXPECT_EQ(operands, std::vector<std::string>{"data.txt"});
    // argp reorders what it parses, never the program's own vector.
    const char** argv = a->getArgv();
    EXPECT_STREQ(argv[1], "data.txt");
    EXPECT_STREQ(argv[2], "-b");
}

TEST_F(ArgumentsTest, SubclassAddsOptionsAndKeepsItsClass) {
    struct argp_option extra[] = {
        {"extra", 'x', nullptr, 0, "Extra", 6},
        {nullptr, 0, nullptr, 0, nullptr, 0},
    };
    // Passing the subclass's class record makes creation run WideArguments::createBegin, which
    // adds --width.
    auto* a = static_cast<WideArguments*>(parse({"zezudod", "--width=7", "-b", "-x"}, nullptr,
                                                nullptr, extra, &takeBatchAndOperands,
                                                WideArguments::classRecord()));
    // The object keeps the subclass as its class rather than becoming the base class.
    EXPECT_EQ(a->isa, WideArguments::classRecord());
    EXPECT_EQ(a->width, 7);
    EXPECT_FALSE(a->getBatchModeFlag());

    // Standard options, then the subclass's, then the table given at creation.
    std::vector<std::string> names;
    const argp_option* o = a->argp->options;
    // Walks the merged table up to its all-zero terminator, as argp does.
    for (; o->name || o->key || o->doc || o->group; ++o)
        names.push_back(o->name);
    EXPECT_EQ(names, (std::vector<std::string>{"varyseed", "batch", "mode", "show-current-time",
                                               "no-init-file", "seed", "width", "extra"}));
    // "MODE" is the argument name help prints for -m.
    EXPECT_STREQ(a->argp->options[2].arg, "MODE");
    // A key that is not a printable character gives the option no short form in argp, so
    // --no-init-file is long-only.
    EXPECT_EQ(a->argp->options[4].key, 1);
    EXPECT_EQ(a->argp->options[4].group, 4);
    EXPECT_STREQ(a->argp->options[4].doc, "Inhibit loading of ~/.cohortArchiver");
}

TEST_F(ArgumentsTest, PhasesThroughTheTypeAndTheClass) {
    // Made from the class itself: one class, every message.
    Arguments_c* a = parse({"zezudod"});
    // Made from the class itself, one class answers both the creation message addOptions: and the
    // getter getAppName.
    EXPECT_EQ(a->isa, Arguments_c::classRecord());
    EXPECT_TRUE(a->respondsTo(MSG("getAppName")));
    EXPECT_TRUE(a->respondsTo(MSG("addOptions:")));

    // Through the type: creating phase, then using phase.
    id begun = Arguments->perform_with(MSG("createBegin:"), globalZone);
    EXPECT_STREQ(begun->isa->name, "Arguments_c.Creating");
    EXPECT_TRUE(begun->respondsTo(MSG("setVersion:")));
    EXPECT_TRUE(begun->respondsTo(MSG("setBatchModeFlag:")));
    EXPECT_FALSE(begun->respondsTo(MSG("getAppName")));
    // createEnd moves the object to the using phase. Getters and setBatchModeFlag: work there, but
    // setVersion: no longer does.
    id done = begun->perform(MSG("createEnd"));
    EXPECT_STREQ(done->isa->name, "Arguments_c");
    EXPECT_TRUE(done->respondsTo(MSG("getAppName")));
    EXPECT_TRUE(done->respondsTo(MSG("setBatchModeFlag:")));
    EXPECT_FALSE(done->respondsTo(MSG("setVersion:")));
    made_.push_back(static_cast<Arguments_c*>(done));

    // createWith goes through both phases at once and lands in the class's usingPhase.
    id made = createWith(Arguments, globalZone);
    EXPECT_EQ(made->isa, Arguments_c::classRecord()->usingPhase);
    made_.push_back(static_cast<Arguments_c*>(made));
}

// Default application paths start as "./". The setters append a slash only when the path lacks
// one: "conf" becomes "conf/", while "data/" is kept as is.
TEST_F(ArgumentsTest, DefaultApplicationPathsEndInSlash) {
    Arguments_c* a = parse({"zezudod"});
    EXPECT_STREQ(a->defaultAppConfigPath, "./");
    a->setDefaultAppConfigPath("conf");
    a->setDefaultAppDataPath("data/");
    EXPECT_STREQ(a->defaultAppConfigPath, "conf/");
    EXPECT_STREQ(a->defaultAppDataPath, "data/");
}

// ---- Installation and application paths ------------------------------------------

// A scratch directory tree with installations and programs in it.
class PathsTest : public ArgumentsTest {
  protected:
    // Builds the tree the path tests search. v/cohort-1.4.1 and other are installations, marked by
    // include/cohortconfig.h. empty has include/ without the header. plain/cohort is an
    // installation beside plain/bin. lone has none. noexec/zezudod lacks the execute bit.
    void SetUp() override {
        ArgumentsTest::SetUp();
        char pattern[] = "/tmp/cohort-args-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The tree's root is resolved through any symlink in /tmp, so expected paths compare equal
        // to the resolved paths the object reports.
        root_ = fs::canonical(pattern).string();
        file("v/cohort-1.4.1/include/cohortconfig.h");
        program("v/cohort-1.4.1/bin/zezudod");
        program("v/apps/bin/turmites");
        file("other/include/cohortconfig.h");
        fs::create_directories(root_ + "/empty/include");
        file("plain/cohort/include/cohortconfig.h");
        program("plain/bin/prog");
        program("lone/bin/prog");
        file("noexec/zezudod");
        // Unsets both variables so the host's environment cannot choose the installation; env_
        // restores them afterwards.
        env_.set("COHORTHOME", std::nullopt);
        env_.set("COHORTROOT", std::nullopt);
    }
    void TearDown() override {
        ArgumentsTest::TearDown();
        fs::remove_all(root_);
    }

    void file(const std::string& path) {
        fs::create_directories(fs::path(root_ + "/" + path).parent_path());
        // Writes one newline only so that the file exists.
        std::ofstream(root_ + "/" + path) << "\n";
    }
    void program(const std::string& path) {
        file(path);
        // 0755 makes the file executable, which a PATH search requires.
        chmod((root_ + "/" + path).c_str(), 0755);
    }
    std::string at(const std::string& path) const { return root_ + "/" + path; }

    std::string root_;
    EnvGuard env_;
};

// Null answers compare as "(null)".
std::string text(const char* s) {
    // Lets EXPECT_EQ compare a possibly null C string with a std::string.
    return s ? s : "(null)";
}

TEST_F(PathsTest, InstallationDirectoryFromEnvironmentOrExecutable) {
    struct Case {
        std::optional<std::string> home, root;
        // COHORTHOME wins, its $TREE and ${TREE} references are expanded, and a slash is appended.
        // It is ignored when the directory lacks include/cohortconfig.h or a brace is unclosed.
        // The home then comes from the executable: v/apps/bin/turmites finds v/cohort-1.4.1,
        // plain/bin/prog finds plain/cohort, and lone/bin/prog finds nothing. COHORTROOT is used
        // in the same way when COHORTHOME is unset.
        std::string argv0, expected;
    } cases[] = {
        {at("other"), {}, at("lone/bin/prog"), at("other/")},
        {"${TREE}/other/", {}, at("lone/bin/prog"), at("other/")},
        {"$TREE/other", {}, at("lone/bin/prog"), at("other/")},
        // Without the configuration header the variable is ignored.
        {at("empty"), {}, at("v/apps/bin/turmites"), at("v/cohort-1.4.1/")},
        {"${TREE/other", {}, at("v/apps/bin/turmites"), at("v/cohort-1.4.1/")},
        {"${TREE", {}, at("v/apps/bin/turmites"), at("v/cohort-1.4.1/")},
        {{}, at("other"), at("lone/bin/prog"), at("other/")},
        {{}, at("missing"), at("v/apps/bin/turmites"), at("v/cohort-1.4.1/")},
        {{}, {}, at("plain/bin/prog"), at("plain/cohort/")},
        {{}, {}, at("lone/bin/prog"), "(null)"},
    };
    // Referenced by the cases that expand variables; env_ restores it after the test.
    env_.set("TREE", root_);
    for (const Case& c : cases) {
        env_.set("COHORTHOME", c.home);
        env_.set("COHORTROOT", c.root);
        Arguments_c* a = parse({c.argv0.c_str()});
        EXPECT_EQ(text(a->getCohortHome()), c.expected)
            << "COHORTHOME=" << c.home.value_or("(unset)")
            << " COHORTROOT=" << c.root.value_or("(unset)") << " argv0=" << c.argv0;
    }
}

TEST_F(PathsTest, RunningFromTheInstallation) {
    // The executable lies inside the installation's bin. Configuration comes from include/ and
    // data from share/cohort/, and the application paths add the application name to each.
    Arguments_c* a = parse({at("v/cohort-1.4.1/bin/zezudod").c_str()});
    EXPECT_EQ(text(a->getExecutablePath()), at("v/cohort-1.4.1/bin/zezudod"));
    EXPECT_TRUE(a->_runningFromInstall_());
    EXPECT_EQ(text(a->getConfigPath()), at("v/cohort-1.4.1/include/"));
    EXPECT_EQ(text(a->getDataPath()), at("v/cohort-1.4.1/share/cohort/"));
    EXPECT_EQ(text(a->getAppConfigPath()), at("v/cohort-1.4.1/include/zezudod/"));
    EXPECT_EQ(text(a->getAppDataPath()), at("v/cohort-1.4.1/share/cohort/zezudod/"));
    // Answers are kept by the object: asking again gives the same text.
    EXPECT_EQ(a->getAppDataPath(), a->getAppDataPath());
}

TEST_F(PathsTest, ElsewhereTheApplicationPathsAreTheDefaults) {
    // turmites runs from outside the installation, so only the library paths come from it, and the
    // application paths are the defaults or what a setter gave.
    Arguments_c* a = parse({at("v/apps/bin/turmites").c_str()});
    EXPECT_FALSE(a->_runningFromInstall_());
    EXPECT_EQ(text(a->getConfigPath()), at("v/cohort-1.4.1/include/"));
    EXPECT_EQ(text(a->getAppConfigPath()), "./");
    a->setDefaultAppDataPath("/srv/turmites");
    EXPECT_EQ(text(a->getAppDataPath()), "/srv/turmites/");

    Arguments_c* lone = parse({at("lone/bin/prog").c_str()});
    // With no installation found, the library paths are null, but the application data path still
    // falls back to its default.
    EXPECT_EQ(lone->getConfigPath(), nullptr);
    EXPECT_EQ(lone->getDataPath(), nullptr);
    EXPECT_EQ(text(lone->getAppDataPath()), "./");
}

TEST_F(PathsTest, EnvironmentNamingAnotherInstallationIsSetAside) {
    // COHORTHOME names one installation while the executable lives in another. The home still
    // reports the variable, ignoringEnvFlag is raised, and the application paths follow the
    // executable's installation.
    env_.set("COHORTHOME", at("other"));
    Arguments_c* a = parse({at("v/cohort-1.4.1/bin/zezudod").c_str()});
    EXPECT_EQ(text(a->getCohortHome()), at("other/"));
    EXPECT_TRUE(a->_runningFromInstall_());
    EXPECT_TRUE(a->ignoringEnvFlag);
    EXPECT_EQ(text(a->getAppDataPath()), at("v/cohort-1.4.1/share/cohort/zezudod/"));
}

TEST_F(PathsTest, ExecutableFoundThroughPath) {
    std::string installedBin = at("v/cohort-1.4.1/bin");
    struct Case {
        // A word without a slash is searched along PATH, skipping the non-executable
        // noexec/zezudod, and a missing directory finds nothing. An empty entry means the current
        // directory. A quoted path has its quotes removed and its ".." resolved. "bin/zezudod"
        // resolves against the current directory, not PATH, and a missing absolute path gives
        // null.
        std::string path, argv0, expected;
    } cases[] = {
        {at("noexec") + ":" + installedBin, "zezudod", at("v/cohort-1.4.1/bin/zezudod")},
        {"/nonexistent-dir", "zezudod", "(null)"},
        {"/nonexistent-dir:", "zezudod", at("v/cohort-1.4.1/bin/zezudod")}, // "" is the current dir
        {"/nonexistent-dir", "\"" + at("v/apps/bin/../bin/turmites") + "\"",
         at("v/apps/bin/turmites")},
        {"/nonexistent-dir", "bin/zezudod", at("v/cohort-1.4.1/bin/zezudod")},
        {"/nonexistent-dir", at("no/such/prog"), "(null)"},
    };
    fs::path cwd = fs::current_path();
    // Each case starts in the installation so that "bin/zezudod" resolves there.
    fs::current_path(at("v/cohort-1.4.1"));
    for (const Case& c : cases) {
        env_.set("PATH", c.path);
        // The current directory entry must find bin/zezudod's directory.
        if (c.path.back() == ':') fs::current_path(installedBin);
        Arguments_c* a = parse({c.argv0.c_str()});
        EXPECT_EQ(text(a->getExecutablePath()), c.expected) << "PATH=" << c.path << " " << c.argv0;
        fs::current_path(at("v/cohort-1.4.1"));
    }
    // Restores the starting directory so later tests are not run from inside the scratch tree.
    fs::current_path(cwd);
}

// ---- argp's own output, from start-up in a subprocess ------------------------------

struct ProbeRun {
    // Exit code of the probe, or -1 when it did not exit normally.
    int status;
    std::string out, err;
};

// Runs the probe with argv[0] = name; `env` is prepended as NAME=value words.
ProbeRun runProbe(const std::string& name, const std::string& args, const std::string& env = "") {
    char pattern[] = "/tmp/cohort-probe-XXXXXX";
    // A failure to make the directory is reported as status -1 with the reason in err.
    if (!mkdtemp(pattern)) return {-1, "", "mkdtemp failed"};
    std::string dir = pattern;
    // Start-up in GUI mode opens Tk: the probe runs on an X server of its own.
    std::string command = COHORT_WITH_XVFB
                          " env -u COHORT_INHIBIT_ARCHIVER_LOAD -u ARGS_PROBE_VERSION "
                          "-u ARGS_PROBE_ENTRY -u ARGS_PROBE_TAKES " +
                          env + " bash -c 'exec -a " + name + " \"$0\" \"$@\"' " ARGS_PROBE " " +
                          args + " >" + dir + "/out 2>" + dir + "/err";
    // The command joins two macros' string literals with the pieces built here. bash's exec -a
    // sets argv[0] to name. The probe variables are unset first so the host cannot steer the
    // probe. args is split into words by the shell, so "-b -s" becomes two arguments.
    int status = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // Status comes from the shell's wait status, so a probe killed by a signal gives -1.
    ProbeRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir + "/out"),
                 slurp(dir + "/err")};
    fs::remove_all(dir);
    return run;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ArgumentsProbe, HelpUsageAndVersionComeFromArgp) {
    // Help is produced by argp from the merged option table, with the program's name taken from
    // argv[0]. The report address follows that name, as the turmites run shows.
    ProbeRun help = runProbe("zezudod", "--help");
    EXPECT_EQ(help.status, 0) << help.err;
    for (const char* part :
         {"Usage: zezudod [OPTION...]", "-s, --varyseed", "Run with a random seed", "-b, --batch",
          "Run in batch mode", "-m, --mode=MODE", "Specify mode of use (for archiving)",
          "-t, --show-current-time", "Show current time in control panel", "--no-init-file",
          "Inhibit loading of ~/.cohortArchiver", "--usage", "-V, --version",
          "Report bugs to bug-zezudod@[none set]."})
        EXPECT_TRUE(contains(help.out, part)) << part << "\n" << help.out;

    ProbeRun other = runProbe("turmites", "--help");
    EXPECT_TRUE(contains(other.out, "Report bugs to bug-turmites@[none set].")) << other.out;

    ProbeRun usage = runProbe("zezudod", "--usage");
    EXPECT_EQ(usage.status, 0) << usage.err;
    for (const char* part : {"Usage: zezudod", "[-m MODE]", "[--no-init-file]", "[--batch]"})
        EXPECT_TRUE(contains(usage.out, part)) << part << "\n" << usage.out;

    // ARGS_PROBE_VERSION gives the probe a version; without it, -V prints the placeholder.
    ProbeRun version = runProbe("zezudod", "--version", "ARGS_PROBE_VERSION=2.0");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "zezudod 2.0 (Cohort 1.4.1)\n");
    ProbeRun none = runProbe("zezudod", "-V");
    EXPECT_EQ(none.out, "zezudod [no application version] (Cohort 1.4.1)\n");
}

// A varied seed is said on standard error, so that the run can be repeated;
// a default or explicit one is not.
TEST(ArgumentsProbe, AVariedSeedIsReportedForRepeating) {
    // The probe prints its generator's seed on a "random=" line. The seed is cut from after those
    // seven characters up to the newline, then checked against the report on standard error.
    ProbeRun varied = runProbe("zezudod", "-b -s");
    ASSERT_EQ(varied.status, 0) << varied.err;
    size_t at = varied.out.find("random=");
    ASSERT_NE(at, std::string::npos) << varied.out;
    std::string seed = varied.out.substr(at + 7, varied.out.find('\n', at) - at - 7);
    EXPECT_EQ(varied.err,
              "zezudod: random seed " + seed + " (repeat the run with --seed " + seed + ")\n");
    EXPECT_EQ(runProbe("zezudod", "-b").err, "");
    // An explicit --seed prevents the report even with -s.
    EXPECT_EQ(runProbe("zezudod", "-b -s --seed 5").err, "");
}

TEST(ArgumentsProbe, CommandLineErrorsEndTheProcess) {
    struct Case {
        std::string args, env, message;
    } cases[] = {
        {"--bogus", "", "unrecognized option '--bogus'"},
        {"-m", "", "option requires an argument -- 'm'"},
        {"stray", "", "Too many arguments"},
        // An error answered by the option function is not passed over.
        {"-x", "ARGS_PROBE_ENTRY=options",
         "zezudod: cannot parse the command line: Invalid argument"},
        // A seed is a whole number a generator takes: 1 to 2^32 - 1.
        {"--seed 0", "", "zezudod: --seed: \"0\" is not a seed"},
        {"--seed -1", "", "--seed: \"-1\" is not a seed"},
        {"--seed 4294967296", "", "--seed: \"4294967296\" is not a seed"},
        {"--seed=12x", "", "--seed: \"12x\" is not a seed"},
        {"--seed=", "", "--seed: \"\" is not a seed"},
        {"--seed", "", "option '--seed' requires an argument"},
        // argp's hidden option that sleeps for an hour, and an abbreviation.
        {"--HANG", "", "unrecognized option '--HANG'"},
        {"--H=1", "", "unrecognized option '--HANG'"},
    };
    for (const Case& c : cases) {
        ProbeRun run = runProbe("zezudod", c.args, c.env);
        // Every command-line error exits with 64 (EX_USAGE in sysexits) and writes nothing to
        // standard output.
        EXPECT_EQ(run.status, 64) << c.args << "\n" << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    // argp's hint on how to get help follows the error message.
    ProbeRun run = runProbe("zezudod", "--bogus");
    EXPECT_TRUE(
        contains(run.err, "Try `zezudod --help' or `zezudod --usage' for more information."))
        << run.err;
}

// The probe prints its arguments object's class, mode, flags and start-up state. Each case checks
// only the part it changes.
TEST(ArgumentsProbe, StartUpSetsArgumentsModeAndArchiverInhibition) {
    struct Case {
        std::string args, env, expected;
    } cases[] = {
        {"", "",
         "app=zezudod mode=default\nbatch=0 varyseed=0 time=0 noinit=0\n"
         "guiMode=1 inhibitLoad=0\n"},
        {"-b -m demo.lisp", "",
         "app=zezudod mode=demo\nbatch=1 varyseed=0 time=0 noinit=0\n"
         "guiMode=0 inhibitLoad=0\n"},
        {"--no-init-file", "", "noinit=1\nguiMode=1 inhibitLoad=1\n"},
        {"", "COHORT_INHIBIT_ARCHIVER_LOAD=", "noinit=0\nguiMode=1 inhibitLoad=1\n"},
        {"", "ARGS_PROBE_ENTRY=batch", "batch=0 varyseed=0 time=0 noinit=0\nguiMode=0"},
        // The option function takes 'b': no batch mode.
        {"-b -s", "ARGS_PROBE_ENTRY=options", "batch=0 varyseed=1 time=0 noinit=0\nguiMode=1"},
        {"-b --seed 4294967295", "",
         "guiMode=0 inhibitLoad=0\nseed=4294967295 random=4294967295\n"},
        // An explicit seed wins over a varied one.
        {"-b -s --seed=42", "",
         "varyseed=1 time=0 noinit=0\nguiMode=0 inhibitLoad=0\nseed=42 random=42\n"},
        // A program that takes positional arguments keeps them, in order,
        // from around the options and after "--".
        {"one -b two -- -three", "ARGS_PROBE_ENTRY=batch ARGS_PROBE_TAKES=FILE...",
         "arguments=one,two,-three\n"},
        {"-b", "ARGS_PROBE_TAKES=FILE...", "batch=1 varyseed=0 time=0 noinit=0\nguiMode=0"},
        {"-b", "", "arguments=\n"},
    };
    for (const Case& c : cases) {
        // Each case must exit with 0 and show that start-up made a plain Arguments_c.
        ProbeRun run = runProbe("zezudod", c.args, c.env);
        EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
        EXPECT_TRUE(contains(run.out, "class=Arguments_c\n")) << run.out;
        EXPECT_TRUE(contains(run.out, c.expected))
            << "args: " << c.args << " env: " << c.env << "\n"
            << run.out;
    }
}

} // namespace
