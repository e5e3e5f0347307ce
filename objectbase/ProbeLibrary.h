// The probe library: the process-wide registry of probe maps by class, and
// the precisions probes use to turn floating-point values into text.
#pragma once

#include "objectbase/ProbeMap.h"

namespace cohort {

class ProbeLibrary : public CreateDrop {
    COHORT_CLASS(ProbeLibrary, CreateDrop)

    id objectToNotify = nullptr;
    id myZone = nullptr;
    id classMap = nullptr; // class -> its probe map
    id mapRefs = nullptr;  // each cached map -> its drop notification (not reflected)
    int sigFigsDisplay = 6;
    int sigFigsSaved = 6;

    id createEnd() override;
    // Its maps are made by createEnd.
    const char* unusableReason() const override {
        return classMap ? CreateDrop::unusableReason()
                        : "is still being created (send createEnd first)";
    }

    // Significant digits of float and double values in displays (taken by
    // each VarProbe when it is made) and in full-precision text.
    void setDisplayPrecision(int digits) { sigFigsDisplay = digits; }
    int getDisplayPrecision() const { return sigFigsDisplay; }
    void setSavedPrecision(int digits) { sigFigsSaved = digits; }
    int getSavedPrecision() const { return sigFigsSaved; }

    // The target maps made afterwards start with; it must answer the probe
    // hook. Nil clears it.
    void setObjectToNotify(id anObject);
    id getObjectToNotify() const { return objectToNotify; }

    bool isProbeMapDefinedFor(Class* aClass);
    // The cached map, made (a ProbeMap) on first request.
    ProbeMap* getProbeMapFor(Class* aClass);
    // New maps each time, the caller's to drop.
    ProbeMap* getCompleteProbeMapFor(Class* aClass);
    ProbeMap* getCompleteVarMapFor(Class* aClass);
    // Probes from the class's cached map.
    VarProbe* getProbeForVariable_inClass(const char* aName, Class* aClass);
    MessageProbe* getProbeForMessage_inClass(const char* aName, Class* aClass);
    // Caches `aMap` for the class in place of any earlier one.
    void setProbeMap_For(ProbeMap* aMap, Class* aClass);

    void mapAllocations(MapAllocations* record) override;

  private:
    ProbeMap* makeMap(Class* kind, Class* aClass);
    // A cached map tells the library of its drop, which then forgets it:
    // anyone may drop a map (a script too), and the cache must not keep it.
    void watch(ProbeMap* map);
    static void mapDropped(id map, id unused, void* library);
    static void targetDropped(id target, id unused, void* library);
};

extern ProbeLibrary* probeLibrary;

// Start-up of probing (once; later calls do nothing): the string return
// types DefaultString, CharString and IntString, and probeLibrary, all in
// globalZone.
void probingInit();

// probeLibrary, made first if start-up has not made it yet.
ProbeLibrary* theProbeLibrary();

} // namespace cohort
