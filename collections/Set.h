// Sets: an unordered bag of members compared by identity, kept in an
// internal list.
#pragma once

#include "collections/Collection_any.h"
#include "collections/Index_any.h"

namespace cohort {

class List_any;

class Set_c : public Collection_any {
    COHORT_CLASS(Set_c, Collection_any)

    id list = nullptr; // the members, a List_linked in the component zone

    id createEnd() override;

    id add(id anObject);
    using Collection_any::remove;
    id remove(id anObject) override;
    id at(id anObject);
    bool contains(id anObject) override;
    unsigned getCount() override;
    id begin(id aZone) override;
    using Collection_any::copy;
    id copy(id aZone) override;
    id replace(id anObject);
    bool at_memberSlot(id anObject, id** memberSlot);
    id createIndex_fromMember(id aZone, id anObject);

    void mapAllocations(MapAllocations* record) override;

    // Archive form: the members' forms and the attributes.
    id lispInCreate(id pairList);
    void lispIn(id pairList);
    void lispOutDeep(id outputStream);
    void lispOutShallow(id outputStream);

    List_any* members() const { return reinterpret_cast<List_any*>(list); }

  private:
    void makeMemberList();
};

class SetIndex_c : public Index_any {
    COHORT_CLASS(SetIndex_c, Index_any)

    id listIndex = nullptr; // an index on the set's list
    // As its walk of the set's list is.
    const char* unusableReason() const override {
        if (const char* why = Superclass::unusableReason()) return why;
        return listIndex ? static_cast<const Object_s*>(listIndex)->unusableReason() : nullptr;
    }

    id next() override;
    id prev() override;
    id get() override;
    id replace(id anObject);
    id remove() override;
    id getLoc() override;
    void setLoc(id locSymbol) override;
    int getOffset() override;
    id setOffset(int offset) override;

    void mapAllocations(MapAllocations* record) override;

    Index_any* memberIndex() const { return static_cast<Index_any*>(listIndex); }
};

} // namespace cohort
