// String_c: the toolkit's mutable text object. The text is one block of the
// string's zone, NUL-terminated, with its length kept beside it; an empty
// string shares one static empty text, so it owns nothing.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class String_c : public CreateDrop_s {
    COHORT_CLASS(String_c, CreateDrop_s)
    // A name its owner keeps (a map's key): read from text, never changed.
    const char* textRefusal(Sel message) const override;

    char* string = sharedEmptyText(); // ivar "string"
    int count_ = 0;                   // ivar "count"
    unsigned char literalFlag = 0;

    // The text every empty string points at; never written, never freed.
    static char* sharedEmptyText();

    // Creating phase.
    static id create_setC(Class* type, id aZone, const char* text);
    void setLiteralFlag(bool flag) { literalFlag = flag; }
    id createEnd() override;

    // Both phases.
    void setC(const char* text);

    // Using phase.
    void catC(const char* text);
    const char* getC() const { return string; }
    int getCount() const { return count_; }
    bool getLiteralFlag() const { return literalFlag; }
    int compare(id other) const;
    using Object_s::copy;
    id copy(id aZone);
    void describe(id outputStream) override;
    void lispOutShallow(id stream);
    void lispOutDeep(id stream);
    void lispIn(id expression);
    void hdf5OutShallow(id hdf5Object);
    void hdf5In(id hdf5Object);
    void mapAllocations(MapAllocations* record) override;
    // A copy of a string being customized (customizeCopy:) makes its own text.
    void ownCopiedParts() override;

  private:
    // Stores `block` (count + 1 bytes, or the shared text when count is 0)
    // as the new text, releasing the old one.
    void replaceText(char* block, int count);
};

} // namespace cohort
