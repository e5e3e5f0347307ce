// A model program in a few lines, as a modeller writes one: a tally that
// counts its steps, recorded as two series. Tests run it with and without
// a display.
#include "activity/activity.h"
#include "objectbase/objectbase.h"
#include "simtools/ModelProgram.h"

using namespace cohort;

class Tally : public Cohort {
    COHORT_CLASS(Tally, Cohort)

    int count = 0;
    int step = 1; // a parameter: --set step=N
    Schedule_c* schedule = nullptr;

    void tick() { count += step; }
    id buildActions() override {
        Cohort::buildActions();
        schedule = cohort::createBegin<Schedule_c>(this);
        schedule->setRepeatInterval(1);
        schedule = cohort::createEnd(schedule);
        schedule->at_createActionTo_message(0, this, MSG("tick"));
        return this;
    }
    Activity_c* activateIn(id context) override {
        Cohort::activateIn(context);
        schedule->activateIn(this);
        return getActivity();
    }
    double half() { return count / 2.0; }
};

COHORT_DEFINE_CLASS(Tally) {
    c.method<&Tally::tick>("tick");
    c.ivar<&Tally::count>("count");
    c.ivar<&Tally::step>("step");
}

int main(int argc, const char** argv) {
    return ModelProgram<Tally>("tiny-model")
        .stopTime(10)
        .record("count", &Tally::count)
        .record("half", &Tally::half)
        .run(argc, argv);
}
