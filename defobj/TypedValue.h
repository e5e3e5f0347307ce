// A value with its type code: what typed dynamic invocation takes and gives.
#pragma once

#include <cstdint>
#include <type_traits>

#include "defobj/Sel.h"

namespace cohort {

class Object;
class Class;
using id = Object*;

struct TypedValue {
    char type = 'v'; // c C s S i I l L q Q f d * @ # : ^ or v for none
    union {
        int64_t i;     // c s i l q
        uint64_t u;    // C S I L Q
        float f;       // f
        double d;      // d
        const char* s; // *
        Object* o;     // @
        Class* c;      // #
        Sel m;         // :
        void* p;       // ^
    } v{};

    static TypedValue of(char type) {
        TypedValue t;
        t.type = type;
        return t;
    }
    bool isSigned() const { return type == 'c' || type == 's' || type == 'i' || type == 'l' || type == 'q'; }
    bool isUnsigned() const { return type == 'C' || type == 'S' || type == 'I' || type == 'L' || type == 'Q'; }
    bool isFloating() const { return type == 'f' || type == 'd'; }

    // The value as a number, whatever its numeric code.
    int64_t asInteger() const {
        if (isSigned()) return v.i;
        if (isUnsigned()) return static_cast<int64_t>(v.u);
        if (type == 'f') return static_cast<int64_t>(v.f);
        if (type == 'd') return static_cast<int64_t>(v.d);
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(v.p));
    }
    double asDouble() const {
        if (type == 'f') return v.f;
        if (type == 'd') return v.d;
        if (isUnsigned()) return static_cast<double>(v.u);
        return static_cast<double>(asInteger());
    }
};

// An argument frame: the arguments of one message after receiver and name.
struct ArgFrame {
    const TypedValue* args = nullptr;
    unsigned count = 0;
};

} // namespace cohort
