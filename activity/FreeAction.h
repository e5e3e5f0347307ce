// Actions taken out of their plans (remove:, removeFirst, removeKey:, ...)
// belong to whoever took them, who drops them or puts them into a plan
// again. One still free when its zone goes is dropped with it: left over,
// it would stay named and usable by text while its zone is freed.
#pragma once

namespace cohort {

class CAction;

// `action` has just left its plan: its zone drops it if nobody does first.
void watchFreeAction(CAction* action);
// `action` goes into a plan again (or is dropped by its taker).
void unwatchFreeAction(CAction* action);

} // namespace cohort
