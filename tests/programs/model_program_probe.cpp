// A small model program made the way a modeller makes one, for the tests of
// the run options: grains grow by `growth` at every time, `noise` is a draw
// from the run's generator, and `dieAt` makes the process kill itself in
// the middle of a run (to show what a killed run keeps). With
// MODEL_PROBE_TAKES set it takes positional arguments and prints them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "activity/activity.h"
#include "objectbase/objectbase.h"
#include "random/random.h"
#include "simtools/ModelProgram.h"

using namespace cohort;

class Grains : public Cohort {
    COHORT_CLASS(Grains, Cohort)

    int growth = 2;
    int dieAt = -1;
    long total = 0;
    double noise = 0;
    id label = nullptr; // not a number: --record refuses it
    Schedule_c* schedule = nullptr;

    id buildActions() override {
        Cohort::buildActions();
        schedule = cohort::createBegin<Schedule_c>(this);
        schedule->setRepeatInterval(1);
        schedule = cohort::createEnd(schedule);
        schedule->at_createActionTo_message(0, this, MSG("step"));
        return this;
    }
    Activity_c* activateIn(id context) override {
        Cohort::activateIn(context);
        schedule->activateIn(this);
        return getActivity();
    }
    void step() {
        if (dieAt >= 0 && getCurrentTime() == static_cast<unsigned>(dieAt)) std::raise(SIGKILL);
        total += growth;
        noise = defaultUniformIntegerDist->getIntegerWithMin_withMax(0, 1000000) / 1000.0;
    }
    double half() const { return total / 2.0; }
};

COHORT_DEFINE_CLASS(Grains) {
    c.method<&Grains::step>("step");
    c.ivar<&Grains::growth>("growth");
    c.ivar<&Grains::dieAt>("dieAt");
    c.ivar<&Grains::total>("total");
    c.ivar<&Grains::noise>("noise");
    c.ivar<&Grains::label>("label");
}

int main(int argc, const char** argv) {
    auto program = ModelProgram<Grains>("model_program_probe")
                       .stopTime(10)
                       .record("total", &Grains::total)
                       .record("half", &Grains::half)
                       .record("twice", [](Grains& g) { return 2 * g.total; })
                       .pictures("grains-",
                                 [](Grains& g) {
                                     return [&g](const std::string& path) {
                                         std::FILE* file = std::fopen(path.c_str(), "w");
                                         if (!file) return false;
                                         std::fprintf(file, "%ld\n", g.total);
                                         return std::fclose(file) == 0;
                                     };
                                 })
                       .refuse([](Grains& g) -> std::string {
                           if (g.growth < 0) return "growth must be 0 or more";
                           for (const std::string& word : programArguments())
                               if (word == "no") return "the argument \"no\" is refused";
                           return "";
                       })
                       .atEnd([](Grains& g) {
                           for (const std::string& word : programArguments())
                               std::printf("argument %s\n", word.c_str());
                           std::printf("total %ld\n", g.total);
                       });
    // MODEL_PROBE_TAKES set: the program takes positional arguments.
    if (std::getenv("MODEL_PROBE_TAKES")) program.takesArguments("WORD...");
    return program.run(argc, argv);
}
