/*
 * Implements the schedule entry that stands for a concurrent group. Performing it sends
 * _performPlan_ to the group through a SendCache kept in the entry. Freeing the entry drops the
 * group, and the entry's drop refusal is the group's. refuseDropOfEntryGroup lets the group's own
 * drop fail while this entry still names it.
 */
#include "activity/ActionConcurrent.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActionConcurrent_c) {
    c.method<&ActionConcurrent_c::getConcurrentGroup>("getConcurrentGroup");
}

void ActionConcurrent_c::performAction(Activity_c*) {
    // The cache is reused while the group's class and the dispatch generation stay the same; a nil
    // group receives nothing.
    sendCached(concurrentGroup, MSG("_performPlan_"), cache, nullptr, nullptr, nullptr, 0);
}

void ActionConcurrent_c::describe(id outputStream) {
    catC(outputStream, "[");
    catObjectText(outputStream, concurrentGroup);
    catC(outputStream, " (concurrent group)]\n");
}

void ActionConcurrent_c::mapAllocations(MapAllocations*) {
    // The field is cleared before the drop, so the entry never names a group that is being freed.
    id group = concurrentGroup;
    concurrentGroup = nullptr;
    if (group) static_cast<Object_s*>(group)->drop();
}

const char* ActionConcurrent_c::dropRefusal() const {
    // A nil group, or one that is not an Object_s, refuses nothing.
    auto* group = dynamic_cast<const Object_s*>(concurrentGroup);
    return group ? group->dropRefusal() : nullptr;
}

void refuseDropOfEntryGroup(CAction* actionConcurrent, id group) {
    // The dynamic_cast lets any action be passed in; an action of another class, or an entry for a
    // different group, does not raise.
    auto* entry = dynamic_cast<ActionConcurrent_c*>(actionConcurrent);
    if (entry && entry->concurrentGroup == group)
        RAISE(SourceMessage, "> cannot drop a concurrent group while its schedule holds it\n"
                             "> (the schedule drops it with its entry)\n");
}

} // namespace cohort
