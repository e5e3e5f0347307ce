#include "activity/TargetWatch.h"

#include <unordered_map>

#include "activity/Action.h"

namespace cohort {

namespace {

std::unordered_map<const Object*, TargetWatch*>& watches() {
    static auto* table = new std::unordered_map<const Object*, TargetWatch*>; // whole run
    return *table;
}

void targetDropped(id object, id, void* argument) {
    auto* watch = static_cast<TargetWatch*>(argument);
    watch->target = nullptr;
    watch->ref = nullptr;
    noteActionEdit(); // copies of sends to it are no longer good
    // A new object may come to live at the same address.
    watches().erase(object);
    if (!watch->watchers) delete watch;
}

} // namespace

TargetWatch* watchTarget(id target) {
    auto* watched = dynamic_cast<Object_s*>(target);
    // The root zone belongs to no zone: it is never dropped, and has no
    // zone to keep a reference list in.
    if (!watched || !watched->getZone()) return nullptr;
    TargetWatch*& watch = watches()[watched];
    if (!watch) {
        watch = new TargetWatch{watched, nullptr, 0};
        watch->ref = watched->addRef_withArgument(&targetDropped, watch);
    }
    ++watch->watchers;
    return watch;
}

void unwatchTarget(TargetWatch* watch) {
    if (!watch || --watch->watchers) return;
    if (watch->target) {
        static_cast<Object_s*>(watch->target)->removeRef(watch->ref);
        watches().erase(watch->target);
    }
    delete watch;
}

} // namespace cohort
