/*
 * Starts the toolkit in batch mode once per process and gives each test a fresh zone from
 * globalZone. Tapes and turmites are built in that zone through createBegin, setters, then
 * createEnd, so SetUp must run before newTape or newTurmite, and TearDown drops the zone.
 */
#include "TurmiteTestSupport.h"

#include "activity/activity.h"
#include "simtools/toolkitInit.h"

namespace cohort::test {

void TurmiteTest::SetUp() {
    // The function-local static limits toolkitInitBatch to one call per process, however many
    // tests run SetUp; a second start of the toolkit would not be idempotent as far as this code
    // shows.
    static bool started = false;
    if (!started) {
        static const char* argv[] = {"test_apps", nullptr};
        toolkitInitBatch(1, argv);
        started = true;
    }
    zone = static_cast<Zone_c*>(createWith(Zone, globalZone));
}

void TurmiteTest::TearDown() {
    zone->drop();
}

TapeSpace* TurmiteTest::newTape(unsigned x, unsigned y, unsigned symbols) {
    auto* tape = createBegin<TapeSpace>(zone);
    tape->setSizeX_Y(x, y);
    tape->setNumStates(symbols);
    return createEnd(tape);
}

Turmite* TurmiteTest::newTurmite(TapeSpace* tape, int states, int symbols, int moves) {
    auto* t = createBegin<Turmite>(zone);
    t->setTape(tape);
    t->setNumStates(states);
    t->setNumTapeStates(symbols);
    t->setNumMoves(moves);
    return createEnd(t);
}

} // namespace cohort::test
