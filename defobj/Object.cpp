/*
 * Root behaviour shared by every object: it registers the root messages with the class builder and
 * sends messages by name through the current class's dispatch table. A message the class does not
 * answer goes to forward and then to doesNotRecognize. error reports a failure by throwing to a
 * running text call, or else by printing and aborting. The general-heap life cycle is alloc, then
 * free, and a process-wide set records each object between the two so that isHeapObject can
 * answer.
 */
#include "defobj/Object.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "defobj/ClassBuilder.h"
#include "defobj/TextCall.h"
#include "defobj/Zone.h"

namespace cohort {

COHORT_DEFINE_CLASS(Object) {
    c.setting(); // every phase
    c.method<&Object::class_>("class");
    c.method<&Object::superClass>("superClass");
    c.method<&Object::name>("name");
    c.method<&Object::isClass>("isClass");
    c.method<&Object::isKindOf>("isKindOf:");
    c.method<&Object::isKindOfClassNamed>("isKindOfClassNamed:");
    c.method<&Object::methodFor>("methodFor:");
    c.method<&Object::doesNotRecognize>("doesNotRecognize:");
    c.method<&Object::subclassResponsibility>("subclassResponsibility:");
    c.method<&Object::notImplemented>("notImplemented:");
    c.method<&Object::hash>("hash");
    c.method<&Object::isEqual>("isEqual:");
    c.method<&Object::respondsTo>("respondsTo:");
    // Words sent on unchecked: text sends the message itself instead.
    c.method<&Object::perform>("perform:").internal();
    c.method<&Object::perform_with>("perform:with:").internal();
    c.method<&Object::perform_with_with>("perform:with:with:").internal();
    c.method<&Object::perform_with_with_with>("perform:with:with:with:").internal();
    c.method<&Object::init>("init");
    c.method<&Object::free>("free");
    c.method<&Object::copy>("copy");
    c.method<&Object::shallowCopy>("shallowCopy");
    c.method<&Object::deepen>("deepen");
    c.method<&Object::deepCopy>("deepCopy");
    c.classMethod<&Object::alloc>("alloc").internal();
}

// A null message answers false without a lookup; otherwise the answer comes from the current
// class, so it can change when isa moves to another phase.
bool Object::respondsTo(Sel message) const { return message && isa->lookup(message); }

const Method* Object::methodFor(Sel message) const {
    return message ? isa->lookup(message) : nullptr;
}

// Reached when the selector's shared cache holds another class: the slot's perform entry is
// recorded in the cache with this class so that the next send can hit, then it is called; a null
// message or an empty slot falls through to forward.
id Object::sendMissed(Sel message, id a, id b, id c, unsigned given) {
    if (message) [[likely]] {
        if (PerformEntry entry = isa->dtable.slot(message).perform) [[likely]] {
            message->cache.missed(isa, entry);
            return entry(this, message, a, b, c);
        }
    }
    return sendUnrecognized(message, a, b, c, given);
}

// Only the first `given` words are wrapped, each as an object-typed '@' value, so that forward
// sees the same kind of frame performv passes; a result that is not object-typed answers null.
id Object::sendUnrecognized(Sel message, id a, id b, id c, unsigned given) {
    TypedValue words[3];
    id values[3] = {a, b, c};
    for (unsigned i = 0; i < given; ++i) {
        words[i].type = '@';
        words[i].v.o = values[i];
    }
    TypedValue r = forward(message, ArgFrame{words, given});
    return r.type == '@' ? r.v.o : nullptr;
}

TypedValue Object::performv(Sel message, ArgFrame frame) {
    TypedValue result;
    const Method* m = message ? isa->lookup(message) : nullptr;
    if (!m) return forward(message, frame);
    if (frame.count < m->argCount) {
        // Missing arguments are zero, never read from beyond the frame.
        TypedValue padded[16];
        // error never returns, so a method of more than 16 arguments stops here before the copy or
        // the call could go past padded.
        if (m->argCount > 16) {
            error("performv: %s takes %u arguments", messageName(message), m->argCount);
        }
        // Only the given arguments are copied; for example, 1 given to a method of 3 fills
        // padded[0], and padded[1] and padded[2] stay as declared.
        for (unsigned i = 0; i < frame.count; ++i) padded[i] = frame.args[i];
        m->invokeEntry(this, padded, &result);
        return result;
    }
    m->invokeEntry(this, frame.args, &result);
    return result;
}

// The frame is ignored; the empty TypedValue is answered only if an override of doesNotRecognize
// returns.
TypedValue Object::forward(Sel message, ArgFrame) {
    doesNotRecognize(message);
    return TypedValue{};
}

void Object::doesNotRecognize(Sel message) {
    error("%s does not recognize %s", reportName(), messageName(message));
}

// For a class record (isa is a metaclass) the record itself is the class, so superClass and name
// of a class describe that class and not its metaclass.
Class* Object::class_() { return isClass() ? static_cast<Class*>(this) : isa; }

Class* Object::superClass() { return class_()->superclass; }

const char* Object::name() { return class_()->name; }

bool Object::isClass() const { return isa && isa->isMeta(); }

bool Object::isKindOf(Class* aClass) { return isa && isa->isSubclassOf(aClass); }

// A null name answers false. At each class up the chain, a phase class is also matched by its
// defining class's name, so an object in its creating phase still answers to the name of the class
// it was declared as.
bool Object::isKindOfClassNamed(const char* aName) {
    if (!aName) return false;
    for (Class* c = isa; c; c = c->superclass) {
        const Class* whole = (c->info & ClassIsPhase) && c->definingClass ? c->definingClass : c;
        if (std::strcmp(c->name, aName) == 0 || std::strcmp(whole->name, aName) == 0) return true;
    }
    return false;
}

void Object::subclassResponsibility(Sel message) {
    error("subclass should override %s", messageName(message));
}

void Object::notImplemented(Sel message) {
    error("method %s not implemented", messageName(message));
}

// Text longer than the 1024-byte buffer is cut. Inside a text call the report is thrown to the
// caller; otherwise stdout is flushed first so that earlier output appears before the report on
// stderr, and the process aborts.
void Object::error(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (textCallDepth) {
        std::string report = std::string("error: ") + reportName() +
                             (isClass() ? " (class)\n" : " (instance)\n") + text + "\n";
        throwTextCallError(std::move(report));
    }
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s (%s)\n%s\n", reportName(), isClass() ? "class" : "instance",
                 text);
    std::fflush(stderr);
    std::abort();
}

const char* Object::textRefusal(Sel) const { return nullptr; }

// At the root, only the creating-phase flag of the current class makes an object unusable;
// subclasses add their own reasons.
const char* Object::unusableReason() const {
    if (isa && (isa->info & ClassIsCreatingPhase))
        return "is still being created (send createEnd first)";
    return nullptr;
}

const char* Object::reportName() const { return isa ? isa->name : "(no class)"; }

namespace {
// Allocated once and never deleted, so it stays valid for lookups made during static destruction.
std::unordered_set<const void*>& heapObjects() {
    static auto* objects = new std::unordered_set<const void*>; // lives for the whole run
    return *objects;
}
} // namespace

// True only for objects made by Object::alloc and not yet freed.
bool isHeapObject(const void* p) { return heapObjects().count(p) != 0; }

namespace {
void (*heapObjectFreeHook)(id) = nullptr;
} // namespace

// One hook at a time: each call replaces the previous hook, and null turns it off.
void setHeapObjectFreeHook(void (*hook)(id object)) { heapObjectFreeHook = hook; }

// The memory is zeroed and the C++ constructor runs in place when the class has one; isa is set
// after that, because Object's member initializer sets it to null.
id Object::alloc(Class* aClass) {
    void* memory = xcalloc(1, static_cast<size_t>(aClass->instanceSize));
    if (aClass->construct) aClass->construct(memory);
    auto* object = static_cast<Object*>(memory);
    object->isa = aClass;
    heapObjects().insert(object);
    return object;
}

// The hook runs first, while the object is still registered and intact; it is then unregistered,
// destroyed and released, and null is answered so that callers can write x = x->free().
id Object::free() {
    if (heapObjectFreeHook) heapObjectFreeHook(this);
    heapObjects().erase(this);
    this->~Object();
    xfree(this);
    return nullptr;
}

void Object::drop() {
    free();
}

// On Object, copy and deepCopy both end in shallowCopy's error unless a subclass overrides
// shallowCopy.
id Object::copy() { return shallowCopy(); }

id Object::shallowCopy() {
    error("shallowCopy: objects outside zones cannot be copied");
}

id Object::deepen() { return this; }

id Object::deepCopy() { return copy(); }

} // namespace cohort
