// cohort-sweep: parameter sweeps of a model program, resumable, on a local
// pool of workers, through GNU parallel or as a Slurm job array.
//
//   cohort-sweep [run] EXPERIMENT [--out DIR] [--local] [-j N] [--quiet]
//   cohort-sweep [run] EXPERIMENT --parallel [-j N] [--sshlogin LOGINS]...
//   cohort-sweep [run] EXPERIMENT --slurm [--runs-per-task N] [--wait]
//                                 [--sbatch-option OPTION]...
//   cohort-sweep status EXPERIMENT [--out DIR]
//   cohort-sweep merge EXPERIMENT [--out DIR] [--partial]
//   cohort-sweep plot EXPERIMENT PARAMETER SERIES [--at TIME] [-o FILE.svg]
//   cohort-sweep plan EXPERIMENT       each run's index, seed and command
//
// Exit status: 0 all runs done (and merged), 1 runs failed or an engine
// failed, 2 a mistake in the command line or the experiment.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Backends.h"
#include "Experiment.h"
#include "Merge.h"
#include "Plot.h"
#include "SweepDir.h"
#include "Text.h"

using namespace cohort::sweep;

namespace {

// Printed after every command-line mistake and on --help. The worker subcommand is left out of it.
const char* const Usage =
    "usage: cohort-sweep [run] EXPERIMENT [--out DIR] [--local | --parallel | --slurm] [-j N]\n"
    "                    [--sshlogin LOGINS]... [--runs-per-task N] [--wait]\n"
    "                    [--sbatch-option OPTION]... [--quiet]\n"
    "       cohort-sweep status EXPERIMENT [--out DIR]\n"
    "       cohort-sweep merge EXPERIMENT [--out DIR] [--partial]\n"
    "       cohort-sweep plot EXPERIMENT PARAMETER SERIES [--out DIR] [--at TIME] [-o FILE.svg]\n"
    "       cohort-sweep plan EXPERIMENT\n";

// Every command-line mistake ends here with exit status 2.
[[noreturn]] void usageError(const std::string& problem) {
    std::fprintf(stderr, "cohort-sweep: %s\n%s", problem.c_str(), Usage);
    std::exit(2);
}

// Refuses a missing value, non-digits, 0 and anything above 1000000, so -j 0 exits with status 2.
std::uint64_t count(const std::string& option, const char* text) {
    std::uint64_t n = 0;
    if (!text || !scanUnsigned64(text, n) || n == 0 || n > 1000000)
        usageError(option + " takes a whole number from 1 to 1000000");
    return n;
}

// The sweep's folder by default: the experiment file's path without its
// extension, and "-sweep".
std::string defaultOut(const std::string& file) {
    // A dot only counts as an extension when it follows the last slash and is not a name's first
    // character: exp/a.toml gives exp/a-sweep, dir.v2/exp gives dir.v2/exp-sweep and dir/.hidden
    // gives dir/.hidden-sweep.
    std::string stem = file;
    size_t slash = stem.find_last_of('/');
    size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        stem.resize(dot);
    return stem + "-sweep";
}

// Asks the program for its parameters (--help) and refuses a name it does
// not list, before any run or file.
void checkParameters(const Experiment& e) {
    if (!e.checkParameters) return;
    // The program gets the same environment changes that runs get, through env, and its error
    // output is discarded, so only standard output is parsed.
    std::string command = "env -u DISPLAY COHORT_INHIBIT_ARCHIVER_LOAD=1 " +
                          shellQuote(e.programPath) + " --help 2>/dev/null";
    std::string help;
    // If popen fails, help stays empty and is passed on to parametersFromHelp as it is.
    if (std::FILE* in = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            help.append(buffer, n);
        pclose(in);
    }
    std::vector<std::string> names;
    if (!parametersFromHelp(help, names))
        throw ExperimentError(e.file + ": " + e.program +
                              " --help lists no parameters, so the experiment's cannot be checked "
                              "(check_parameters = no runs it unchecked)");
    std::string known;
    for (const auto& n : names)
        known += (known.empty() ? "" : ", ") + n;
    // Names must match exactly. The error cites the experiment file's line for that name and lists
    // every known parameter.
    auto check = [&](const std::string& name, int line) {
        for (const auto& n : names)
            if (n == name) return;
        throw ExperimentError(e.file + ":" + std::to_string(line) + ": " + e.program +
                              " has no parameter \"" + name + "\" (its parameters: " + known + ")");
    };
    // Fixed parameters are checked before varied ones, so an unknown fixed name is reported first.
    for (size_t i = 0; i < e.fixed.size(); ++i)
        check(e.fixed[i].first, e.fixedLines[i]);
    for (const auto& v : e.varied)
        check(v.name, v.line);
}

int doMerge(const Experiment& e, const SweepDir& dir, bool partial) {
    // Both files are written in the sweep folder. partial comes from --partial and is false after
    // a full run.
    MergeResult r =
        merge(e, dir, dir.dir() + "/results.csv", dir.dir() + "/provenance.json", partial);
    if (!r.ok) {
        std::fprintf(stderr, "cohort-sweep: merge: %s\n", r.problem.c_str());
        return 1;
    }
    // The temporary note string lives until the end of the full expression, so its c_str stays
    // valid for the call.
    std::fprintf(stderr, "cohort-sweep: %s/results.csv: %llu rows of %llu runs%s\n",
                 dir.dir().c_str(), static_cast<unsigned long long>(r.rows),
                 static_cast<unsigned long long>(r.runs),
                 r.missing ? (" (" + std::to_string(r.missing) + " runs missing)").c_str() : "");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) usageError("no experiment file");
    std::string command = "run";
    // The subcommand is optional, and run is assumed when the first word is none of these.
    if (args[0] == "run" || args[0] == "status" || args[0] == "merge" || args[0] == "plan" ||
        args[0] == "worker" || args[0] == "plot") {
        command = args[0];
        args.erase(args.begin());
    } else if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }

    if (command == "worker") {
        // cohort-sweep worker DIR ATTEMPT CHUNK: one chunk, for parallel and Slurm.
        long long attempt = 0;
        std::uint64_t chunk = 0;
        // ATTEMPT may carry a leading plus, while CHUNK must be plain digits. runChunk's result
        // becomes the exit status, and none of the option parsing below applies.
        if (args.size() != 3 || !scanInteger(args[1], attempt) || !scanUnsigned64(args[2], chunk))
            usageError("worker takes DIR ATTEMPT CHUNK");
        return runChunk(args[0], static_cast<int>(attempt), chunk);
    }

    std::string file, out, plotFile, plotAt;
    std::vector<std::string> plotAxes;
    enum { Local, Parallel, Slurm } engine = Local;
    int engines = 0;
    bool partial = false;
    SweepOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        // --name=value is --name value.
        std::string a = args[i], attached;
        bool hasAttached = false;
        // Only options starting with -- are split, at the first =, so --out=a=b gives the folder
        // a=b.
        if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
            attached = a.substr(a.find('=') + 1);
            a.resize(a.find('='));
            hasAttached = true;
        }
        // Takes the attached part if there is one, else the next argument. A missing value exits
        // with status 2.
        auto value = [&]() -> const char* {
            if (hasAttached) {
                hasAttached = false;
                return attached.c_str();
            }
            if (i + 1 >= args.size()) usageError(a + " needs a value");
            return args[++i].c_str();
        };
        // -o names the sweep folder for most subcommands but the SVG file for plot. -j also takes
        // its number attached, as in -j8.
        if (a == "--out" || (a == "-o" && command != "plot"))
            out = value();
        else if (a == "-o" && command == "plot")
            plotFile = value();
        else if (a == "--at" && command == "plot")
            plotAt = value();
        else if (a == "--local")
            engine = Local, ++engines;
        else if (a == "--parallel")
            engine = Parallel, ++engines;
        else if (a == "--slurm")
            engine = Slurm, ++engines;
        else if (a == "-j" || a == "--jobs")
            options.jobs = static_cast<unsigned>(count(a, value()));
        else if (a.rfind("-j", 0) == 0 && a.size() > 2)
            options.jobs = static_cast<unsigned>(count("-j", a.c_str() + 2));
        else if (a == "--sshlogin" || a == "-S")
            options.sshLogins.push_back(value());
        else if (a == "--runs-per-task")
            options.runsPerTask = count(a, value());
        else if (a == "--wait")
            options.wait = true;
        else if (a == "--sbatch-option")
            options.sbatchOptions.push_back(value());
        else if (a == "--quiet")
            options.quiet = true;
        else if (a == "--partial" && command == "merge")
            partial = true;
        else if (!a.empty() && a[0] == '-')
            usageError("unknown option " + a);
        else if (file.empty())
            file = a;
        else if (command == "plot" && plotAxes.size() < 2)
            plotAxes.push_back(a);
        else
            usageError("one experiment file at a time");
        // An attached value that no branch consumed is refused, as in --quiet=yes or --wait=1.
        if (hasAttached) usageError(a + " takes no value");
    }
    if (file.empty()) usageError("no experiment file");
    // Extra words beyond the parameter and series were already refused in the loop, so here only
    // too few remain to catch.
    if (command == "plot" && plotAxes.size() != 2)
        usageError("plot takes a parameter and a series");
    // engines counts flags, so naming the same engine twice is refused as well.
    if (engines > 1) usageError("--local, --parallel and --slurm exclude each other");
    // Engine-specific options are refused without their engine rather than ignored.
    if (!options.sshLogins.empty() && engine != Parallel) usageError("--sshlogin needs --parallel");
    if ((options.wait || !options.sbatchOptions.empty()) && engine != Slurm)
        usageError("--wait and --sbatch-option need --slurm");
    if (out.empty()) out = defaultOut(file);

    try {
        Experiment e = readExperiment(file);
        // plan prints each run's index, seed and command line without opening the sweep folder.
        if (command == "plan") {
            for (std::uint64_t i = 0; i < e.runs(); ++i)
                std::printf(
                    "%llu\t%u\t%s\n", static_cast<unsigned long long>(i), e.seedOf(i),
                    commandLine(e.commandOf(i, out + "/runs/" + std::to_string(i))).c_str());
            return 0;
        }
        SweepDir dir(out);
        if (command == "status" || command == "merge" || command == "plot") {
            // status, merge and plot only read an existing sweep. A folder with no stored
            // identity, or one holding another experiment, exits with status 2.
            if (!dir.exists() || dir.storedIdentity().empty()) {
                std::fprintf(stderr, "cohort-sweep: %s holds no sweep (run one first)\n",
                             out.c_str());
                return 2;
            }
            if (dir.storedIdentity() != e.identity()) {
                std::fprintf(stderr, "cohort-sweep: %s holds the sweep of another experiment\n",
                             out.c_str());
                return 2;
            }
            if (command == "plot") {
                // The plot's parameter must be one of the varied ones.
                bool varied = false;
                for (const auto& v : e.varied)
                    varied = varied || v.name == plotAxes[0];
                if (!varied) usageError(plotAxes[0] + " is no varied parameter of " + file);
                // Without -o, the SVG goes in the sweep folder as SERIES-by-PARAMETER.svg, for
                // example growth-by-rate.svg.
                PlotRequest request{out + "/results.csv",
                                    plotAxes[0],
                                    plotAxes[1],
                                    plotAt,
                                    plotFile.empty()
                                        ? out + "/" + plotAxes[1] + "-by-" + plotAxes[0] + ".svg"
                                        : plotFile,
                                    file};
                std::string problem = plotSeries(request);
                if (!problem.empty()) {
                    std::fprintf(stderr, "cohort-sweep: plot: %s\n", problem.c_str());
                    return 1;
                }
                std::fprintf(stderr, "cohort-sweep: %s\n", request.output.c_str());
                return 0;
            }
            return command == "status" ? printStatus(e, dir) : doMerge(e, dir, partial);
        }

        // Every check before the sweep's folder is touched.
        checkParameters(e);
        // Without --runs-per-task, a Slurm sweep is capped at 1000 array tasks of at most 1000000
        // runs each, so more than 10^9 runs are refused here.
        if (engine == Slurm && options.runsPerTask == 0 && e.runs() > 1000ULL * 1000000ULL)
            usageError("too many runs for 1000 array tasks of 1000000 runs; give --runs-per-task");
        // A non-empty refusal from claim exits with status 2, as does a lock held by another
        // cohort-sweep.
        std::string refusal = dir.claim(e.identity(), e.text);
        if (!refusal.empty()) {
            std::fprintf(stderr, "cohort-sweep: %s\n", refusal.c_str());
            return 2;
        }
        if (!dir.lock()) {
            std::fprintf(stderr, "cohort-sweep: another cohort-sweep is at work in %s\n",
                         out.c_str());
            return 2;
        }
        // The program's path is saved only after both claim and lock succeed.
        if (!writeFileAtomically(out + "/program", e.programPath + "\n")) {
            std::fprintf(stderr, "cohort-sweep: cannot write in %s: %s\n", out.c_str(),
                         std::strerror(errno));
            return 1;
        }
        // Runs a submitted job has yet to make are not made twice.
        std::string job = liveSlurmJob(dir);
        if (!job.empty()) {
            std::fprintf(stderr,
                         "cohort-sweep: Slurm job %s of this sweep is still queued or running; "
                         "`cohort-sweep status %s` follows it (scancel %s stops it)\n",
                         job.c_str(), file.c_str(), job.c_str());
            return 2;
        }
        // pending lists the runs not yet done in index order, so a resumed sweep only makes the
        // rest.
        auto state = dir.state(e.runs());
        std::vector<std::uint64_t> pending;
        for (std::uint64_t i = 0; i < e.runs(); ++i)
            if (!state.done[i]) pending.push_back(i);
        if (state.doneCount > 0 && !options.quiet)
            std::fprintf(stderr,
                         "cohort-sweep: %s: %llu of %llu runs are done; making the other %llu\n",
                         out.c_str(), static_cast<unsigned long long>(state.doneCount),
                         static_cast<unsigned long long>(e.runs()),
                         static_cast<unsigned long long>(pending.size()));
        long long failed = 0;
        if (!pending.empty()) {
            // The local and parallel engines are told how many runs are already done, and Slurm is
            // not.
            if (engine == Local)
                failed = runLocal(e, dir, pending, state.doneCount, options);
            else if (engine == Parallel)
                failed = runParallel(e, dir, pending, state.doneCount, options);
            else
                failed = runSlurm(e, dir, pending, options);
            // A negative count means the engine itself failed, which exits with status 1.
            if (failed < 0) return 1;
            // A Slurm submission without --wait ends here with status 0, leaving status and merge
            // for later.
            if (engine == Slurm && !options.wait) return 0;
        }
        // Done counts are read from the folder again rather than taken from the engine, so failed
        // or cut-off runs still show up.
        auto after = dir.state(e.runs());
        if (after.doneCount < e.runs()) {
            std::fprintf(
                stderr,
                "cohort-sweep: %llu of %llu runs are not done (%llu failed); run the sweep "
                "again to make them\n",
                static_cast<unsigned long long>(e.runs() - after.doneCount),
                static_cast<unsigned long long>(e.runs()),
                static_cast<unsigned long long>(after.failedCount));
            return 1;
        }
        // Only a complete sweep reaches this point, so the merge is never partial.
        return doMerge(e, dir, false);
    } catch (const ExperimentError& error) {
        std::fprintf(stderr, "cohort-sweep: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cohort-sweep: %s\n", error.what());
        return 1;
    }
}
