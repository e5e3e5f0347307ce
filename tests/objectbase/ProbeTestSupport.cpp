/*
 * Registers Specimen's variables and Listener's notification hook and label with the runtime by
 * name, so probes can look them up. Each notification a Listener receives is copied into the
 * vector behind heard(), which ProbeTest::SetUp clears before every test. namesOf lists a probe
 * map's probes by walking an index over it.
 */
#include "ProbeTestSupport.h"

namespace cohort::test {

COHORT_DEFINE_CLASS(Specimen) {
    c.ivar<&Specimen::ch>("ch");
    c.ivar<&Specimen::uch>("uch");
    c.ivar<&Specimen::sh>("sh");
    c.ivar<&Specimen::ush>("ush");
    c.ivar<&Specimen::i>("i");
    c.ivar<&Specimen::ui>("ui");
    c.ivar<&Specimen::l>("l");
    c.ivar<&Specimen::ul>("ul");
    c.ivar<&Specimen::f>("f");
    c.ivar<&Specimen::d>("d");
    c.ivar<&Specimen::text>("text");
    c.ivar<&Specimen::object>("object");
    c.ivar<&Specimen::kind>("kind");
    c.ivar<&Specimen::pointer>("pointer");
    c.ivar<&Specimen::message>("message");
    c.ivar<&Specimen::triple>("triple");
}

// A function-local static, so the vector exists on first use from any test and lasts for the whole
// process.
std::vector<Heard>& heard() {
    static std::vector<Heard> events;
    return events;
}

COHORT_DEFINE_CLASS(Listener) {
    c.method<&Listener::eventOccurredOn_via_withProbeType_on_ofType_withData>(
        "eventOccurredOn:via:withProbeType:on:ofType:withData:");
    c.ivar<&Listener::label>("label");
}

id Listener::eventOccurredOn_via_withProbeType_on_ofType_withData(id anObject, id aProbe,
                                                                  const char* probeType,
                                                                  const char* aName,
                                                                  const char* typeCode,
                                                                  const void* data) {
    // The four strings are copied into std::string, so a record stays readable after the probe's
    // own text is gone; the data pointer is kept exactly as passed.
    heard().push_back(Heard{label, anObject, aProbe, probeType, aName, typeCode, data});
    return this;
}

std::string namesOf(ProbeMap* map) {
    std::string out;
    // The index is made in scratchZone and dropped once the walk ends.
    auto* index = static_cast<Index_any*>(map->begin(scratchZone));
    // next() returns null after the last probe, which ends the loop.
    for (id probe; (probe = index->next());) {
        if (!out.empty()) out += ' ';
        out += ProbeMap::probeName(static_cast<Probe*>(probe));
    }
    index->drop();
    return out;
}

} // namespace cohort::test
