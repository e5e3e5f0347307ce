// Interned message names.
//
// A message name such as "at:createActionTo:message:" is interned once; the
// same text always yields the same identifier, so identifiers compare by
// address and can be stored as data (type code ':').
#pragma once

#include <cstdint>

namespace cohort {

class Class;
struct Method;

struct MessageName {
    const char* name;  // the interned text, never freed
    uint32_t index;    // dense number, the key of every dispatch table
    uint32_t argCount; // the number of colons

    // The class this message was last sent to and the method found there: a
    // one-entry cache that makes a repeated send a compare and a call. Any
    // change to a dispatch table clears every such cache.
    mutable const Class* cachedClass = nullptr;
    mutable const Method* cachedMethod = nullptr;
};

// Forgets every message's cached method (a dispatch table changed).
void clearMessageCaches();

// Counts the calls of clearMessageCaches: call sites that keep a cache of
// their own (actions, for-each walks) compare it to learn their entry is stale.
extern uint32_t messageCacheGeneration;

using Sel = const MessageName*;

// The identifier of `name`, interning it on first use.
Sel internMessage(const char* name);

// The identifier of `name` when some code has interned it, else null.
Sel findMessage(const char* name);

// The name of a message identifier ("(null)" for null).
const char* messageName(Sel sel);

// How many message names exist so far.
uint32_t messageCount();

} // namespace cohort

// MSG("setSizeX:Y:") interns once per call site and is then a plain load.
#define MSG(text)                                                                                    \
    ([]() -> ::cohort::Sel {                                                                       \
        static const ::cohort::Sel cached = ::cohort::internMessage(text);                         \
        return cached;                                                                             \
    }())
