// Probe maps: the probes a display shows for a class, in order, by name.
//
// The kinds differ only in what createEnd fills them with. A map does not
// own its probes: maps share them (custom maps take the library's), so
// dropping a map leaves its probes alone.
#pragma once

#include "objectbase/Probe.h"

namespace cohort {

class ProbeMap : public CohortObject {
    COHORT_CLASS(ProbeMap, CohortObject)

    Class* probedClass = nullptr;
    int numEntries = 0;
    id probes = nullptr; // name (a String) -> probe, in insertion order
    id objectToNotify = nullptr;

    // ---- Creating phase ----------------------------------------------------
    void setProbedClass(Class* aClass);
    // Nil (the map dropped) without a class.
    id createEnd() override;
    // Its table is made by createEnd (a map being customized has none).
    const char* unusableReason() const override {
        return probes ? Superclass::unusableReason()
                      : "is still being created (send createEnd first)";
    }

    // ---- Using phase -------------------------------------------------------
    Class* getProbedClass() const { return probedClass; }
    void setObjectToNotify(id anObject);
    // A target being dropped leaves (C++ only: its drop notification).
    void forgetTarget(id target);
    id getObjectToNotify() const { return objectToNotify; }
    int getNumEntries() const { return numEntries; }
    // An index over the probes in map order; the caller drops it.
    id begin(id aZone);
    VarProbe* getProbeForVariable(const char* aName);
    MessageProbe* getProbeForMessage(const char* aName);
    void addProbe(Probe* aProbe);
    void addProbeMap(ProbeMap* aMap);
    void dropProbeForVariable(const char* aName);
    void dropProbeForMessage(const char* aName);
    void dropProbeMap(ProbeMap* aMap);
    // A map of the same kind and class holding the same probes.
    virtual id clone(id aZone);
    // A probe of the map is being dropped (C++ only: its drop notification).
    void forgetProbe(Probe* aProbe);

    void mapAllocations(MapAllocations* record) override;
    // A copy of a customized map (it has no table yet) makes its own target
    // list, and is told of its targets' drops itself.
    void ownCopiedParts() override;

    // The name a probe is kept under: its variable or its message.
    static const char* probeName(Probe* aProbe);

  protected:
    bool ownsNotifyList = false; // objectToNotify is a list this map made

    // What createEnd fills the map with: the class's own variables in
    // declaration order, then its own methods in reverse table order.
    virtual void fill();
    // Whether createEnd takes the library's target when none is set.
    virtual bool takesLibraryTarget() const { return true; }

    // The probe kept under `aName`, or null.
    Probe* find(const char* aName) const;
    // Keeps `aProbe` under its name; false (and nothing kept) when the name
    // is already there.
    bool insert(Probe* aProbe);
    // Gives `aProbe` the map's targets and keeps it, or reports the name.
    void addChecked(Probe* aProbe);
    // Removes the probe under `aName` when it is of class `kind` (or any
    // kind for null).
    void remove(const char* aName, Class* kind);

    // Probes made by this map, in its zone, with its targets.
    void addVariablesOf(Class* declaring);
    void addMethodsOf(Class* aClass, bool reverse);

  private:
    void makeTable();
};

// The variables of the class itself, no messages.
class DefaultProbeMap : public ProbeMap {
    COHORT_CLASS(DefaultProbeMap, ProbeMap)

  protected:
    void fill() override;
    bool takesLibraryTarget() const override { return false; }
};

// Every class from the root down: its variables, then its methods in table
// order; an overridden method keeps the probe nearest the root.
class CompleteProbeMap : public ProbeMap {
    COHORT_CLASS(CompleteProbeMap, ProbeMap)

  protected:
    void fill() override;
    bool takesLibraryTarget() const override { return false; }
};

// The variables of every class from the root down.
class CompleteVarMap : public ProbeMap {
    COHORT_CLASS(CompleteVarMap, ProbeMap)

  protected:
    void fill() override;
    bool takesLibraryTarget() const override { return false; }
};

// Empty at creation; filled by addProbe: or from a list of names.
class CustomProbeMap : public ProbeMap {
    COHORT_CLASS(CustomProbeMap, ProbeMap)

    // A map of class `type` for `aClass` holding the library's probes for
    // the names: variables up to a name beginning with ":", messages after
    // it (their results shown). `names` ends with null.
    static id create_forClass_withIdentifiers(Class* type, id aZone, Class* aClass,
                                              const char* const* names);
    // The same for C++ callers, the names as arguments ended by null.
    static CustomProbeMap* create_forClass_withIdentifiers(id aZone, Class* aClass,
                                                           const char* identifier, ...)
        __attribute__((sentinel));

  protected:
    void fill() override {}
    bool takesLibraryTarget() const override { return false; }
};

// A custom map that programs fill with the probes they want shown.
class EmptyProbeMap : public CustomProbeMap {
    COHORT_CLASS(EmptyProbeMap, CustomProbeMap)
};

} // namespace cohort
