// The wolves-sheep-grass example against the plain loop of the same rules:
// mean sheep, wolves and grown cells at each time over many seeds, within
// sampling error, at the small size.
#include "ExamplesSupport.h"
#include "WolfSheep.h"
#include "WolfSheepRawLoop.h"

namespace {

constexpr unsigned wolfSheepSteps = 100, wolfSheepSeeds = 40;

TEST(WolfSheepExample, CountsMatchThePlainLoopInDistribution) {
    examples::startToolkit();
    auto* zone = static_cast<Zone_c*>(createWith(Zone, globalZone));
    examples::Trajectories model, plain;
    for (unsigned seed = 1; seed <= wolfSheepSeeds; ++seed) {
        auto* m = cohort::create<WolfSheep>(zone);
        m->reseed(seed);
        m->buildObjects();
        m->buildActions();
        std::vector<std::vector<double>> run(3);
        for (unsigned t = 0; t <= wolfSheepSteps; ++t) {
            run[0].push_back(m->sheep->getCount());
            run[1].push_back(m->wolves->getCount());
            run[2].push_back(static_cast<double>(m->grownCells()));
            if (t < wolfSheepSteps) m->runSteps(1);
        }
        model.add(run);
        m->drop();

        WolfSheepRawLoop raw({}, seed);
        for (auto& series : run)
            series.clear();
        for (unsigned t = 0; t <= wolfSheepSteps; ++t) {
            run[0].push_back(static_cast<double>(raw.sheepCount()));
            run[1].push_back(static_cast<double>(raw.wolfCount()));
            run[2].push_back(static_cast<double>(raw.grownCells()));
            raw.step();
        }
        plain.add(run);
    }
    examples::expectSameMeans(model, plain, {"sheep", "wolves", "grass"}, 4.5, 1e-9);
    zone->drop();
}

} // namespace
