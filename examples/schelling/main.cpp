// schelling --set side=100 --set people=8000 --set radius=2 --set minToBeHappy=8 --seed 7
#include "Schelling.h"

int main(int argc, const char** argv) {
    return ModelProgram<Schelling>("schelling")
        .stopTime(20)
        .record("happy", &Schelling::happyFraction)
        .refuse([](Schelling& m) {
            return m.side <= 10000 && m.people <= m.side * m.side ? "" : "more people than cells";
        })
        .atEnd([](Schelling& m) { std::printf("schelling: happy %.3f\n", m.happyFraction()); })
        .run(argc, argv);
}
