/*
 * Gives a class a parameter probe map with message results hidden, and creates objects by sending
 * createBegin: and createEnd as messages.
 */
#include "ParameterProbeMap.h"

#include "objectbase/ProbeLibrary.h"

namespace cohort {

void giveParameterProbeMap(Class* aClass, const char* const* names) {
    ProbeLibrary* library = theProbeLibrary();
    // A class whose map is already an EmptyProbeMap keeps it.
    if (library->isProbeMapDefinedFor(aClass) &&
        library->getProbeMapFor(aClass)->getClass() == EmptyProbeMap::classRecord())
        return;
    auto* map = static_cast<ProbeMap*>(CustomProbeMap::create_forClass_withIdentifiers(
        EmptyProbeMap::classRecord(), globalZone, aClass, names));
    bool messages = false;
    // Every name after the first one starting with ':' becomes a message probe with its result
    // hidden.
    for (const char* const* name = names; *name; ++name)
        if (**name == ':')
            messages = true;
        else if (messages)
            if (MessageProbe* probe = map->getProbeForMessage(*name)) probe->setHideResult(true);
    library->setProbeMap_For(map, aClass);
}

id createThroughOwnBegin(Class* type, id aZone) {
    return static_cast<Object*>(type->perform_with(MSG("createBegin:"), aZone))
        ->perform(MSG("createEnd"));
}

} // namespace cohort
