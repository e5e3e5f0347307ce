// One application's section of the archive: the objects stored under keys,
// written deep (with the objects they refer to) or shallow.
#pragma once

#include "defobj/Create.h"

namespace cohort {

class Map_c;

class Application : public CreateDrop {
    COHORT_CLASS(Application, CreateDrop)

    char* name = nullptr;     // "EMPTY" until set; a copy in the application's zone
    Map_c* deepMap = nullptr; // key string object -> object
    Map_c* shallowMap = nullptr;
    // Entries of the archive this run could not build (key string -> their
    // text as read), made when the first is kept: a save writes them back
    // unless the program stores an object under the same key. Only the
    // archiver reaches it.
    Map_c* leftOutMap = nullptr;

    id createEnd() override;
    void setName(const char* aName);
    const char* getName() const { return name ? name : "EMPTY"; }
    Map_c* getDeepMap() const { return deepMap; }
    Map_c* getShallowMap() const { return shallowMap; }

    // The object stored under key in one map, or null; storing replaces the
    // entry with that key, removing drops the map's copy of the key. Entries
    // whose key a script put in and dropped since go first: the map could
    // not be searched past them.
    static id objectAt(Map_c* map, const char* key);
    static void putAt(Map_c* map, const char* key, id anObject);
    static void removeAt(Map_c* map, const char* key);

    // Keeps the entry `expression` under `key` for the next save.
    void keepLeftOut(const char* key, id expression);
    // The kept text of the entry under `key`, or null.
    const char* leftOutText(const char* key);

    void mapAllocations(MapAllocations* record) override;
    // Copies (customizeCopy:, a creator's) get their own name.
    void ownCopiedParts() override;
};

} // namespace cohort
