// wolf-sheep --set side=100 --set initialSheep=1000 --set initialWolves=500 --set regrowth=10
//            --set sheepReproduce=0.4 --set wolfReproduce=0.2 --seed 7 --plot counts.svg
#include <cstdio>

#include "WolfSheep.h"

int main(int argc, const char** argv) {
    return ModelProgram<WolfSheep>("wolf-sheep")
        .stopTime(100)
        .record("sheep", [](WolfSheep& m) { return m.sheep->getCount(); })
        .record("wolves", [](WolfSheep& m) { return m.wolves->getCount(); })
        .record("grass", &WolfSheep::grownCells)
        .refuse([](WolfSheep& m) { return m.side && m.side <= 10000 ? "" : "side: 1 to 10000"; })
        .atEnd([](WolfSheep& m) {
            std::printf("wolf-sheep: %u sheep, %u wolves, %ld cells of grass\n",
                        m.sheep->getCount(), m.wolves->getCount(), m.grownCells());
        })
        .run(argc, argv);
}
