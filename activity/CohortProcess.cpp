/*
 * A model container that stands in for a zone: it forwards allocation to an internal zone made at
 * createEnd and owns one CohortActivity_c that runs its synchronization schedule. Creation options
 * are refused once createEnd has run. activateIn then makes the schedule and activity, once only,
 * and a drop watch on each side unlinks the pair. Agents whose zone is the container reach its
 * internal zone through containerZone. mapAllocations drops that zone when the container goes.
 */
#include "activity/CohortProcess.h"

#include "activity/CohortActivity.h"
#include "activity/CompoundAction.h"
#include "activity/Schedule.h"
#include "collections/CollectionsModule.h"
#include "defobj/LastTypeMemo.h"
#include "defobj/PermanentObjects.h"

namespace cohort {

COHORT_DEFINE_CLASS(CCohortProcess) {
    c.readOnlyIvars(); // the container's own links: probes show them, text cannot set them
    c.creating();
    c.method<&CCohortProcess::setInternalZoneType>("setInternalZoneType:").nilOk();
    c.method<&CCohortProcess::setPageSize>("setPageSize:");
    c.method<&CCohortProcess::setSynchronizationType>("setSynchronizationType:");
    c.method<&CCohortProcess::setInternalTimeMultiplier>("setInternalTimeMultiplier:");
    c.method<&CCohortProcess::createEnd>("createEnd");
    c.using_();
    c.method<&CCohortProcess::getInternalTimeMultiplier>("getInternalTimeMultiplier");
    c.method<&CCohortProcess::getInternalZone>("getInternalZone");
    c.method<&CCohortProcess::getActivity>("getActivity");
    c.method<&CCohortProcess::getActivity>("getCohortActivity");
    c.method<&CCohortProcess::getSynchronizationType>("getSynchronizationType");
    // The casts pick which of the two activate overloads each message name binds to.
    c.method<static_cast<Activity_c* (CCohortProcess::*)()>(&CCohortProcess::activate)>("activate");
    c.method<&CCohortProcess::activateIn>("activateIn:").nilOk();
    c.method<static_cast<id (CCohortProcess::*)(id)>(&CCohortProcess::activate)>("activate:");
    c.method<&CCohortProcess::at_activate>("at:activate:");
    c.method<&CCohortProcess::at__activate>("at::activate:");
    c.method<&CCohortProcess::_performPlan_>("_performPlan_");
    c.method<&CCohortProcess::getPageSize>("getPageSize");
    c.method<&CCohortProcess::getComponentZone>("getComponentZone");
    // As for a zone: raw memory and the population stay with C++.
    c.method<&CCohortProcess::getPopulation>("getPopulation").internal();
    c.method<&CCohortProcess::allocIVars>("allocIVars:").internal();
    c.method<&CCohortProcess::copyIVars>("copyIVars:").internal();
    c.method<&CCohortProcess::freeIVars>("freeIVars:").internal();
    c.method<&CCohortProcess::allocIVarsComponent>("allocIVarsComponent:").internal();
    c.method<&CCohortProcess::copyIVarsComponent>("copyIVarsComponent:").internal();
    c.method<&CCohortProcess::freeIVarsComponent>("freeIVarsComponent:").internal();
    c.method<&CCohortProcess::alloc>("alloc:").internal();
    c.method<&CCohortProcess::free>("free:");
    c.method<&CCohortProcess::allocBlock>("allocBlock:").internal();
    c.method<&CCohortProcess::freeBlock_blockSize>("freeBlock:blockSize:");
    c.method<&CCohortProcess::describeForEach>("describeForEach:");
    c.method<&CCohortProcess::describeForEachID>("describeForEachID:");
    c.ivar<&CCohortProcess::internalZone>("internalZone");
    c.ivar<&CCohortProcess::syncType>("syncType");
    c.ivar<&CCohortProcess::activity>("activity");
}

// The default internal zone type is the Zone handle, so createEnd makes a zone unless
// setInternalZoneType: was given nil.
CCohortProcess::CCohortProcess() : internalZone(Zone) {}

// ---- Creating ---------------------------------------------------------------------

void CCohortProcess::refuseOnceCreated(const char* message) const {
    // Each creation option and createEnd itself calls this first, so nothing changes the container
    // after it is made.
    if (created)
        RAISE(CreateUsage, "> %s: %s is a creation option, and %s is created already\n", isa->name,
              message, isa->name);
}

void CCohortProcess::setInternalZoneType(id aZoneType) {
    refuseOnceCreated("setInternalZoneType:");
    internalZone = aZoneType;
}

void CCohortProcess::setPageSize(int pageSize) {
    refuseOnceCreated("setPageSize:");
    // Before createEnd, internalZone still holds a zone type, so the page size goes to that type;
    // a nil type has nowhere to take it.
    if (!internalZone) RAISE(InvalidCohortZone, nullptr);
    internalZone->perform_with(MSG("setPageSize:"),
                               reinterpret_cast<id>(static_cast<intptr_t>(pageSize)));
}

void CCohortProcess::setSynchronizationType(id aScheduleType) {
    refuseOnceCreated("setSynchronizationType:");
    syncType = aScheduleType;
}

void CCohortProcess::setInternalTimeMultiplier(unsigned) {
    RAISE(NotImplemented, nullptr);
}

id CCohortProcess::createEnd() {
    refuseOnceCreated("createEnd");
    // While a type is being customized, createEnd is recorded through _setCreateByMessage_toCopy
    // and the object comes back unchanged, with no zone made and `created` not set.
    if (isCustomizing()) {
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    if (internalZone) {
        if (!internalZone->respondsTo(MSG("create:")))
            RAISE(InvalidArgument, "> internal zone type %s makes no zone\n",
                  internalZone->isa->name);
        // The internal zone is made in the component zone of the zone that holds the container.
        id made = createWith(internalZone, getZone()->getComponentZone());
        if (!dynamic_cast<Zone_c*>(made)) {
            // Something that responds to create: but is not a Zone_c is dropped before the raise,
            // so the failed createEnd leaves no object behind.
            if (auto* object = dynamic_cast<Object_s*>(made)) object->drop();
            RAISE(InvalidArgument, "> internal zone type %s makes no zone\n",
                  internalZone->isa->name);
        }
        // From here on internalZone holds a zone instance, not a type; zoneMade records the
        // change, and zone() and mapAllocations rely on it.
        internalZone = made;
        zoneMade = 1;
        // Its agents and plans go with the container, not on a script's word.
        keepForRun(made);
    }
    // With no type set, the schedule type that activityInitialize built with ActivationOrder
    // groups and AutoDrop is used.
    if (!syncType) syncType = defaultSyncScheduleType;
    zbits |= ZoneBitAllocations;
    created = 1;
    return CreateDrop_s::createEnd();
}

// ---- Activation -----------------------------------------------------------------------

namespace {

// The drop notifications between a container and its activity.
void activityDropped(id, id, void* argument) {
    // The activity is going: both links are cleared, and the container's watch on itself is
    // removed, so a later drop of the container does not reach an activity that is gone.
    auto* k = static_cast<CCohortProcess*>(argument);
    k->activity = nullptr;
    k->activityWatch = nullptr;
    if (RefRecord* r = k->cohortWatch) {
        k->cohortWatch = nullptr;
        k->removeRef(r);
    }
}

void cohortDropped(id, id, void* argument) {
    auto* k = static_cast<CCohortProcess*>(argument);
    k->cohortWatch = nullptr;
    CohortActivity_c* a = k->activity;
    // The container was never activated, or its activity has already gone.
    if (!a) return;
    a->removeRef(k->activityWatch);
    k->activityWatch = nullptr;
    k->activity = nullptr;
    a->cohort = nullptr;
    // Stopped inside its parent's turn: the parent lets go of it.
    if (a->ownerActivity && a->ownerActivity->currentSubactivity == a)
        a->ownerActivity->currentSubactivity = nullptr;
    // The container's link was the one being let go; the activity is released only after its
    // cohort and owner links are cleared.
    a->release();
}

// A synchronization schedule of `type`, made in `zone`.
Schedule_c* makeSyncSchedule(id type, id zone) {
    if (!type->respondsTo(MSG("create:")))
        RAISE(InvalidArgument, "> synchronization type %s makes no schedule\n", type->isa->name);
    id made = createWith(type, zone);
    auto* y = dynamic_cast<Schedule_c*>(made);
    // Merge actions go in at absolute times, any time, and those due at one
    // time are ordered by activation.
    if (!y || y->repeatInterval || (y->bits & RelativeTimeBit) ||
        y->concurrentGroupType != ActivationOrder) {
        if (auto* object = dynamic_cast<Object_s*>(made)) object->drop();
        RAISE(InvalidArgument,
              "> synchronization type %s makes no schedule of absolute, unrepeated times\n"
              "> with activation-order groups\n",
              type->isa->name);
    }
    return y;
}

} // namespace

// A nil context makes a top-level activity. Any other context is resolved to a running cohort by
// cohortOfContext, and this activity then merges into that cohort's synchronization schedule.
Activity_c* CCohortProcess::activateIn(id context) {
    if (!created) RAISE(CreateUsage, "> %s: activateIn: before createEnd\n", isa->name);
    if (activity)
        RAISE(InvalidOperation,
              "> Cohort has already been activated.  A cohort cannot be activated more than\n"
              "> once.\n");
    Activity_c* parent = context ? cohortOfContext(context) : nullptr;
    // Inside a running action the schedule goes where that activity lives; otherwise it goes in
    // activityZone.
    Zone_c* z = currentActivity ? currentActivity->getZone() : activityZone;
    Schedule_c* y = makeSyncSchedule(syncType, z->getComponentZone());
    Class* activityClass = CohortActivity_c::classRecord();
    Class* indexClass = ScheduleIndex_c::classRecord();
    Activity_c* made = parent ? activateUnderCohort(y, activityClass, indexClass, parent)
                              : createPlanActivity(y->parts(), nullptr, activityClass, indexClass);
    auto* a = static_cast<CohortActivity_c*>(made);
    activity = a;
    a->cohort = this;
    // Each side watches the other, so whichever is dropped first unlinks both through
    // activityDropped or cohortDropped.
    activityWatch = a->addRef_withArgument(&activityDropped, this);
    cohortWatch = addRef_withArgument(&cohortDropped, this);
    return a;
}

id CCohortProcess::activate(id aPlan) {
    // Plans can be activated in the container only after its own activateIn has made an activity
    // to merge them into.
    if (!activity)
        RAISE(InvalidArgument, "> requested cohort context has not yet been activated\n");
    if (!aPlan->respondsTo(MSG("activateIn:")))
        RAISE(InvalidArgument, "> activate: needs an action plan or a container, not %s\n",
              aPlan->isa->name);
    // The plan's activateIn: is handed this container's activity, so it is activated under this
    // cohort; the result is nil whatever the plan returns.
    aPlan->perform_with(MSG("activateIn:"), activity);
    return nullptr;
}

void CCohortProcess::at_activate(unsigned, id) {
    RAISE(NotImplemented, nullptr);
}

void CCohortProcess::at__activate(unsigned, unsigned, id) {
    RAISE(NotImplemented, nullptr);
}

void CCohortProcess::_performPlan_() {
    Activity_c* owner = currentActivity;
    if (!owner)
        RAISE(InvalidOperation, "> _performPlan_: no activity is running to perform %s in\n",
              isa->name);
    // Refused before anything is made: the owner runs one sub-activity.
    if (owner->currentSubactivity) owner->attachSubactivity(nullptr);
    // The nil context makes a top-level activity; its owner is set afterwards, and the owner then
    // runs it as its sub-activity.
    activateIn(nullptr);
    if (!activity) RAISE(InvalidOperation, "> _performPlan_: %s made no activity\n", isa->name);
    activity->ownerActivity = owner;
    owner->attachSubactivity(activity);
}

// ---- Zone messages ----------------------------------------------------------------------

Zone_c* CCohortProcess::zone() const {
    // This raises before createEnd and whenever the internal zone type was nil, so every zone
    // message below fails the same way.
    if (!zoneMade) RAISE(InvalidCohortZone, nullptr);
    return static_cast<Zone_c*>(internalZone);
}

// Each zone message below only forwards to the internal zone, through zone() and its check.
int CCohortProcess::getPageSize() const {
    return zone()->getPageSize();
}
id CCohortProcess::getComponentZone() const {
    return zone()->getComponentZone();
}
id CCohortProcess::getPopulation() const {
    return zone()->getPopulation();
}
id CCohortProcess::allocIVars(Class* aClass) {
    return zone()->allocIVars(aClass);
}
id CCohortProcess::copyIVars(id anObject) {
    return zone()->copyIVars(anObject);
}
void CCohortProcess::freeIVars(id anObject) {
    zone()->freeIVars(anObject);
}
id CCohortProcess::allocIVarsComponent(Class* aClass) {
    return zone()->allocIVarsComponent(aClass);
}
id CCohortProcess::copyIVarsComponent(id anObject) {
    return zone()->copyIVarsComponent(anObject);
}
void CCohortProcess::freeIVarsComponent(id anObject) {
    zone()->freeIVarsComponent(anObject);
}
void* CCohortProcess::alloc(size_t size) {
    return zone()->alloc(size);
}
void CCohortProcess::free(void* block) {
    zone()->free(block);
}
void* CCohortProcess::allocBlock(size_t size) {
    return zone()->allocBlock(size);
}
void CCohortProcess::freeBlock_blockSize(void* block, size_t size) {
    zone()->freeBlock_blockSize(block, size);
}
void CCohortProcess::describeForEach(id outputStream) {
    zone()->describeForEach(outputStream);
}
void CCohortProcess::describeForEachID(id outputStream) {
    zone()->describeForEachID(outputStream);
}

namespace {

// Agents made with a container as their zone live in its internal zone.
// A model makes agent after agent in itself: a full cast would cost as
// much as the rest of a birth.
Zone_c* containerZone(id object) {
    static LastTypeMemo<bool> isContainer;
    // Anything that is not a container gives null; a container with no internal zone raises from
    // zone().
    return isContainer(object, [&] { return dynamic_cast<CCohortProcess*>(object) != nullptr; })
               ? static_cast<CCohortProcess*>(object)->zone()
               : nullptr;
}

// The hook is set during static initialization, before any agent can be made.
[[maybe_unused]] const bool zoneHookedUp = (zoneStandIn = &containerZone, true);

} // namespace

// ---- Drop -------------------------------------------------------------------------------

const char* CCohortProcess::dropRefusal() const {
    // Its agents and plans go with it: not under a loop that is using them.
    return activity && activity->isRunning() ? "a cohort while its activity is running" : nullptr;
}

void CCohortProcess::drop() {
    // A container whose activity, or a loop nested inside it, is running cannot be dropped;
    // otherwise the base drop runs.
    if (const char* why = dropRefusal()) RAISE(SourceMessage, "> cannot drop %s\n", why);
    CreateDrop_s::drop();
}

void CCohortProcess::mapAllocations(MapAllocations* record) {
    if (zoneMade) {
        auto* z = static_cast<Zone_c*>(internalZone);
        // The link and flag are cleared before the zone is dropped, so zone() raises from then on,
        // and stopKeeping undoes the keepForRun of createEnd.
        internalZone = nullptr;
        zoneMade = 0;
        stopKeeping(z);
        z->drop();
    }
    CreateDrop_s::mapAllocations(record);
}

} // namespace cohort
