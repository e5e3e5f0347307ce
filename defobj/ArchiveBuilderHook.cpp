#include "defobj/ArchiveBuilderHook.h"

#include <cstring>

#include "defobj/ArchiveError.h"
#include "defobj/Module.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {
// Set before any constructor of the library runs: the collections install
// the builder from theirs.
constinit ArchiveBuilderOps archiveBuilder{};
} // namespace

void installArchiveBuilder(const ArchiveBuilderOps& ops) {
    archiveBuilder = ops;
}

void lispInIvarsThroughBuilder(Object_s* object, id pairList) {
    if (!archiveBuilder.lispInIvars) {
        archiveError("> %s cannot read its variables: no archive builder is installed\n",
                     object->isa->name);
        return;
    }
    archiveBuilder.lispInIvars(object, pairList);
}

// The type and created-class fallback, whether start-up installed it yet.
id archiveTypeNamed(const char* typeName) {
    id type = lookupClass(typeName);
    return type ? type : typeOrCreatedClassNamed(typeName);
}

// Text may name any class. The toolkit's own classes are built only when
// they read their archive form themselves (collections, strings...): the
// others keep state that no text should set or leave unset.
bool archiveBuildsType(id type) {
    auto* c = isClassRecord(type) ? static_cast<Class*>(type) : nullptr;
    return c && !c->isMeta() && c->compiledClass()->construct &&
           !(toolkitKeepsIvars(c) && c->compiledClass()->lookup(MSG("lispIn:")) ==
                                         Object_s::classRecord()->lookup(MSG("lispIn:")));
}

bool buildableFromArchive(const char* typeName) {
    id type = archiveTypeNamed(typeName);
    return type && archiveBuildsType(type);
}

bool toolkitKeepsIvars(const Class* c) {
    return !archivedClassRecord(c) && (c->compiledClass()->info & ClassIsToolkit);
}

bool isArchivedClass(const void* object) {
    return object && isClassRecord(object) &&
           archivedClassRecord(static_cast<const Class*>(object));
}

bool archivedClassRecord(const Class* c) {
    return (c->info & ClassIsCreated) && !(c->info & (ClassIsPhase | ClassIsCustomizing)) &&
           c->definingClass == CreateDrop::classRecord() && c->superclass == c->definingClass;
}

void mapArchivedClassTexts(Object_s* object, MapAllocations* record) {
    for (const Ivar& v : object->isa->ivarList) {
        if (v.type != "*") continue;
        char* text;
        std::memcpy(&text, reinterpret_cast<char*>(object) + v.offset, sizeof text);
        if (!text) continue;
        record->zone = object->getZone();
        mapBlock(record, text, std::strlen(text) + 1);
        text = nullptr;
        std::memcpy(reinterpret_cast<char*>(object) + v.offset, &text, sizeof text);
    }
}

} // namespace cohort
