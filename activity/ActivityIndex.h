// What a run loop asks of the index over its plan: group indexes, schedule
// indexes and for-each indexes all answer it, whatever collection index
// they are built on.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class CAction;
class Activity_c;

class ActivityIndex {
  public:
    // The next action to perform, or null; may store Completed or Holding
    // through `status`.
    virtual CAction* nextAction(Symbol_c** status) = 0;
    // The action the index stands on (handed out, not yet done), or null.
    virtual CAction* currentAction() = 0;
    // Whether the action the index stood on was taken out of the plan (the
    // walk goes on with the one after it).
    virtual bool passedRemoved() { return false; }
    // Moves past the last action (the plan is over).
    virtual void moveToEnd() = 0;
    // The plan (or collection) being walked.
    virtual id plan() = 0;
    // The activity the index drives.
    virtual void setActivity(Activity_c* activity) = 0;

  protected:
    ~ActivityIndex() = default;
};

} // namespace cohort
