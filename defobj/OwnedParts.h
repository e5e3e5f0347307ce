// Parts an object keeps for itself and drops itself (the rows, frames and
// buttons of a window, a manager's list): scripts and probes cannot drop or
// free them, or the owner would be left holding freed memory.
#pragma once

#include "defobj/Object.h"

namespace cohort {

// Marks `part` as its owner's; the owner calls releasePart before dropping it.
void keepAsPart(const Object* part);
void releasePart(const Object* part);

// Whether `object` is a part kept by its owner.
bool isKeptPart(id object);

// A part kept for one owner among others that hold parts alike (the key
// strings of one map, where a script may have put another map's keys):
// only that owner releases it. releasePartOf answers whether `owner` kept
// `part` (and so may drop it).
void keepAsPartOf(const void* owner, const Object* part);
bool releasePartOf(const void* owner, const Object* part);
// Whether `part` is kept by keepAsPartOf for `owner`.
bool isPartOf(const void* owner, const Object* part);

} // namespace cohort
