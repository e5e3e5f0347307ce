// A call site that sends one message over and over. It keeps the methods it
// found for the last two classes it met, so a send is a compare and a call
// even when receivers of two classes alternate, as agents of two kinds in
// one list do. Its users: forEach: (sendToEach in collections/
// Collection_any.cpp), a display drawing its objects (space/
// Object2dDisplay.h) and zezudod's ants and space. The scheduling engine
// does not use it: a message action keeps a SendCache (activity/Action.h);
// a for-each walk keeps a TwoClassCache, as a site does, for its members.
//
// A site is written when it resolves, so it belongs to one caller (one
// thread); plain sends (perform:) write nothing and share nothing.
#pragma once

#include "defobj/Class.h"

namespace cohort {

// The methods one message found in the last two classes met, while the
// dispatch tables stay as they were (their generation). SendSite sends
// through one; a for-each walk keeps one for its members.
class TwoClassCache {
  public:
    // Whether the method of class `c` is kept; it is then in `method` (null
    // when `c` does not answer the message).
    bool find(const Class* c, const Method*& method) const {
        if (generation_ == currentDispatchGeneration()) [[likely]] {
            if (classes_[0] == c) [[likely]] {
                method = methods_[0];
                return true;
            }
            if (classes_[1] == c) {
                method = methods_[1];
                return true;
            }
        }
        return false;
    }
    // Looks `message` up in `c` and keeps what it found as the newest entry;
    // the older entry makes room.
    const Method* resolve(const Class* c, Sel message);
    void clear() { *this = TwoClassCache(); }

  private:
    uint32_t generation_ = 0;
    const Class* classes_[2] = {};
    const Method* methods_[2] = {};
};

class SendSite {
  public:
    SendSite() = default;
    explicit SendSite(Sel message) : message_(message) {}

    Sel message() const { return message_; }
    void setMessage(Sel message) { *this = SendSite(message); }

    // The method the receiver's current class runs for the message, or null.
    const Method* methodFor(const Object* receiver) {
        const Method* m;
        if (cache_.find(receiver->isa, m)) [[likely]]
            return m;
        return cache_.resolve(receiver->isa, message_);
    }

    // Sends the message as perform: does, with up to three word-sized
    // arguments; a message the class does not answer goes to `forward`.
    id send(Object* receiver, id a = nullptr, id b = nullptr, id c = nullptr) {
        if (const Method* m = methodFor(receiver)) [[likely]]
            return m->performEntry(receiver, message_, a, b, c);
        return receiver->sendUnrecognized(message_, a, b, c, givenCount());
    }

  private:
    unsigned givenCount() const;

    Sel message_ = nullptr;
    TwoClassCache cache_;
};

} // namespace cohort
