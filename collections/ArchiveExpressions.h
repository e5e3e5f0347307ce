// The expression objects the archive reader makes besides lists and strings:
// keywords, values, arrays and pairs. All live in the reader's zone. They are
// made of strings and lists and the collections read their own archive forms
// with them: they live with the collections.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"

namespace cohort {

// ":name" or "#:name".
class ArchiverKeyword_c : public CreateDrop_s {
    COHORT_CLASS(ArchiverKeyword_c, CreateDrop_s)

    id keywordName = nullptr; // a String_c in the keyword's zone, owned

    // The name is copied into a string object of the keyword's zone.
    void setKeywordName(const char* aName);
    const char* getKeywordName() const;
    void mapAllocations(MapAllocations* record) override;
};

// The value of an ArchiverValue_c; `i` holds the full 64-bit number read.
struct ArchiverValueData {
    union {
        double d;
        float f;
        int64_t i;
        unsigned char ch;
        id obj;
    };
    static constexpr const char* cohortTypeCode = "(?=\"d\"d\"f\"f\"i\"i\"ch\"C\"obj\"@)";
};

// A number, a character or boolean, or nil: type `i`, `d`, `f`, `C` or `@`.
class ArchiverValue_c : public CreateDrop_s {
    COHORT_CLASS(ArchiverValue_c, CreateDrop_s)

    char type = '@';
    ArchiverValueData value{};

    static ArchiverValue_c* make(id aZone, char type);
    char getValueType() const { return type; }
    int getInteger() const { return static_cast<int>(value.i); }
    int64_t getLong() const { return value.i; }
    double getDouble() const;
    float getFloat() const { return static_cast<float>(getDouble()); }
    unsigned char getChar() const { return value.ch; }
    bool getBoolean() const { return type == 'C' ? value.ch != 0 : value.i != 0; }
    id getObject() const { return type == '@' ? value.obj : nullptr; }
};

// "#rank(...)": numbers in row-major order, one element type for all.
class ArchiverArray_c : public CreateDrop_s {
    COHORT_CLASS(ArchiverArray_c, CreateDrop_s)

    unsigned rank = 0;
    unsigned* dims = nullptr; // rank entries, a block of the array's zone
    unsigned elementSize = 0;
    unsigned elementCount = 0;
    void* data = nullptr;   // elementCount * elementSize bytes, zeroed
    char elementType = 'i'; // the value type of the elements: i f d C @

    // Builds the array from the nested list that followed "#rank".
    static ArchiverArray_c* make(id aZone, id nestedList);

    unsigned getRank() const { return rank; }
    const unsigned* getDims() const { return dims; }
    unsigned getElementSize() const { return elementSize; }
    unsigned getElementCount() const { return elementCount; }
    const void* getData() const { return data; }
    char getElementType() const { return elementType; }
    void mapAllocations(MapAllocations* record) override;
};

// "(a . b)" or "(cons a b)".
class ArchiverPair_c : public CreateDrop_s {
    COHORT_CLASS(ArchiverPair_c, CreateDrop_s)

    id car = nullptr;
    id cdr = nullptr;

    static ArchiverPair_c* make(id aZone, id first, id second);
    id getCar() const { return car; }
    id getCdr() const { return cdr; }
    void setCar(id anObject) { car = anObject; }
    void setCdr(id anObject) { cdr = anObject; }
};

} // namespace cohort
