// MemberCall_c: a C++ function given each member of a walk. A for-each
// action walks with the message "_callWith:" and the call as its argument,
// so the walk's order, shuffler and rules for members that come and go are
// those of any message; made in C++, the walk calls the function itself on
// each member rather than send the message. The function reads the member
// as the C++ class it takes, checked once for each class met in a row:
//
//     group->createActionForEach_message_(people, callWithMessage(),
//                                         memberCall(zone, [](Person* p) { ... }));
//
// A model's walks take such a function directly (StepModel::eachAtRandom).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "defobj/Create.h"
#include "defobj/Object_s.h"

namespace cohort {

// The class a one-argument function takes (a lambda, say): Agent for a
// function of `Agent*`.
template <class F> struct MemberArgument : MemberArgument<decltype(&F::operator())> {};
template <class C, class R, class A> struct MemberArgument<R (C::*)(A*) const> { using type = A; };
template <class C, class R, class A> struct MemberArgument<R (C::*)(A*)> { using type = A; };
template <class R, class A> struct MemberArgument<R (*)(A*)> { using type = A; };

// A member function of `object` as a function of one Agent, for the walks
// and counts that take one: (object->*fn)(agent).
template <class C, class R, class Agent> auto bindMember(C* object, R (C::*fn)(Agent*)) {
    return [object, fn](Agent* a) -> R { return (object->*fn)(a); };
}

// `member` as an Agent; the first member of each class met in a row is
// checked (`checked` keeps that class), and one of another C++ class is
// refused with a clear error rather than read as an Agent.
void refuseMemberOfClass(id member, const char* expected);
template <class Agent> Agent* memberAs(id member, const Class*& checked) {
    if constexpr (std::is_same_v<Agent, Object>) {
        return member;
    } else {
        if (member->isa != checked) [[unlikely]] {
            if (!dynamic_cast<Agent*>(member))
                refuseMemberOfClass(member, Agent::classRecord()->name);
            checked = member->isa;
        }
        return static_cast<Agent*>(member);
    }
}

class MemberCall_c : public CreateDrop {
    COHORT_CLASS(MemberCall_c, CreateDrop)
    std::function<void(id)> call;

    // Made in the zone of what walks with it; scripts cannot drop it from
    // under the walk (it is dropped with its zone).
    id createEnd() override;
    ~MemberCall_c() override;
};

// The message a walk sends with a MemberCall_c.
Sel callWithMessage();

// A call of `fn` (a function of one `Agent*`) on each member it is sent to.
template <class F> MemberCall_c* memberCall(id aZone, F&& fn) {
    using Agent = typename MemberArgument<std::decay_t<F>>::type;
    auto* made = createBegin<MemberCall_c>(aZone);
    made->call = [fn = std::forward<F>(fn), checked = static_cast<const Class*>(nullptr)](
                     id member) mutable { fn(memberAs<Agent>(member, checked)); };
    return createEnd(made);
}

} // namespace cohort
