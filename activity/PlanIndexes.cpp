/*
 * Implements the indexes that walk action groups and schedules but refuse every change. Each
 * registered or overridden change message funnels into one helper that raises InvalidOperation, so
 * members change only through the plan's own messages.
 */
#include "activity/PlanIndexes.h"

namespace cohort {

COHORT_DEFINE_CLASS(GroupReadIndex_c) {
    c.method<&GroupReadIndex_c::refuseAdd>("addAfter:");
    c.method<&GroupReadIndex_c::refuseAdd>("addBefore:");
    c.method<&GroupReadIndex_c::put>("replace:");
}
COHORT_DEFINE_CLASS(ScheduleReadIndex_c) {
    c.method<&ScheduleReadIndex_c::refuseReplace>("replace:");
    c.method<&ScheduleReadIndex_c::refuseReplace>("setKey:");
}

namespace {
// Declared never to return. The unreachable marker after RAISE lets put, remove and refuseReplace,
// which return id, end without a return statement.
[[noreturn]] void refuse(const char* what) {
    RAISE(InvalidOperation, "> an index on an action plan cannot %s; use the plan's own messages\n",
          what);
    __builtin_unreachable();
}
} // namespace

id GroupReadIndex_c::put(id) {
    refuse("replace its actions");
}
id GroupReadIndex_c::remove() {
    refuse("remove its actions");
}
void GroupReadIndex_c::refuseAdd(id) {
    refuse("add actions");
}

id ScheduleReadIndex_c::put(id) {
    refuse("replace its actions");
}
id ScheduleReadIndex_c::remove() {
    refuse("remove its actions");
}
id ScheduleReadIndex_c::refuseReplace(id) {
    refuse("change its entries");
}

} // namespace cohort
