// The Schelling example against the plain loop of the same rules: the mean
// fraction of happy people at each time over many seeds, within sampling
// error, at the small size.
#include "ExamplesSupport.h"
#include "Schelling.h"
#include "SchellingRawLoop.h"

namespace {

constexpr unsigned schellingSteps = 20, schellingSeeds = 40;

TEST(SchellingExample, HappyFractionsMatchThePlainLoopInDistribution) {
    examples::startToolkit();
    auto* zone = static_cast<Zone_c*>(createWith(Zone, globalZone));
    examples::Trajectories model, plain;
    for (unsigned seed = 1; seed <= schellingSeeds; ++seed) {
        auto* m = cohort::create<Schelling>(zone);
        m->reseed(seed);
        m->buildObjects();
        m->buildActions();
        std::vector<std::vector<double>> run(1);
        for (unsigned t = 0; t <= schellingSteps; ++t) {
            run[0].push_back(m->happyFraction());
            if (t < schellingSteps) m->runSteps(1);
        }
        ASSERT_EQ(m->getStepsDone(), schellingSteps);
        model.add(run);
        m->drop();

        SchellingRawLoop raw(40, 1000, 1, 3, seed);
        run[0].clear();
        for (unsigned t = 0; t <= schellingSteps; ++t) {
            run[0].push_back(raw.happyFraction());
            raw.step();
        }
        plain.add(run);
    }
    // People move until most are happy: a model that did nothing would
    // match only at time 0.
    EXPECT_GT(plain.mean(0, schellingSteps), plain.mean(0, 0) + 0.2);
    examples::expectSameMeans(model, plain, {"happy"}, 4.5, 1e-9);
    zone->drop();
}

} // namespace
