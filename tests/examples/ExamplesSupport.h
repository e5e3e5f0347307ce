// What the example models' tests share: the toolkit started once, a zone
// per model, and mean trajectories over many seeds compared within their
// sampling error.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simtools/toolkitInit.h"

namespace examples {

inline void startToolkit() {
    static bool started = [] {
        static const char* argv[] = {"test_examples", nullptr};
        cohort::toolkitInitBatch(1, argv);
        return true;
    }();
    (void)started;
}

// The mean and variance of each series at each time, over runs.
struct Trajectories {
    std::vector<std::vector<double>> sum, squares; // [series][time]
    unsigned runs = 0;

    void add(const std::vector<std::vector<double>>& run) {
        if (sum.empty()) {
            sum.assign(run.size(), std::vector<double>(run[0].size()));
            squares = sum;
        }
        for (size_t s = 0; s < run.size(); ++s)
            for (size_t t = 0; t < run[s].size(); ++t)
                sum[s][t] += run[s][t], squares[s][t] += run[s][t] * run[s][t];
        ++runs;
    }
    double mean(size_t s, size_t t) const { return sum[s][t] / runs; }
    double variance(size_t s, size_t t) const {
        double m = mean(s, t);
        return std::max(0.0, (squares[s][t] / runs - m * m) * runs / (runs - 1));
    }
};

// Every mean of `model` lies within `z` standard errors of the difference
// from the same mean of `reference` (plus `slack`, for series that are
// all but constant).
inline void expectSameMeans(const Trajectories& model, const Trajectories& reference,
                            const std::vector<std::string>& names, double z, double slack) {
    for (size_t s = 0; s < names.size(); ++s)
        for (size_t t = 0; t < model.sum[s].size(); ++t) {
            double error = std::sqrt(model.variance(s, t) / model.runs +
                                     reference.variance(s, t) / reference.runs);
            EXPECT_NEAR(model.mean(s, t), reference.mean(s, t), z * error + slack)
                << names[s] << " at time " << t;
        }
}

} // namespace examples
