// Type codes: one character per value type, derived from C++ declarations.
//
// Registration derives every instance-variable code and method signature from
// the C++ types, so a compiled class never carries a hand-written type string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "defobj/Sel.h"

namespace cohort {

class Object;
class Class;

// A type names its own code by declaring `static constexpr const char*
// cohortTypeCode` (the member-link record of collections does so).
template <class T>
concept HasOwnTypeCode = requires { T::cohortTypeCode; };

// The type code of T. In a method signature a `const char*` is a read-only
// string "r*"; as an instance variable it is a plain string "*".
template <class T>
std::string typeCodeOf(bool inSignature = false) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_void_v<U>) return "v";
    else if constexpr (std::is_enum_v<U>) return typeCodeOf<std::underlying_type_t<U>>();
    else if constexpr (std::is_same_v<U, bool>) return "C";
    else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char>) return "c";
    else if constexpr (std::is_same_v<U, unsigned char>) return "C";
    else if constexpr (std::is_same_v<U, short>) return "s";
    else if constexpr (std::is_same_v<U, unsigned short>) return "S";
    else if constexpr (std::is_same_v<U, int>) return "i";
    else if constexpr (std::is_same_v<U, unsigned>) return "I";
    else if constexpr (std::is_same_v<U, long>) return "l";
    else if constexpr (std::is_same_v<U, unsigned long>) return "L";
    else if constexpr (std::is_same_v<U, long long>) return "q";
    else if constexpr (std::is_same_v<U, unsigned long long>) return "Q";
    else if constexpr (std::is_same_v<U, float>) return "f";
    else if constexpr (std::is_same_v<U, double>) return "d";
    else if constexpr (std::is_same_v<U, Sel>) return ":";
    else if constexpr (std::is_same_v<U, const char*>) return inSignature ? "r*" : "*";
    else if constexpr (std::is_same_v<U, char*>) return "*";
    else if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Class, P>) return "#";
        else if constexpr (std::is_base_of_v<Object, P>) return "@";
        else if constexpr (std::is_function_v<P>) return "^?";
        else if constexpr (std::is_void_v<P>) return "^v";
        else if constexpr (HasOwnTypeCode<P> || std::is_arithmetic_v<P> ||
                           std::is_pointer_v<P> || std::is_enum_v<P>)
            return std::string(1, '^').append(typeCodeOf<P>());
        else return "^?";
    } else if constexpr (std::is_array_v<U> && std::extent_v<U> != 0)
        return std::string(1, '[')
            .append(std::to_string(std::extent_v<U>))
            .append(typeCodeOf<std::remove_extent_t<U>>())
            .append(1, ']');
    else if constexpr (HasOwnTypeCode<U>) return U::cohortTypeCode;
    else static_assert(sizeof(U) == 0, "no type code for this C++ type");
}

// ---- Routines over type code strings -------------------------------------

// Size and alignment of the codes c C s S i I l L f d * @ and arrays of them;
// any other code stops the program.
size_t typeSize(const char* type);
size_t typeAlignment(const char* type);

// `offset` moved up to the next multiple of `alignment` (unchanged if aligned).
size_t alignOffset(size_t offset, size_t alignment);

// The number of dimensions of a nested array code ("[3[4i]]" has rank 2).
unsigned get_rank(const char* type);

// Fills `dims` with the dimension sizes of a nested array code and answers
// the code of the base element. A dimension that does not fit an unsigned
// 32-bit number raises InvalidArgument.
const char* fill_dims(const char* type, unsigned* dims);

// "[" dim for each dimension, the base code, then one "]" per dimension.
std::string arrayTypeCode(const char* baseType, unsigned rank, const unsigned* dims);

// Walks every element of an array code in row-major order: startDim(d) when
// dimension d opens, element(linearOffset) for each element, endDim(d) when
// it closes. Callbacks are plain functions with a context pointer.
struct ArrayWalk {
    void* context = nullptr;
    void (*startDim)(void* context, unsigned dim) = nullptr;
    void (*element)(void* context, size_t linearOffset) = nullptr;
    void (*endDim)(void* context, unsigned dim) = nullptr;
};
void walkArray(const char* type, const ArrayWalk& walk);

// Type names of classes made at run time ("unsigned short" <-> "S").
// Null when the name or code has no mapping.
const char* typeCodeForTypeName(const char* name);
const char* typeNameForTypeCode(const char* type);

// Skips one complete type code (with its qualifiers, quoted class names,
// arrays, structures and unions) and answers the text after it.
const char* skipTypeCode(const char* type);

} // namespace cohort
