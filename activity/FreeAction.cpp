#include "activity/FreeAction.h"

#include "activity/Action.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

void freeActionDropped(id action, id, void* zone);

// The zone is going (it is still whole): a free action goes first.
void zoneDropped(id, id, void* argument) {
    auto* action = static_cast<CAction*>(argument);
    action->removeRefTo(&freeActionDropped, action->getZone());
    if (!action->inPlan()) action->drop();
}

// Dropped by its taker: the zone forgets it.
void freeActionDropped(id action, id, void* zone) {
    static_cast<Zone_c*>(zone)->removeRefTo(&zoneDropped, action);
}

} // namespace

void watchFreeAction(CAction* action) {
    if (!action) return;
    unwatchFreeAction(action); // once only, however often it is handed out
    Zone_c* zone = action->getZone();
    zone->addRef_withArgument(&zoneDropped, action);
    action->addRef_withArgument(&freeActionDropped, zone);
}

void unwatchFreeAction(CAction* action) {
    if (!action) return;
    Zone_c* zone = action->getZone();
    if (action->removeRefTo(&freeActionDropped, zone)) zone->removeRefTo(&zoneDropped, action);
}

} // namespace cohort
