// Registration of compiled classes: one block per class, with type codes,
// signatures and call thunks derived from the C++ declarations.
//
//     COHORT_DEFINE_CLASS(Zone_c) {
//         c.creating();
//         c.method<&Zone_c::setPageSize>("setPageSize:");
//         c.using_();
//         c.method<&Zone_c::allocIVars>("allocIVars:");
//         c.ivar<&Zone_c::componentZone>("componentZone");
//     }
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "defobj/Class.h"
#include "defobj/TypeCode.h"

namespace cohort {

// ---- Conversions between C++ values, words and typed values ------------------
//
// perform: moves every argument and result in one word. A float or a double
// travels bit for bit (a conversion to an integer would drop its fraction):
// fromWord<double>(object->perform(MSG("getX"))) reads a double result back,
// toWord(2.5) makes a double argument. A float fills the low 32 bits.

template <class F>
uintptr_t bitsOfFloating(F value) {
    static_assert(sizeof(F) <= sizeof(uintptr_t), "a word cannot hold this floating type");
    if constexpr (sizeof(F) == sizeof(uint32_t)) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return static_cast<uintptr_t>(bits);
    }
}

template <class F>
F floatingFromBits(uintptr_t word) {
    static_assert(sizeof(F) <= sizeof(uintptr_t), "a word cannot hold this floating type");
    F value;
    if constexpr (sizeof(F) == sizeof(uint32_t)) {
        auto bits = static_cast<uint32_t>(word);
        std::memcpy(&value, &bits, sizeof value);
    } else {
        auto bits = static_cast<uint64_t>(word);
        std::memcpy(&value, &bits, sizeof value);
    }
    return value;
}

template <class T>
T fromWord(id word) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Object, P>) return static_cast<U>(word);
        else return reinterpret_cast<U>(word);
    } else if constexpr (std::is_same_v<U, bool>) {
        return word != nullptr;
    } else if constexpr (std::is_floating_point_v<U>) {
        return floatingFromBits<U>(reinterpret_cast<uintptr_t>(word));
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
        return static_cast<U>(reinterpret_cast<intptr_t>(word));
    } else {
        static_assert(sizeof(U) == 0, "this argument type cannot be sent by perform:");
    }
}

template <class T>
id toWord(T value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Object, P>) return const_cast<P*>(value);
        else return reinterpret_cast<id>(const_cast<void*>(reinterpret_cast<const void*>(value)));
    } else if constexpr (std::is_floating_point_v<U>) {
        return reinterpret_cast<id>(bitsOfFloating(value));
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
        return reinterpret_cast<id>(static_cast<intptr_t>(value));
    } else {
        static_assert(sizeof(U) == 0, "this result type cannot be answered to perform:");
    }
}

template <class T>
T fromTyped(const TypedValue& t) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Sel>) return t.v.m;
    else if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Class, P>)
            return t.type == '#' ? static_cast<U>(t.v.c) : static_cast<U>(t.v.o);
        else if constexpr (std::is_base_of_v<Object, P>) return static_cast<U>(t.v.o);
        else if constexpr (std::is_same_v<P, char>) return const_cast<U>(t.v.s);
        else return reinterpret_cast<U>(t.v.p);
    } else if constexpr (std::is_same_v<U, bool>) {
        return t.asInteger() != 0;
    } else if constexpr (std::is_floating_point_v<U>) {
        return static_cast<U>(t.asDouble());
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
        return static_cast<U>(t.asInteger());
    } else {
        static_assert(sizeof(U) == 0, "this argument type has no typed value");
    }
}

template <class T>
void toTyped(T value, TypedValue* out) {
    using U = std::remove_cv_t<T>;
    std::string code = typeCodeOf<U>();
    out->type = code[0];
    if constexpr (std::is_same_v<U, Sel>) out->v.m = value;
    else if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Class, P>) out->v.c = const_cast<P*>(value);
        else if constexpr (std::is_base_of_v<Object, P>) out->v.o = const_cast<P*>(value);
        else if constexpr (std::is_same_v<P, char>) out->v.s = value;
        else out->v.p = const_cast<void*>(reinterpret_cast<const void*>(value));
    } else if constexpr (std::is_same_v<U, float>) out->v.f = value;
    else if constexpr (std::is_same_v<U, double>) out->v.d = value;
    else if constexpr (std::is_enum_v<U>) out->v.i = static_cast<int64_t>(value);
    else if constexpr (std::is_signed_v<U> && !std::is_same_v<U, bool>) out->v.i = value;
    else out->v.u = static_cast<uint64_t>(value);
}

// ---- Function shapes ----------------------------------------------------------

template <class F>
struct FnTraits;
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Owner = C;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool isMember = true;
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class First, class... A>
struct FnTraits<R (*)(First, A...)> {
    using Owner = std::remove_pointer_t<First>; // the receiving class record
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool isMember = false;
};
template <class R, class First, class... A>
struct FnTraits<R (*)(First, A...) noexcept> : FnTraits<R (*)(First, A...)> {};

// Calls F on `self` with the arguments produced by `arg(index)`.
template <auto F, class Get, size_t... I>
decltype(auto) callWith(Object* self, Get&& arg, std::index_sequence<I...>) {
    using T = FnTraits<decltype(F)>;
    using Owner = typename T::Owner;
    if constexpr (T::isMember)
        return (static_cast<Owner*>(self)->*F)(
            arg.template operator()<std::tuple_element_t<I, typename T::Args>>(I)...);
    else
        return F(static_cast<Owner*>(self),
                 arg.template operator()<std::tuple_element_t<I, typename T::Args>>(I)...);
}

template <auto F>
id performWith(Object* self, id a, id b, id c) {
    using T = FnTraits<decltype(F)>;
    constexpr size_t n = std::tuple_size_v<typename T::Args>;
    const id words[3] = {a, b, c};
    auto arg = [&]<class A>(size_t i) { return fromWord<A>(words[i]); };
    if constexpr (std::is_void_v<typename T::Result>) {
        callWith<F>(self, arg, std::make_index_sequence<n>{});
        return nullptr;
    } else {
        return toWord(callWith<F>(self, arg, std::make_index_sequence<n>{}));
    }
}

// perform: passes three arguments at most; a method that takes more is never
// called with the rest made up (typed invocation calls it).
[[noreturn]] void refuseWordSend(Object* self, Sel message, unsigned argCount);

template <auto F>
id performThunk(Object* self, Sel message, id a, id b, id c) {
    using T = FnTraits<decltype(F)>;
    constexpr size_t n = std::tuple_size_v<typename T::Args>;
    if constexpr (n > 3) {
        refuseWordSend(self, message, static_cast<unsigned>(n));
    } else {
        return performWith<F>(self, a, b, c);
    }
}

template <auto F>
void invokeThunk(Object* self, const TypedValue* args, TypedValue* result) {
    using T = FnTraits<decltype(F)>;
    constexpr size_t n = std::tuple_size_v<typename T::Args>;
    auto arg = [&]<class A>(size_t i) { return fromTyped<A>(args[i]); };
    if constexpr (std::is_void_v<typename T::Result>) {
        callWith<F>(self, arg, std::make_index_sequence<n>{});
        result->type = 'v';
    } else {
        toTyped(callWith<F>(self, arg, std::make_index_sequence<n>{}), result);
    }
}

// The check a call from text makes on an argument of C++ type A.
template <class A> ArgCheck argCheckFor() {
    ArgCheck check;
    using U = std::remove_cv_t<A>;
    if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Class, P>) {
            check.accepts = [](id o) { return isClassRecord(o); };
            check.expected = [] { return "a class"; };
        } else if constexpr (std::is_base_of_v<Object, P> && !std::is_same_v<P, Object>) {
            check.accepts = [](id o) {
                return !isClassRecord(o) && dynamic_cast<P*>(o) != nullptr;
            };
            check.expected = [] { return P::classRecord()->name; };
        }
    }
    return check;
}

// Whether an argument of C++ type A is raw memory that text must not name:
// a pointer to anything but an object, text or a message name (a writable
// text buffer is refused where text is converted).
template <class A> constexpr bool isRawPointer() {
    using U = std::remove_cv_t<A>;
    if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        return !std::is_base_of_v<Object, P> && !std::is_same_v<P, char> &&
               !std::is_same_v<U, Sel>; // message names are converted and checked by name
    } else {
        return false;
    }
}

// The signature of F: result code, argument area size, then each argument's
// code and offset, the receiver and the message name first.
template <auto F>
Method* makeMethod(const char* name, Phase phase, bool classMethod) {
    using T = FnTraits<decltype(F)>;
    auto* m = new Method{};
    m->name = internMessage(name);
    m->performEntry = &performThunk<F>;
    m->invokeEntry = &invokeThunk<F>;
    m->phase = phase;
    m->resultType = typeCodeOf<typename T::Result>(true);
    std::string args = (classMethod ? "#0" : "@0") + std::string(":") +
                       std::to_string(sizeof(void*));
    size_t offset = 2 * sizeof(void*);
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((m->argTypes.push_back(typeCodeOf<std::tuple_element_t<I, typename T::Args>>(true)),
          args += m->argTypes.back() + std::to_string(offset),
          offset += std::max(sizeof(std::tuple_element_t<I, typename T::Args>), sizeof(int))),
         ...);
        (m->argChecks.push_back(argCheckFor<std::tuple_element_t<I, typename T::Args>>()), ...);
        m->internal = (isRawPointer<std::tuple_element_t<I, typename T::Args>>() || ... || false);
    }(std::make_index_sequence<std::tuple_size_v<typename T::Args>>{});
    m->internal = m->internal || name[0] == '_';
    m->argCount = static_cast<unsigned>(m->argTypes.size());
    m->signature = m->resultType + std::to_string(offset) + args;
    return m;
}

// What a registration line may add about its method:
//     c.method<&Zone_c::alloc>("alloc:").internal();
//     c.method<&Probe::setObjectToNotify>("setObjectToNotify:").nilOk();
class MethodMarks {
  public:
    explicit MethodMarks(Method* method) : method_(method) {}
    // Not callable from scripts or probes (raw memory, zone plumbing).
    // internal(false) opens a method with raw-pointer arguments to text: the
    // method then guards every pointer it is given itself.
    MethodMarks& internal(bool on = true) {
        method_->internal = on;
        return *this;
    }
    // Argument `i` (from 0) may be nil from text; without an index, every one.
    MethodMarks& nilOk(int i = -1) {
        for (size_t k = 0; k < method_->argChecks.size(); ++k)
            if (i < 0 || static_cast<size_t>(i) == k) method_->argChecks[k].nilOk = true;
        return *this;
    }

  private:
    Method* method_;
};

// Builds the record of compiled class C (see COHORT_DEFINE_CLASS).
template <class C>
class ClassBuilder {
  public:
    explicit ClassBuilder(Class* record) : record_(record) {}

    // Phase markers: the messages that follow belong to this group.
    void creating() { mark(Phase::Creating); }
    void setting() { mark(Phase::Setting); }
    void using_() { mark(Phase::Using); }
    void creatingOnly() { mark(Phase::CreatingOnly); }
    void usingOnly() { mark(Phase::UsingOnly); }

    // The instance variables that follow are the class's own bookkeeping:
    // probes show them but text never sets them (a wrong count or offset
    // would send later code out of bounds).
    void readOnlyIvars() { readOnlyIvars_ = true; }

    // An instance method: a member function of C or of a base of C, or a
    // plain function taking such a receiver first.
    template <auto F> MethodMarks method(const char* name) {
        static_assert(std::is_base_of_v<typename FnTraits<decltype(F)>::Owner, C>,
                      "method<> takes a member function of this class or a base");
        Method* m = makeMethod<F>(name, phase_, false);
        record_->addMethod(m, phase_);
        return MethodMarks(m);
    }

    // A class method: a function taking the receiving class record first.
    template <auto F> MethodMarks classMethod(const char* name) {
        static_assert(!FnTraits<decltype(F)>::isMember, "classMethod<> takes a plain function");
        Method* m = makeMethod<F>(name, Phase::Setting, true);
        record_->meta()->addMethod(m, Phase::Setting);
        return MethodMarks(m);
    }

    // An instance variable declared by C.
    template <auto P>
    void ivar(const char* name) {
        static_assert(std::is_member_object_pointer_v<decltype(P)>);
        using Field = std::remove_reference_t<decltype(std::declval<C&>().*P)>;
        // Under the Itanium C++ ABI a data-member pointer holds the offset.
        static_assert(sizeof(P) == sizeof(ptrdiff_t));
        ptrdiff_t offset;
        auto p = P;
        std::memcpy(&offset, &p, sizeof offset);
        record_->ivarList.push_back(
            Ivar{name, typeCodeOf<std::remove_cv_t<Field>>(), static_cast<size_t>(offset),
                 std::is_same_v<std::remove_cv_t<Field>, bool>, readOnlyIvars_,
                 argCheckFor<std::remove_cv_t<Field>>()});
    }

    Class* record() const { return record_; }

    static void construct(void* memory) {
        if constexpr (!std::is_abstract_v<C>) new (memory) C;
    }
    static void copyConstruct(void* memory, const void* source) {
        if constexpr (std::is_copy_constructible_v<C>) new (memory) C(*static_cast<const C*>(source));
    }
    static constexpr bool copyable = !std::is_abstract_v<C> && std::is_copy_constructible_v<C>;

  private:
    void mark(Phase p) {
        phase_ = p;
        record_->phaseGroups |= phaseBit(p);
    }
    Class* record_;
    Phase phase_ = Phase::Using;
    bool readOnlyIvars_ = false;
};

// Makes the record of class C and its metaclass, and registers it.
Class* newClassRecord(const char* name, Class* superclass, long instanceSize,
                      void (*construct)(void*), void (*copyConstruct)(void*, const void*));
void finishClassRecord(Class* record);

template <class C>
Class* defineClass(const char* name, bool inToolkit) {
    Class* superclass = nullptr;
    if constexpr (!std::is_void_v<typename C::Superclass>)
        superclass = C::Superclass::classRecord();
    Class* record = newClassRecord(
        name, superclass, sizeof(C), std::is_abstract_v<C> ? nullptr : &ClassBuilder<C>::construct,
        ClassBuilder<C>::copyable ? &ClassBuilder<C>::copyConstruct : nullptr);
    if (inToolkit) record->info |= ClassIsToolkit;
    ClassBuilder<C> builder(record);
    C::describeClass(builder);
    finishClassRecord(record);
    return record;
}

struct ClassRegistration {
    explicit ClassRegistration(Class* (*record)()) { record(); }
};

} // namespace cohort

// Classes compiled into the toolkit library are marked as such (the library
// is built with COHORT_TOOLKIT_CLASS set); programs' classes are not.
#ifndef COHORT_TOOLKIT_CLASS
#define COHORT_TOOLKIT_CLASS false
#endif

#define COHORT_CLASS_CONCAT2(a, b) a##b
#define COHORT_CLASS_CONCAT(a, b) COHORT_CLASS_CONCAT2(a, b)

// Defines the class record of Cls; the block that follows registers its
// methods and instance variables through `c`.
#define COHORT_DEFINE_CLASS(Cls)                                                                   \
    ::cohort::Class* Cls::classRecord() {                                                          \
        static ::cohort::Class* const record =                                                     \
            ::cohort::defineClass<Cls>(#Cls, COHORT_TOOLKIT_CLASS);                                \
        return record;                                                                             \
    }                                                                                              \
    static const ::cohort::ClassRegistration COHORT_CLASS_CONCAT(cohortRegistration_,              \
                                                                 __COUNTER__){&Cls::classRecord};  \
    void Cls::describeClass([[maybe_unused]] ::cohort::ClassBuilder<Cls>& c)
