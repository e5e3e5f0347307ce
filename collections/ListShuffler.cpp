/*
 * Registers the shuffler's messages and implements them: the distribution is set at most once
 * while creating, taken only if it answers getUnsignedWithMin:withMax:, and its liveIdentity is
 * kept so unusableReason can tell it was dropped. Shuffling reaches the collection and the
 * distribution only by message.
 */
#include "collections/ListShuffler.h"

#include "random/random.h"

namespace cohort {

COHORT_DEFINE_CLASS(ListShuffler_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&ListShuffler_c::create_setUniformRandom>("create:setUniformRandom:");
    c.creating();
    c.method<&ListShuffler_c::setUniformRandom>("setUniformRandom:");
    c.method<&ListShuffler_c::createEnd>("createEnd");
    c.using_();
    c.method<&ListShuffler_c::shuffleWholeList>("shuffleWholeList:");
    c.method<&ListShuffler_c::shufflePartialList_Num>("shufflePartialList:Num:");
    c.ivar<&ListShuffler_c::uniformRandom>("uniformRandom");
}

namespace {

bool isUniformUnsigned(id distribution) {
    return distribution && distribution->respondsTo(MSG("getUnsignedWithMin:withMax:"));
}

} // namespace

id ListShuffler_c::create_setUniformRandom(Class* type, id aZone, id distribution) {
    auto* shuffler = static_cast<ListShuffler_c*>(CreateDrop_s::createBegin(type, aZone));
    // Set here, so createEnd does not fall back on the default.
    shuffler->setUniformRandom(distribution);
    return shuffler->createEnd();
}

void ListShuffler_c::setUniformRandom(id distribution) {
    if (uniformRandom)
        RAISE(InvalidArgument, "ListShuffler: You can only set the UniformUnsigned object once\n");
    if (!isUniformUnsigned(distribution))
        RAISE(InvalidArgument, "ListShuffler: need a UniformUnsigned distribution object!\n");
    uniformRandom = distribution;
    uniformIdentity = liveIdentity(distribution);
}

id ListShuffler_c::createEnd() {
    if (!uniformRandom) {
        // Before the random start-up there is no default to fall back on.
        id fallback = defaultUniformUnsignedDist;
        if (!isUniformUnsigned(fallback))
            RAISE(InvalidArgument, "ListShuffler: need a UniformUnsigned distribution object!\n");
        uniformRandom = fallback;
        uniformIdentity = liveIdentity(fallback);
    }
    return CreateDrop_s::createEnd();
}

id ListShuffler_c::shuffleWholeList(id collection) {
    unsigned count =
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(collection->perform(MSG("getCount"))));
    return shufflePartialList_Num(collection, count);
}

id ListShuffler_c::shufflePartialList_Num(id collection, unsigned n) {
    unsigned count =
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(collection->perform(MSG("getCount"))));
    // An empty or one-member collection has nothing to swap; n above the count is cut to it.
    if (count <= 1) return collection;
    if (n > count) n = count;
    Sel draw = MSG("getUnsignedWithMin:withMax:");
    Sel at = MSG("atOffset:");
    Sel atPut = MSG("atOffset:put:");
    // Fisher-Yates over offsets 0 to n-1 only: with count 5 and n 3, offset 2 swaps with a draw
    // from 0 to 2, then offset 1 with one from 0 to 1, and offsets 3 and 4 stay put.
    while (n > 1) {
        --n;
        id k = uniformRandom->perform_with_with(draw, nullptr, reinterpret_cast<id>(uintptr_t{n}));
        id top = collection->perform_with(at, reinterpret_cast<id>(uintptr_t{n}));
        // The swap puts top at k and stores at n what atOffset:put: answers, so it needs that
        // answer to be the member that was at k.
        id old = collection->perform_with_with(atPut, k, top);
        collection->perform_with_with(atPut, reinterpret_cast<id>(uintptr_t{n}), old);
    }
    return collection;
}

} // namespace cohort
