// Counting the members of a list that pass a test, the data series a model
// records most ("the fraction of happy people"):
//
//     double happyFraction() { return fractionWhere(people, [](Person* p) { return p->happy; }); }
//
// The test takes the members' C++ class; a member of another class is
// refused with a clear error, not read as one.
#pragma once

#include <type_traits>
#include <utility>

#include "collections/List.h"
#include "defobj/MemberCall.h"

namespace cohort {

// How many members of `list` pass test(member).
template <class Test> unsigned countWhere(List_any* list, Test&& test) {
    using Member = typename MemberArgument<std::decay_t<Test>>::type;
    const Class* checked = nullptr;
    unsigned passed = 0;
    list->forEachMember([&](id m) { passed += test(memberAs<Member>(m, checked)) ? 1 : 0; });
    return passed;
}

// That count over the list's: 0 for an empty list.
template <class Test> double fractionWhere(List_any* list, Test&& test) {
    const unsigned all = list->getCount();
    return all ? static_cast<double>(countWhere(list, std::forward<Test>(test))) / all : 0.0;
}

// The same with a member function of `object` as the test:
//     fractionWhere(people, this, &Model::isHappy)
template <class C, class Member>
unsigned countWhere(List_any* list, C* object, bool (C::*test)(Member*)) {
    return countWhere(list, bindMember(object, test));
}
template <class C, class Member>
double fractionWhere(List_any* list, C* object, bool (C::*test)(Member*)) {
    return fractionWhere(list, bindMember(object, test));
}

} // namespace cohort
