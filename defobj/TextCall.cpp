#include "defobj/TextCall.h"

#include <cstdio>

#include "defobj/Class.h"
#include "defobj/IdentityTable.h"
#include "defobj/Object_s.h"
#include "defobj/OwnedParts.h"
#include "defobj/PermanentObjects.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

unsigned textCallDepth = 0;

void throwTextCallError(std::string report) {
    throw TextCallError{std::move(report)};
}

void checkCountFromText(uint64_t count, uint64_t limit, const char* what) {
    if (textCallDepth && count > limit)
        RAISE(InvalidArgument, "> %llu %s asked for from text: at most %llu at a time\n",
              static_cast<unsigned long long>(count), what, static_cast<unsigned long long>(limit));
}

namespace {
constexpr const char* populationRefusal =
    " is the population list of its zone: only the zone uses it";

// Objects of one-phase classes that text began (createBegin:) and has not
// finished, by address, with the identity they had then: a class that keeps
// one class for both phases cannot tell, and its createEnd sent again would
// make its tables, windows or links again over the live ones. Entries of
// objects dropped unfinished are stale (the identity no longer matches) and
// are replaced when their address is reused.
IdentityTable& begunFromText() {
    static auto* begun = new IdentityTable(1024); // lives for the run
    return *begun;
}

Sel createEndMessage() {
    static Sel m = MSG("createEnd");
    return m;
}
Sel createBeginMessage() {
    static Sel m = MSG("createBegin:");
    return m;
}

// Split classes say it by their phase, customizing objects by their class.
bool tellsItsPhase(id object) {
    return object->isa->info & (ClassIsCreatingPhase | ClassIsCustomizing);
}

bool isBegunFromText(id object) { return begunFromText().holds(object); }
} // namespace

void noteTextCallDone(id receiver, const Method* method, const TypedValue& result) {
    if (method->name == createEndMessage()) {
        if (receiver) begunFromText().forget(receiver);
        return;
    }
    if (method->name != createBeginMessage() || result.type != '@' || !result.v.o) return;
    id made = result.v.o;
    if (made->isClass() || tellsItsPhase(made)) return;
    begunFromText().note(made, liveIdentity(made));
}

std::string checkTextCall(id receiver, const Method* method, const TypedValue* args) {
    const char* message = messageName(method->name);
    if (method->internal)
        return std::string(message) + " is internal: scripts and probes cannot send it";
    if (isDropMessage(method->name) && isPermanent(receiver))
        return std::string(message) + ": " + receiver->name() +
               " is kept for the whole run and cannot be dropped or freed";
    // Its creator record drops it (customizeEnd, or its zone's drop).
    if (isDropMessage(method->name) && receiver && !receiver->isClass() &&
        (receiver->isa->info & ClassIsCustomizing))
        return std::string(message) + ": " + receiver->name() +
               " is being customized: its creator drops it (send customizeEnd, or drop its zone)";
    if (isDropMessage(method->name) && isKeptPart(receiver))
        return std::string(message) + ": " + receiver->name() +
               " belongs to the object that made it, which drops it";
    // Its links live in front of every object of the zone: a change from
    // text would corrupt the zone, or drop the objects with it.
    if (receiver && isZonePopulation(receiver))
        return std::string(message) + ": " + receiver->name() + populationRefusal;
    if (receiver && !receiver->isClass())
        if (const char* reason = receiver->textRefusal(method->name))
            return std::string(message) + ": " + receiver->isa->name + " " + reason;
    // An object still being created, or whose file or collection is gone,
    // has none of its using-phase state.
    if (receiver && !receiver->isClass() &&
        (method->phase == Phase::Using || method->phase == Phase::UsingOnly))
        if (const char* reason = receiver->unusableReason())
            return std::string(message) + ": " + receiver->isa->name + " " + reason;
    if (receiver && method->name == createEndMessage() && !receiver->isClass()) {
        // customizeEnd finishes it and hands its creator the prototype;
        // finished by createEnd alone, its creator kept a prototype scripts
        // could drop.
        if (receiver->isa->info & ClassIsCustomizing)
            return std::string(message) + ": " + receiver->name() +
                   " is being customized: send customizeEnd to finish it";
        // Made again over its live tables, windows and links otherwise.
        if (!tellsItsPhase(receiver) && !isBegunFromText(receiver))
            return std::string(message) + ": " + receiver->isa->name +
                   " is created already: createEnd finishes only an object begun with "
                   "createBegin:";
    }
    for (size_t i = 0; i < method->argChecks.size() && args; ++i) {
        const ArgCheck& check = method->argChecks[i];
        char code = args[i].type;
        if (code != '@' && code != '#') continue;
        id object = code == '#' ? args[i].v.c : args[i].v.o;
        std::string argument = std::string(message) + ": argument " + std::to_string(i + 1);
        if (!object) {
            if (check.nilOk) continue;
            return argument + " may not be nil";
        }
        if (isZonePopulation(object))
            return argument + " (" + object->name() + ")" + populationRefusal;
        // Objects made there would belong to no owner that drops them.
        if (isComponentZone(object))
            return argument + " is " + object->name() +
                   ", a zone's store for its own parts: give the zone itself";
        if (check.accepts && !check.accepts(object))
            return argument + " must be " + check.expected() + ", not " + object->name();
        // The method will use it as a finished object.
        if (!object->isClass())
            if (const char* reason = object->unusableReason())
                return argument + " (" + object->isa->name + ") " + reason;
        if (!object->isClass())
            if (const char* reason = object->textRefusal(nullptr))
                return argument + " (" + object->isa->name + ") " + reason;
    }
    return {};
}

std::string checkTextSend(id receiver, const Method* method, Sel message, const id* args,
                          unsigned given) {
    if (!method) return {};
    std::string name = messageName(message);
    // Words given beyond the method's arguments are never read.
    if (method->argCount > given)
        return name + " takes " + std::to_string(method->argCount) + " arguments, not " +
               std::to_string(given);
    TypedValue typed[3];
    for (unsigned i = 0; i < method->argCount && i < 3; ++i) {
        // Given earlier: a send since may have dropped it.
        if (args[i] && !isLiveObject(args[i]))
            return name + ": argument " + std::to_string(i + 1) + " was dropped";
        const std::string& type = method->argTypes[i];
        bool takesClass = type == "#" && (!args[i] || isClassRecord(args[i]));
        if (type != "@" && !takesClass)
            return name + ": argument " + std::to_string(i + 1) + " is not an object";
        typed[i] = TypedValue::of(type[0]);
        typed[i].v.o = args[i];
    }
    return checkTextCall(receiver, method, typed);
}

} // namespace cohort
