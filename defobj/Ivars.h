// COHORT_IVARS registers several instance variables of the class being
// described at once, each under its own name (a model's parameters):
//
//     COHORT_DEFINE_CLASS(Schelling) { COHORT_IVARS(side, people, radius); }
//
// is c.ivar<&Schelling::side>("side"); and so on, for up to 16 variables.
#pragma once

#include <type_traits>

#include "defobj/ClassBuilder.h"

namespace cohort {

// The primary template is left undefined, so BuiltClass compiles only for a ClassBuilder<C> and
// yields C.
template <class Builder> struct BuilderTraits;
template <class C> struct BuilderTraits<ClassBuilder<C>> {
    using Class = C;
};
// The class a ClassBuilder (or a reference to one) describes.
template <class Builder>
using BuiltClass = typename BuilderTraits<std::remove_cvref_t<Builder>>::Class;

} // namespace cohort

// Registers one ivar under the member's own spelling (#name). It finds the class through
// decltype(c), so it works only where the builder is named c.
#define COHORT_IVAR_NAMED(name) c.ivar<&::cohort::BuiltClass<decltype(c)>::name>(#name);
// Each COHORT_IVARS_N registers its first argument and hands the rest to COHORT_IVARS_(N-1),
// ending at one.
#define COHORT_IVARS_1(m, a) m(a)
#define COHORT_IVARS_2(m, a, ...) m(a) COHORT_IVARS_1(m, __VA_ARGS__)
#define COHORT_IVARS_3(m, a, ...) m(a) COHORT_IVARS_2(m, __VA_ARGS__)
#define COHORT_IVARS_4(m, a, ...) m(a) COHORT_IVARS_3(m, __VA_ARGS__)
#define COHORT_IVARS_5(m, a, ...) m(a) COHORT_IVARS_4(m, __VA_ARGS__)
#define COHORT_IVARS_6(m, a, ...) m(a) COHORT_IVARS_5(m, __VA_ARGS__)
#define COHORT_IVARS_7(m, a, ...) m(a) COHORT_IVARS_6(m, __VA_ARGS__)
#define COHORT_IVARS_8(m, a, ...) m(a) COHORT_IVARS_7(m, __VA_ARGS__)
#define COHORT_IVARS_9(m, a, ...) m(a) COHORT_IVARS_8(m, __VA_ARGS__)
#define COHORT_IVARS_10(m, a, ...) m(a) COHORT_IVARS_9(m, __VA_ARGS__)
#define COHORT_IVARS_11(m, a, ...) m(a) COHORT_IVARS_10(m, __VA_ARGS__)
#define COHORT_IVARS_12(m, a, ...) m(a) COHORT_IVARS_11(m, __VA_ARGS__)
#define COHORT_IVARS_13(m, a, ...) m(a) COHORT_IVARS_12(m, __VA_ARGS__)
#define COHORT_IVARS_14(m, a, ...) m(a) COHORT_IVARS_13(m, __VA_ARGS__)
#define COHORT_IVARS_15(m, a, ...) m(a) COHORT_IVARS_14(m, __VA_ARGS__)
#define COHORT_IVARS_16(m, a, ...) m(a) COHORT_IVARS_15(m, __VA_ARGS__)
// Counts arguments: the user's arguments push the list of macro names rightward, so N falls on the
// one matching their count. For (side, people, radius), positions 1 to 3 are the names and
// COHORT_IVARS_16 sits at position 4, which puts COHORT_IVARS_3 at position 17. More than 16
// arguments leave a user argument at N.
#define COHORT_IVARS_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, \
                          N, ...)                                                              \
    N
// Picks the chain for the argument count, then applies it to COHORT_IVAR_NAMED followed by the
// arguments.
#define COHORT_IVARS(...)                                                                     \
    COHORT_IVARS_PICK(__VA_ARGS__, COHORT_IVARS_16, COHORT_IVARS_15, COHORT_IVARS_14,         \
                      COHORT_IVARS_13, COHORT_IVARS_12, COHORT_IVARS_11, COHORT_IVARS_10,     \
                      COHORT_IVARS_9, COHORT_IVARS_8, COHORT_IVARS_7, COHORT_IVARS_6,         \
                      COHORT_IVARS_5, COHORT_IVARS_4, COHORT_IVARS_3, COHORT_IVARS_2,         \
                      COHORT_IVARS_1)                                                         \
    (COHORT_IVAR_NAMED, __VA_ARGS__)
