/*
 * Implements the base action and the send paths that message actions use. It registers the
 * action's messages and its plan links as ivars, writes descriptions, and refuses a drop while a
 * plan still links or keys the action. sendSlow looks the message up on the target's class and
 * fills the caller's SendCache only when it finds a method that gets enough arguments. sendCached
 * in the header then reuses that cache while the class and dispatch generation match.
 * sendCheckedForText adds liveness and text checks and sends through a throwaway cache. release
 * clears the plan links before drop, so inPlan() is false and the drop goes through.
 */
#include "activity/Action.h"

#include <cstdio>
#include <cstring>

#include "activity/Activity.h"
#include "activity/ActivityNames.h"
#include "defobj/TextCall.h"

namespace cohort {

COHORT_DEFINE_CLASS(CAction) {
    c.method<&CAction::getOwner>("getOwner");
    c.method<&CAction::_performAction_>("_performAction_:");
    c.method<&CAction::describe>("describe:");
    c.readOnlyIvars(); // the plan's links: probes show them, text cannot set them
    c.ivar<&CAction::owner>("owner");
    c.ivar<&CAction::ownerActions>("ownerActions");
}

// Computed once, from the bytes of a pointer to data member; the static_assert checks that it is
// the size of an offset. If ownerActions lay 24 bytes into CAction, the answer would be 24.
int ownerActionsLocation() {
    static const int location = [] {
        auto p = &CAction::ownerActions;
        ptrdiff_t offset;
        static_assert(sizeof p == sizeof offset);
        std::memcpy(&offset, &p, sizeof offset);
        return static_cast<int>(offset);
    }();
    return location;
}

void catObjectText(id outputStream, id object) {
    // 128 bytes holds a pointer's text, ": " and a class name cut to 64 characters; a nil object
    // shows its pointer and "nil".
    char text[128];
    std::snprintf(text, sizeof text, "%p: %.64s", static_cast<void*>(object),
                  object ? object->isa->name : "nil");
    catC(outputStream, text);
}

void CAction::performAction(Activity_c*) {}

void CAction::_performAction_(id activity) {
    performAction(checkedActivity(activity, "_performAction_:"));
}

void CAction::describe(id outputStream) {
    catObjectText(outputStream, this);
    catC(outputStream, "\n");
}

// inPlan() is true while owner is set or ownerActions.next links the action, so a plan must clear
// both (release does) before the drop reaches Object_s.
void CAction::drop() {
    if (inPlan())
        RAISE(SourceMessage, "> cannot drop an action that an action plan still holds\n"
                             "> (remove it from the plan first)\n");
    Object_s::drop();
}

// Clearing owner and the links first makes inPlan() false, so drop() does not raise.
void CAction::release() {
    owner = nullptr;
    ownerActions.next = ownerActions.prev = nullptr;
    drop();
}

// given counts how many of a, b, c are meaningful (0 to 3). A nil target or an unanswered message
// never touches the cache, so the next sendCached misses again and comes back here.
void sendSlow(id target, Sel message, SendCache& cache, id a, id b, id c, unsigned given) {
    if (!target) return;
    const Method* m = message ? target->isa->lookup(message) : nullptr;
    if (!m) {
        // Not answered here: forwarding, then the unrecognized-message error.
        switch (given) {
        case 0:
            target->perform(message);
            break;
        case 1:
            target->perform_with(message, a);
            break;
        case 2:
            target->perform_with_with(message, a, b);
            break;
        // Three given, or more, all take the three-argument perform.
        default:
            target->perform_with_with_with(message, a, b, c);
            break;
        }
        return;
    }
    // Missing arguments would reach the method as whatever the words hold.
    if (m->argCount > given)
        RAISE(InvalidArgument, "> message %s takes %u arguments, the action gives %u\n",
              messageName(message), m->argCount, given);
    // Filled only after the argument check, so a raise leaves the cache as it was. The generation
    // is stored so that sendCached stops using this method once dispatch changes.
    cache.cls = target->isa;
    cache.method = m;
    cache.generation = currentDispatchGeneration();
    m->performEntry(target, message, a, b, c);
}

// A nonzero textCallDepth means the action is being made or edited from a call by text. Bumping
// the edit count makes sendEpoch move, so copies of the send made before the mark stop being used.
CAction* chosenByTextIfSo(CAction* action) {
    if (textCallDepth) {
        action->bits |= ChosenByTextBit;
        noteActionEdit();
    }
    return action;
}

void sendCheckedForText(id target, Sel message, id a, id b, id c, unsigned given) {
    // Objects outside zones (a script's HashTable) tell no action of their
    // free: one that has gone receives nothing, as a dropped target.
    if (!target || !isLiveObject(target)) return;
    // Gathered so that checkTextSend can inspect each given argument alongside the method found.
    const id args[3] = {a, b, c};
    const Method* m = message ? target->isa->lookup(message) : nullptr;
    std::string refused = checkTextSend(target, m, message, args, given);
    if (!refused.empty())
        RAISE(InvalidArgument, "> action given by text: %s: %s\n", target->name(), refused.c_str());
    // A fresh cache that is thrown away, so a send chosen by text never reuses a method found
    // earlier and is checked on every perform.
    SendCache once;
    sendSlow(target, message, once, a, b, c, given);
}

} // namespace cohort
