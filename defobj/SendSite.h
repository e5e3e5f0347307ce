// A call site that sends one message over and over. It keeps the methods it
// found for the last two classes it met, so a send is a compare and a call
// even when receivers of two classes alternate, as agents of two kinds in
// one list do. Its users: forEach: (sendToEach in collections/
// Collection_any.cpp), a display drawing its objects (space/
// Object2dDisplay.h) and zezudod's ants and space. The scheduling engine
// does not use it: a message action keeps a SendCache (activity/Action.h)
// and a for-each walk its own two entries (ForEachIndex_c::sendTwoClasses).
//
// A site is written when it resolves, so it belongs to one caller (one
// thread); plain sends (perform:) write nothing and share nothing.
#pragma once

#include "defobj/Class.h"

namespace cohort {

class SendSite {
  public:
    SendSite() = default;
    explicit SendSite(Sel message) : message_(message) {}

    Sel message() const { return message_; }
    void setMessage(Sel message) { *this = SendSite(message); }

    // The method the receiver's current class runs for the message, or null.
    const Method* methodFor(const Object* receiver) {
        const Class* c = receiver->isa;
        // Tables changed since the methods were found: find them again.
        if (generation_ == currentDispatchGeneration()) [[likely]] {
            if (classes_[0] == c) [[likely]]
                return methods_[0];
            if (classes_[1] == c) return methods_[1];
        }
        return resolve(c);
    }

    // Sends the message as perform: does, with up to three word-sized
    // arguments; a message the class does not answer goes to `forward`.
    id send(Object* receiver, id a = nullptr, id b = nullptr, id c = nullptr) {
        if (const Method* m = methodFor(receiver)) [[likely]]
            return m->performEntry(receiver, message_, a, b, c);
        return receiver->sendUnrecognized(message_, a, b, c, givenCount());
    }

  private:
    const Method* resolve(const Class* c);
    unsigned givenCount() const;

    Sel message_ = nullptr;
    uint32_t generation_ = 0;
    const Class* classes_[2] = {};
    const Method* methods_[2] = {};
};

} // namespace cohort
