// The indexes begin: makes on action plans: they walk and read a plan like
// any collection's index, but refuse to change it. A plan's members change
// only through the plan's own messages, which keep running walks sound.
#pragma once

#include "collections/MapIndex.h"
#include "collections/OrderedSet.h"

namespace cohort {

class GroupReadIndex_c : public OrderedSetIndex_c {
    COHORT_CLASS(GroupReadIndex_c, OrderedSetIndex_c)

    id put(id anObject) override;
    id remove() override;
    void refuseAdd(id anObject);
};

class ScheduleReadIndex_c : public MapIndex_c {
    COHORT_CLASS(ScheduleReadIndex_c, MapIndex_c)

    id put(id anObject) override;
    id remove() override;
    id refuseReplace(id anObject);
};

} // namespace cohort
