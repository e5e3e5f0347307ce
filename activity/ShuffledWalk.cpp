/*
 * Holds the shuffler that walks draw from, and deals a collection's members into a shuffled order
 * for a walk to step through. ShufflerChoice keeps the chosen object under a drop watch, and at
 * each walk's start distribution gives what ShuffleDraws draws from. deal must come before any
 * stepping: it clears the gone set, refills the order and swaps members from the top down. Members
 * reported as leaving go into an open-addressed set, which stepping consults once it holds any.
 */
#include "activity/ShuffledWalk.h"

#include <cstring>

#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/ListShuffler.h"
#include "collections/Map.h"
#include "collections/MapIndex.h"
#include "collections/Set.h"
#include "random/random.h"

namespace cohort {

COHORT_DEFINE_CLASS(ShuffledIndex_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
}

// ---- The chosen shuffler ---------------------------------------------------------------

namespace {

Sel drawMessage() {
    return MSG("getUnsignedWithMin:withMax:");
}

// Whether `object` may stand for a walk's shuffler: a finished ListShuffler,
// or a distribution that draws.
bool canShuffle(id object) {
    // A ListShuffler counts only when it answers shuffleWholeList: and has a uniformRandom; any
    // other object must answer the draw message itself.
    if (auto* s = dynamic_cast<ListShuffler_c*>(object))
        return s->respondsTo(MSG("shuffleWholeList:")) && s->uniformRandom;
    return object->respondsTo(drawMessage());
}

} // namespace

void ShufflerChoice::set(id shuffler, const char* who) {
    // The check comes before release, so a refused shuffler raises and leaves the earlier choice
    // and its watch in place; nil skips the check.
    if (shuffler && !canShuffle(shuffler))
        RAISE(InvalidArgument,
              "> setShuffler: of %s takes a ListShuffler or a distribution answering "
              "getUnsignedWithMin:withMax: (or nil for the default), not %s\n",
              who, shuffler->isa->name);
    release();
    chosen = shuffler;
    watch = watchTarget(shuffler);
}

id ShufflerChoice::get() {
    // Kept once dropped: the next walk reports it rather than fall back on
    // the default stream unseen. (Objects outside zones tell no watch.)
    if ((watch && !watch->target) || (chosen && !watch && !isLiveObject(chosen))) return nullptr;
    return chosen;
}

id ShufflerChoice::distribution(const char* who) {
    // The default is read here, at each walk's start, so a changed default reaches the next walk.
    if (!chosen) return defaultUniformUnsignedDist;
    if ((watch && !watch->target) || (!watch && !isLiveObject(chosen)))
        RAISE(InvalidArgument, "> the shuffler given to %s was dropped\n", who);
    id dist = chosen;
    if (auto* s = dynamic_cast<ListShuffler_c*>(chosen)) dist = s->uniformRandom;
    const char* why = static_cast<const Object*>(chosen)->unusableReason();
    if (!why && dist != chosen) why = static_cast<const Object*>(dist)->unusableReason();
    if (why) RAISE(InvalidArgument, "> the shuffler given to %s %s\n", who, why);
    return dist;
}

void ShufflerChoice::release() {
    unwatchTarget(watch);
    watch = nullptr;
    chosen = nullptr;
}

// direct_ is set only when the class is exactly UniformUnsignedDist; a subclass is always sent the
// draw message.
ShuffleDraws::ShuffleDraws(id distribution)
    : dist_(distribution),
      direct_(distribution && distribution->isa == UniformUnsignedDist::classRecord()
                  ? static_cast<UniformUnsignedDist*>(static_cast<Object*>(distribution))
                  : nullptr) {
    if (!distribution || !distribution->respondsTo(drawMessage()))
        RAISE(InvalidArgument, "ListShuffler: need a UniformUnsigned distribution object!\n");
}

uint32_t ShuffleDraws::byMessage(uint32_t n) {
    // min goes as a null id and n is packed into an id, so the draw spans 0 to n inclusive; the
    // answer comes back packed the same way.
    id k = dist_->perform_with_with(drawMessage(), nullptr, reinterpret_cast<id>(uintptr_t{n}));
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(k));
}

// ---- The shuffled index ----------------------------------------------------------------

void ShuffledIndex_c::fill() {
    id source = collection;
    List_any* list = dynamic_cast<List_any*>(source);
    bool entries = false;
    if (!list) {
        if (auto* m = dynamic_cast<Map_c*>(source)) {
            list = m->entries();
            entries = true;
        } else if (auto* s = dynamic_cast<Set_c*>(source)) {
            list = s->members();
        }
    }
    uint32_t n = list ? list->count
                      : static_cast<uint32_t>(
                            reinterpret_cast<uintptr_t>(source->perform(MSG("getCount"))));
    // grow(n - 1, n) makes room for the last position and fails only once n - 1 reaches 2^30 /
    // sizeof(id), which is 134217728 with 8-byte ids.
    if (n > order.capacity && !order.grow(n - 1, n, getZone()))
        RAISE(InvalidAllocSize, "> a walk in random order over %u members is too long\n", n);
    count = n;
    id* slot = order.steps;
    if (list) {
        ListTrail::Pass pass = trail.begin(n, getZone());
        MemberLinks* links = list->firstLink;
        // Plain list records hold their member directly; other lists need memberOf, and a map's
        // entries then give their member rather than the entry.
        if (!entries && !list->memberLinked()) {
            // The common case: a list's own records, each holding its member.
            for (uint32_t i = 0; i < n; ++i, links = links->next) {
                pass.reached(i, links);
                slot[i] = reinterpret_cast<LinkedRecord*>(links)->member;
            }
        } else {
            for (uint32_t i = 0; i < n; ++i, links = links->next) {
                pass.reached(i, links);
                id record = list->memberOf(links);
                slot[i] = entries ? MapIndex_c::entryOf(record)->member : record;
            }
        }
        trail.end(pass, n);
        return;
    }
    // Any other collection, in the order its own index gives.
    id walk = source->perform_with(MSG("begin:"), scratchZone);
    for (uint32_t i = 0; i < n; ++i)
        slot[i] = walk->perform(MSG("next"));
    walk->perform(MSG("drop"));
}

void ShuffledIndex_c::deal(ShuffleDraws& draws) {
    if (goneCount) {
        // isGone stops at the first null slot, so the whole table is zeroed, but only when
        // something was entered.
        std::memset(static_cast<void*>(gone.steps), 0, gone.size());
        goneCount = 0;
    }
    fill();
    position = 0;
    id* slot = order.steps;
    // As ListShuffler shuffles: the top member changes places with a drawn one.
    auto shuffle = [&](auto draw) {
        // For count 4, n takes 3, 2 and 1: a draw from 0 to 3 fills the last slot, then a draw
        // from 0 to 2 fills the one before; count 0 or 1 draws nothing.
        for (uint32_t n = count; n > 1;) {
            --n;
            uint32_t k = draw(n);
            id top = slot[n];
            slot[n] = slot[k];
            slot[k] = top;
        }
    };
    if (UniformUnsignedDist* direct = draws.direct())
        shuffle([direct](uint32_t n) { return direct->getUnsignedUpTo(n); });
    else
        shuffle([&draws](uint32_t n) { return draws.upTo(n); });
}

namespace {
uint32_t slotOf(id member, uint32_t mask) {
    // Keeps the top 32 bits of the 64-bit product, masked; mask must be a power of two less one.
    uint64_t h = reinterpret_cast<uintptr_t>(member) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32) & mask;
}
} // namespace

bool ShuffledIndex_c::isGone(id member) const {
    // Callers test goneCount first, because before any entry the table has no slots. Probing ends
    // because memberLeaving keeps the table at most half full.
    uint32_t mask = gone.capacity - 1;
    for (uint32_t i = slotOf(member, mask);; i = (i + 1) & mask) {
        if (gone.steps[i] == member) return true;
        if (!gone.steps[i]) return false;
    }
}

void ShuffledIndex_c::memberLeaving(id member) {
    // Only a member still to come matters; one met twice is gone for good.
    if (!member || position >= count || (goneCount && isGone(member))) return;
    // With 64 slots and 32 entries, 2 × 33 = 66 > 64, so the 33rd member doubles the table.
    if (2 * (goneCount + 1) > gone.capacity) {
        // Twice the room, the members entered again.
        StepBlock<id> was = gone;
        // The table is emptied first so grow makes a fresh zeroed block rather than copying slots
        // placed by the old mask.
        gone.forget();
        uint32_t wanted = was.capacity ? 2 * was.capacity : 16;
        // The first request is 16, but StepBlock grows to at least 64, so the first table has 64
        // slots; later ones double and stay powers of two.
        if (!gone.grow(wanted - 1, wanted, getZone()))
            RAISE(InvalidAllocSize, "> too many members left a walk in random order\n");
        for (uint32_t i = 0; i < was.capacity; ++i)
            if (id m = was.steps[i]) {
                uint32_t mask = gone.capacity - 1, j = slotOf(m, mask);
                while (gone.steps[j])
                    j = (j + 1) & mask;
                gone.steps[j] = m;
            }
        was.release(getZone());
    }
    uint32_t mask = gone.capacity - 1, i = slotOf(member, mask);
    while (gone.steps[i])
        i = (i + 1) & mask;
    gone.steps[i] = member;
    ++goneCount;
}

id ShuffledIndex_c::prev() {
    // Back over members not gone, as next goes forward.
    if (position > count) position = count + 1;
    while (position > 1) {
        --position;
        id member = order.steps[position - 1];
        if (!(goneCount && isGone(member))) return member;
    }
    position = 0;
    return nullptr;
}

id ShuffledIndex_c::get() {
    if (position == 0 || position > count) return nullptr;
    id member = order.steps[position - 1];
    return goneCount && isGone(member) ? nullptr : member;
}

id ShuffledIndex_c::getLoc() {
    if (position == 0) return Start;
    if (position > count) return End;
    id member = order.steps[position - 1];
    return goneCount && isGone(member) ? Removed : Member;
}

void ShuffledIndex_c::setLoc(id locSymbol) {
    if (locSymbol == Start)
        position = 0;
    else if (locSymbol == End)
        position = count + 1;
    else
        RAISE(InvalidLocSymbol, nullptr);
}

int ShuffledIndex_c::getOffset() {
    if (position == 0 || position > count) RAISE(OffsetOutOfRange, nullptr);
    return static_cast<int>(position - 1);
}

void ShuffledIndex_c::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    if (order.steps) mapBlock(record, order.steps, order.size());
    if (gone.steps) mapBlock(record, gone.steps, gone.size());
    if (trail.block()) mapBlock(record, trail.block(), trail.blockSize());
    // The zone takes the blocks back through the record, so here they are only forgotten. The
    // counts reset so the index reads as empty until the next deal.
    order.forget();
    gone.forget();
    trail.forget();
    count = goneCount = position = 0;
}

} // namespace cohort
