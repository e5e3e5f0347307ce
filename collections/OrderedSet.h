// Ordered sets: member-linked lists with set-style messages; a member is
// removed in constant time through its own links.
#pragma once

#include "collections/ListIndex.h"

namespace cohort {

class OrderedSet_c : public List_mlinks {
    COHORT_CLASS(OrderedSet_c, List_mlinks)

    id createEnd() override;

    id add(id anObject);
    using List_any::remove;
    id remove(id anObject) override;

    Class* indexClass() override;
};

class OrderedSetIndex_c : public ListIndex_mlinks {
    COHORT_CLASS(OrderedSetIndex_c, ListIndex_mlinks)
};

} // namespace cohort
