/*
 * Registers ActionHolder's setters, getters and read-only fields with the class builder. The
 * action name is kept as a copy in the holder's own zone, and drop gives that copy back before the
 * object itself goes.
 */
#include "simtoolsgui/ActionHolder.h"

#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "simtoolsgui/ZoneText.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActionHolder) {
    c.setting();
    c.method<&ActionHolder::setActionTarget>("setActionTarget:").nilOk();
    c.method<&ActionHolder::setSelector>("setSelector:").nilOk();
    c.method<&ActionHolder::setActionName>("setActionName:");
    c.method<&ActionHolder::setType>("setType:").nilOk();
    c.using_();
    c.method<&ActionHolder::getActionTarget>("getActionTarget");
    c.method<&ActionHolder::getSelector>("getSelector");
    c.method<&ActionHolder::getActionName>("getActionName");
    c.method<&ActionHolder::getType>("getType");
    c.method<&ActionHolder::drop>("drop");
    c.readOnlyIvars(); // the name is our zone copy; the rest only through the setters
    c.ivar<&ActionHolder::type>("type");
    c.ivar<&ActionHolder::name>("name");
    c.ivar<&ActionHolder::target>("target");
    c.ivar<&ActionHolder::selector>("selector");
}

void ActionHolder::setActionName(const char* aName) {
    // A null name is stored as an empty copy, so once a name has been set getActionName reads that
    // copy. The old copy is passed in so it can be replaced.
    name = replaceZoneText(getZone(), name, aName ? aName : "");
}

void ActionHolder::drop() {
    // Passing nullptr clears the zone copy before CohortObject::drop, while the holder and its
    // zone are still usable.
    name = replaceZoneText(getZone(), name, nullptr);
    CohortObject::drop();
}

} // namespace cohort
