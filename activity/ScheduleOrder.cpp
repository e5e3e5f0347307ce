#include "activity/ScheduleOrder.h"

#include "activity/ActionTo.h"

namespace cohort {

static_assert(sizeof(ActionTo_0) <= WalkOrder::ActionSpan, "read-ahead misses an action's end");
static_assert(sizeof(MapEntry) - 3 * sizeof(void*) == WalkOrder::EntrySpan,
              "read-ahead covers an entry's links, key and member");
static_assert(sizeof(ScheduleOrder::Step) == 64, "a step fills one cache line");

void ScheduleOrder::copySend(Step& s) {
    s.send = {};
    // Only the plain message action: any other kind does more than a send.
    if (s.member->isa != ActionTo_0::classRecord()) return;
    auto* action = static_cast<ActionTo_0*>(s.member);
    id target = action->liveTarget();
    const SendCache& cache = action->cache;
    if (!target || action->bits & ChosenByTextBit || cache.cls != target->isa ||
        cache.generation != currentDispatchGeneration())
        return;
    s.send = {target, action->selector, cache.cls, cache.method->performEntry, sendEpoch()};
    s.round = round_;
}

} // namespace cohort
