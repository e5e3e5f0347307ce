/*
 * Implements the base behaviour shared by variable and message probes: the reflection table for
 * its creating-phase and using-phase messages and instance variables, a probed class fixed once,
 * the string return type, the safety flag and the notification targets. Every target operation
 * builds a fresh Targets helper over the probe's own objectToNotify and ownsNotifyList, so the
 * one-object-or-list state is kept in the probe between calls. The probing messages here only
 * report subclassResponsibility and answer null or zero; VarProbe and MessageProbe override them.
 */
#include "objectbase/Probe.h"

#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeSupport.h"

namespace cohort {

using probing::Targets;

COHORT_DEFINE_CLASS(Probe) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    // Messages registered after creating() and before using_() form the creating phase, matching
    // the split in the header; setProbedClass: belongs there, before createEnd.
    c.creating();
    c.method<&Probe::setProbedClass>("setProbedClass:");
    c.method<&Probe::createEnd>("createEnd");
    c.using_();
    c.method<&Probe::getProbedClass>("getProbedClass");
    c.method<&Probe::getProbedType>("getProbedType");
    c.method<&Probe::setStringReturnType>("setStringReturnType:");
    c.method<&Probe::getStringReturnType>("getStringReturnType");
    c.method<&Probe::setSafety>("setSafety");
    c.method<&Probe::unsetSafety>("unsetSafety");
    c.method<&Probe::getSafety>("getSafety");
    c.method<&Probe::setObjectToNotify>("setObjectToNotify:").nilOk(); // nil adds no target
    c.method<&Probe::getObjectToNotify>("getObjectToNotify");
    c.method<&Probe::setFloatFormat>("setFloatFormat:");
    c.method<&Probe::clone>("clone:");
    c.method<&Probe::probeRaw>("probeRaw:");
    c.method<&Probe::probeAsPointer>("probeAsPointer:");
    c.method<&Probe::probeAsInt>("probeAsInt:");
    c.method<&Probe::probeAsDouble>("probeAsDouble:");
    c.method<&Probe::probeAsString_Buffer>("probeAsString:Buffer:");
    c.method<&Probe::probeAsString_Buffer_withFullPrecision>(
        "probeAsString:Buffer:withFullPrecision:");
    c.ivar<&Probe::probedClass>("probedClass");
    c.ivar<&Probe::probedType>("probedType");
    c.ivar<&Probe::safety>("safety");
    c.ivar<&Probe::stringReturnType>("stringReturnType");
    c.ivar<&Probe::objectToNotify>("objectToNotify");
}

void Probe::setProbedClass(Class* aClass) {
    // The class can be set only once. After setProbedClass(A), a later setProbedClass(B) warns and
    // leaves A in place. A null first argument leaves the field empty, so the class can still be
    // set later.
    if (probedClass) {
        RAISE(WarningMessage, "It is an error to reset the class\n");
        return;
    }
    probedClass = aClass;
}

id Probe::createEnd() {
    // This call is made only for its side effect. It runs probingInit, which creates
    // DefaultString, so the assignment below stores a real symbol and not null.
    theProbeLibrary(); // the string return types
    // Safety always starts off at createEnd, whatever was set before it.
    safety = 0;
    stringReturnType = DefaultString;
    return CohortObject::createEnd();
}

void Probe::ownCopiedParts() {
    // A byte copy still points at the original's type text; the copy takes its own, as the header
    // requires of ownCopiedParts.
    probedType = probing::copyText(this, probedType);
    Targets{this, objectToNotify, ownsNotifyList}.ownCopied();
}

void Probe::setObjectToNotify(id anObject) {
    Targets{this, objectToNotify, ownsNotifyList}.add(anObject);
}

void Probe::forgetTarget(id target) {
    Targets{this, objectToNotify, ownsNotifyList}.remove(target);
}

void Probe::copyTargetsTo(Probe* other) const {
    // The other probe's targets are reached through its own helper, so each target is added there
    // one at a time rather than the list object being shared.
    Targets theirs{other, other->objectToNotify, other->ownsNotifyList};
    // Copies of the two fields let the helper, which is built over mutable state, run on this
    // const probe without touching its members.
    bool owns = ownsNotifyList;
    id target = objectToNotify;
    Targets{const_cast<Probe*>(this), target, owns}.forEach([&](id t) { theirs.add(t); });
}

void Probe::notify(id anObject, const char* name, const void* data) {
    // Each target gets the changed object, this probe, the variable name, the probe's type code
    // and the new data.
    Targets{this, objectToNotify, ownsNotifyList}.notify(anObject, this, "VarProbe", name,
                                                         probedType, data);
}

void Probe::mapAllocations(MapAllocations* record) {
    // Reports the owned type text and then the target list to the zone's allocation record.
    probing::mapText(record, this, probedType);
    Targets{this, objectToNotify, ownsNotifyList}.mapAllocations(record);
}

// ---- What the subclasses provide ----------------------------------------------------

void Probe::setFloatFormat(const char*) { subclassResponsibility(MSG("setFloatFormat:")); }
// The values returned after subclassResponsibility are reached only if that report returns to the
// caller.
id Probe::clone(id) {
    subclassResponsibility(MSG("clone:"));
    return nullptr;
}
void* Probe::probeRaw(id) {
    subclassResponsibility(MSG("probeRaw:"));
    return nullptr;
}
void* Probe::probeAsPointer(id) {
    subclassResponsibility(MSG("probeAsPointer:"));
    return nullptr;
}
int Probe::probeAsInt(id) {
    subclassResponsibility(MSG("probeAsInt:"));
    return 0;
}
double Probe::probeAsDouble(id) {
    subclassResponsibility(MSG("probeAsDouble:"));
    return 0;
}
const char* Probe::probeAsString_Buffer(id, char*) {
    subclassResponsibility(MSG("probeAsString:Buffer:"));
    return nullptr;
}
const char* Probe::probeAsString_Buffer_withFullPrecision(id, char*, bool) {
    subclassResponsibility(MSG("probeAsString:Buffer:withFullPrecision:"));
    return nullptr;
}

} // namespace cohort
