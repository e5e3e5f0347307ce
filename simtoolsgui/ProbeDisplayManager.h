// ProbeDisplayManager: keeps every open probe display, refreshes them all
// on update (the observer does so once per display step) and drops the
// ones the user closed.
//
// Displays closed from inside one of their own callbacks (a method button
// whose method drops the probed object, a window closed during a
// callback's "update") are only marked: they are dropped when the
// outermost callback has returned, never under a row that is still running.
#pragma once

#include "objectbase/CohortObject.h"

namespace cohort {

class CommonProbeDisplay;

class ProbeDisplayManager : public CohortObject {
    COHORT_CLASS(ProbeDisplayManager, CohortObject)

    int count = 0; // open displays
    bool dropImmediatelyFlag = true;
    // Not reflected: the open displays in order of opening, in the zone.
    CommonProbeDisplay** displays = nullptr;
    RefRecord** refs = nullptr; // per display: our notice of its drop
    int capacity = 0;

    id createEnd() override;

    // Displays of `anObject`: of its probe map (a default map registered for
    // its class when the library has none), of a DefaultProbeMap, or
    // complete. The archived forms keep their window geometry under
    // "ProbeDisplay-" and the variable name.
    id createProbeDisplayFor(id anObject);
    id createDefaultProbeDisplayFor(id anObject);
    id createCompleteProbeDisplayFor(id anObject);
    id createArchivedProbeDisplayFor_variableName(id anObject, const char* name);
    id createArchivedDefaultProbeDisplayFor_variableName(id anObject, const char* name);
    id createArchivedCompleteProbeDisplayFor_variableName(id anObject, const char* name);

    void addProbeDisplay(CommonProbeDisplay* aDisplay);
    void removeProbeDisplay(CommonProbeDisplay* aDisplay);
    int getCount() const { return count; }
    bool contains(CommonProbeDisplay* aDisplay) const;

    // Refreshes every open display, then drops the first one marked for drop.
    void update();
    void dropProbeDisplaysFor(id anObject);

    void setDropImmediatelyFlag(bool flag);
    bool getDropImmediatelyFlag() const { return dropImmediatelyFlag; }

    // Whether a display closed now may be dropped at once.
    bool mayDropNow() const;
    // Drops every display marked for drop (callbacks over, dropping at once).
    void dropMarked();

    void drop() override;
    id copy() override;
    id shallowCopy() override;
    id deepCopy() override;

  private:
    id display(id anObject, ProbeMap* aMap, bool complete, const char* recordName);
    ProbeMap* mapFor(id anObject);
    id defaultDisplay(id anObject, const char* recordName);
    void removeAt(int i);
    static void displayDropped(id display, id, void* manager);
};

// The manager GUI start-up makes (registered as "probeDisplayManager").
extern ProbeDisplayManager* probeDisplayManager;
void probeDisplayManagerInit();

// Marks a Tk callback into a probe display, for as long as it runs.
class ProbeDisplayCallback {
  public:
    ProbeDisplayCallback();
    ~ProbeDisplayCallback();
    ProbeDisplayCallback(const ProbeDisplayCallback&) = delete;
    ProbeDisplayCallback& operator=(const ProbeDisplayCallback&) = delete;
    static bool running();
};

// Through probeDisplayManager (nil when the GUI is not started). The
// archived forms take "self" to mean the object's own name.
id createProbeDisplay(id anObject);
id createCompleteProbeDisplay(id anObject);
id createArchivedProbeDisplay(id anObject, const char* variableName);
id createArchivedCompleteProbeDisplay(id anObject, const char* variableName);

} // namespace cohort
