// One chunk of an attempt's pending list, as a GNU parallel job or a
// Slurm array task makes it; and what the chunked engines share.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "Backends.h"
#include "Text.h"
#include "Worker.h"

namespace cohort::sweep {

std::uint64_t runsPerChunk(std::uint64_t pending, std::uint64_t given, std::uint64_t most) {
    if (given) return given;
    return std::max<std::uint64_t>(1, (pending + most - 1) / most);
}

// Done and failed runs of an attempt so far, from its manifests.
void countAttempt(const Attempt& a, std::uint64_t& done, std::uint64_t& failed) {
    done = failed = 0;
    for (const auto& w : a.workerNames()) {
        std::ifstream in(a.dir + "/" + w + ".manifest");
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;
            if (line.find("\tdone\t") != std::string::npos)
                ++done;
            else
                ++failed;
        }
    }
}

int runChunk(const std::string& sweepDir, int attemptNumber, std::uint64_t chunk) {
    try {
        SweepDir dir(sweepDir);
        std::string text, program;
        if (!readFile(sweepDir + "/experiment.txt", text) ||
            !readFile(sweepDir + "/program", program))
            throw std::runtime_error(sweepDir + " is no sweep's folder");
        Experiment e = parseExperiment(sweepDir + "/experiment.txt", text, false);
        e.programPath = trim(program);
        if (e.identity() != dir.storedIdentity())
            throw std::runtime_error(sweepDir + ": the experiment changed under the sweep");
        const Attempt* attempt = nullptr;
        auto attempts = dir.attempts();
        for (const auto& a : attempts)
            if (a.number == attemptNumber && a.chunked) attempt = &a;
        if (!attempt || chunk >= attempt->chunks)
            throw std::runtime_error("no chunk " + std::to_string(chunk) + " in attempt " +
                                     std::to_string(attemptNumber) + " of " + sweepDir);
        // A chunk run again (a requeued task) starts its files afresh.
        const std::string base = attempt->dir + "/c" + std::to_string(chunk);
        unlink((base + ".csv").c_str());
        unlink((base + ".manifest").c_str());
        unlink((base + ".failures").c_str());
        Worker worker(e, sweepDir, *attempt, "c" + std::to_string(chunk));
        std::uint64_t index = 0;
        for (std::uint64_t p = chunk * attempt->perChunk;
             p < (chunk + 1) * attempt->perChunk && pendingRun(*attempt, p, index); ++p)
            worker.run(index);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cohort-sweep worker: %s\n", error.what());
        return 1;
    }
}

} // namespace cohort::sweep
