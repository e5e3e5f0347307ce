// Interned message names.
//
// A message name such as "at:createActionTo:message:" is interned once; the
// same text always yields the same identifier, so identifiers compare by
// address and can be stored as data (type code ':').
#pragma once

#include <cstdint>

#include "defobj/SharedSendCache.h"

namespace cohort {

struct MessageName {
    const char* name = nullptr; // the interned text, never freed
    uint32_t index = 0;         // dense number, the key of every dispatch table
    uint32_t argCount = 0;      // the number of colons
    SharedSendCache cache;      // perform:'s class and entry
};

// Forgets every message's cached entry (a dispatch table changed).
void clearMessageCaches();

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
