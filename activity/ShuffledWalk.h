// Walks in random order that allocate nothing once running.
//
// A permuted index makes one item object per member and shuffles them with
// message sends at every perform. A shuffled index instead keeps one block
// of member pointers from perform to perform, grown as the collection
// grows: each perform fills it in the collection's order and shuffles it in
// place (Fisher-Yates from the top, one draw per member for n - 1 down to 1),
// which draws the same numbers in the same sequence, and so gives the same
// order, as a freshly made permutation. Members that leave the collection
// while the walk runs are told to the walk (the walk guard, or the group)
// and entered in a small set of gone members, which the walk checks only
// once there is one.
//
// The draws come from the distribution of the plan's chosen shuffler (a
// ListShuffler, or a distribution answering getUnsignedWithMin:withMax:),
// or from defaultUniformUnsignedDist as read at each perform.
#pragma once

#include "activity/ActivityIndex.h"
#include "activity/ListTrail.h"
#include "activity/StepBlock.h"
#include "activity/TargetWatch.h"
#include "collections/Index_any.h"
#include "random/Distributions.h"

namespace cohort {

class List_any;

// The shuffler a for-each action or an action group was given.
struct ShufflerChoice {
    id chosen = nullptr;
    TargetWatch* watch = nullptr;

    // nil restores the default; anything but a finished ListShuffler or an
    // object answering getUnsignedWithMin:withMax: is refused. `who` names
    // the receiver in the error.
    void set(id shuffler, const char* who);
    // The chosen shuffler, nil once dropped (or never chosen).
    id get();
    // The distribution a walk starting now draws from; raises when the
    // chosen shuffler, or its distribution, has been dropped.
    id distribution(const char* who);
    void release();
};

// Draws for one shuffle: the toolkit's unsigned distribution is called
// directly, anything else by message.
class ShuffleDraws {
  public:
    explicit ShuffleDraws(id distribution);
    // k in [0, n].
    uint32_t upTo(uint32_t n) {
        if (direct_) [[likely]]
            return direct_->getUnsignedUpTo(n);
        return byMessage(n);
    }
    id distribution() const { return dist_; }
    UniformUnsignedDist* direct() const { return direct_; }

  private:
    id dist_;
    UniformUnsignedDist* direct_;
    uint32_t byMessage(uint32_t n);
};

class ShuffledIndex_c : public Index_any {
    COHORT_CLASS(ShuffledIndex_c, Index_any)

    // Fills the order with the collection's members and shuffles it with
    // `draws`; the index then stands at Start.
    void deal(ShuffleDraws& draws);
    // The collection (any that begin: walks; a list is read directly).
    void setSource(id aCollection) { setTraversed(aCollection); }

    // `member` is leaving the collection: the walk will not reach it.
    void memberLeaving(id member);
    // Whether a walk in this order goes on past its last member.
    bool exhausted() const { return position >= count; }

    // The next member not gone, or nil at End; inline for the walks' loops.
    id nextMember() {
        while (position < count) {
            id member = order.steps[position++];
            if (position + Ahead < count) __builtin_prefetch(order.steps[position + Ahead]);
            if (goneCount && isGone(member)) [[unlikely]]
                continue;
            return member;
        }
        position = count + 1;
        return nullptr;
    }

    // Made only by the walks (text can name the class, not fill one).
    const char* unusableReason() const override {
        if (!collection) return "walks no collection (only walks in random order make one)";
        return Superclass::unusableReason();
    }
    id next() override { return nextMember(); }
    id prev() override;
    id get() override;
    id getLoc() override;
    void setLoc(id locSymbol) override;
    int getOffset() override;
    bool memberUnlinked(id member) override {
        memberLeaving(member);
        return true;
    }
    void mapAllocations(MapAllocations* record) override;

    // How far ahead members are asked for: a shuffled order jumps anywhere.
    static constexpr uint32_t Ahead = 8;

  protected:
    StepBlock<id> order; // the members in this walk's order
    uint32_t count = 0;  // members dealt
    // 0 at Start; p means order[p - 1] was handed out; count + 1 at End.
    uint32_t position = 0;
    // Members gone since the deal: open addressing, a power of two slots.
    StepBlock<id> gone;
    uint32_t goneCount = 0;
    // The list's links as the last fill met them.
    ListTrail trail;

    bool isGone(id member) const;
    void fill();
};

} // namespace cohort
