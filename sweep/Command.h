// Starting the engines' own programs (GNU parallel, sbatch): no shell in
// between, so no word of a path is read as shell text.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cohort::sweep {

// Runs `words` (the first looked up on PATH) with its standard error as
// ours; answers its wait status, or -1 (errno set) when it could not start.
// `poll` is called every 200 ms while it runs; `output`, when given, gets
// its standard output.
int runCommand(const std::vector<std::string>& words, const std::function<void()>& poll = {},
               std::string* output = nullptr);

// This program's own path (for the commands of parallel and sbatch).
std::string selfPath();

} // namespace cohort::sweep
