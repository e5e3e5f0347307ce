// Indexes on lists.
//
// The location is kept in two fields: `position` > 0 at a member (its
// offset is position - 1, or unknown when position is Unrecorded), 0 at
// Start or End (then `link` holds that symbol), < 0 at Removed (then `link`
// is the removed member's predecessor, or Start when it was the first, and
// the magnitude is the position the removed member had).
#pragma once

#include "collections/Index_any.h"
#include "collections/List.h"

namespace cohort {

class ListIndex_any : public Index_any {
    COHORT_CLASS(ListIndex_any, Index_any)

    // An index made on a member does not know the member's offset.
    static constexpr int32_t Unrecorded = 0x3fffffff;

    MemberLinks* link = nullptr;
    int32_t position = 0;
    uint32_t unlinksSeen = 0; // the list's unlinkCount when the index last moved

    id next() override;
    id prev() override;
    id get() override;
    id put(id anObject) override;
    id replace(id anObject) { return put(anObject); }
    id remove() override;
    id getLoc() override;
    void setLoc(id locSymbol) override;
    int getOffset() override;
    id setOffset(int offset) override;
    void addAfter(id anObject);
    void addBefore(id anObject);

    List_any* list() const { return static_cast<List_any*>(collection); }
    bool atMember() const { return position > 0; }
    // Standing on a record (at or after a member) that its list may have
    // unlinked and freed since: text may not use it.
    const char* unusableReason() const override;
    void sawUnlinks() { unlinksSeen = list()->unlinkCount; }
    // next's common step, inline, for walks that take it per member: from
    // a member with a known offset to the one after it. False, having moved
    // nothing, where next has more to decide (Start, End, a removal, the
    // last member). The caller says where the index stands (`at`, `offset`:
    // its link and position), and they move on with it: a walk that keeps
    // them in registers starts each step without waiting on its last store.
    bool stepToNextMember(MemberLinks*& at, int32_t& offset, id& member) {
        List_any* l = list();
        if (offset <= 0 || offset == Unrecorded || at->next == l->firstLink) return false;
        at = at->next;
        link = at;
        position = ++offset;
        unlinksSeen = l->unlinkCount;
        member = l->memberOf(at);
        return true;
    }
    // Gives an unrecorded position its value by counting back to the start.
    void recordPosition();
    // Starts the index on `aList` at Start.
    void startOn(List_any* aList);
};

class ListIndex_linked : public ListIndex_any {
    COHORT_CLASS(ListIndex_linked, ListIndex_any)
};

class ListIndex_mlinks : public ListIndex_any {
    COHORT_CLASS(ListIndex_mlinks, ListIndex_any)
};

// A list index whose list is about to unlink `leaving`: standing on it, or
// left just behind it by an earlier removal, the index steps back to where
// remove would have left it, so its next move stays inside the list.
void stepIndexBack(ListIndex_any* index, MemberLinks* leaving);

// A location symbol held in an index's link field.
inline MemberLinks* locLink(id symbol) {
    return reinterpret_cast<MemberLinks*>(symbol);
}

} // namespace cohort
