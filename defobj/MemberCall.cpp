/*
 * Registers MemberCall_c, ties each call's life to its zone as an owned part, and lets any object
 * run a member call on itself.
 */
#include "defobj/MemberCall.h"

#include "defobj/ClassBuilder.h"
#include "defobj/OwnedParts.h"
#include "defobj/Symbol.h"

namespace cohort {

COHORT_DEFINE_CLASS(MemberCall_c) {}

id MemberCall_c::createEnd() {
    CreateDrop::createEnd();
    keepAsPart(this);
    return this;
}

MemberCall_c::~MemberCall_c() {
    releasePart(this);
}

Sel callWithMessage() {
    // Looked up once, on the first call.
    static Sel m = MSG("_callWith:");
    return m;
}

void refuseMemberOfClass(id member, const char* expected) {
    RAISE(InvalidArgument, "> a walk's function takes %s, not the member %s\n", expected,
          member->isa->name);
}

void Object_s::callWith(id call) {
    // Only an exact MemberCall_c with a non-empty function is taken; anything else, nil included,
    // raises InvalidArgument.
    auto* memberCall = call && call->isa == MemberCall_c::classRecord()
                           ? static_cast<MemberCall_c*>(call)
                           : nullptr;
    if (!memberCall || !memberCall->call)
        RAISE(InvalidArgument, "> _callWith: takes a member call with its function, not %s\n",
              call ? call->isa->name : "nil");
    memberCall->call(this);
}

} // namespace cohort
