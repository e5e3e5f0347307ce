#include "defobj/SendSite.h"

#include <algorithm>

namespace cohort {

const Method* TwoClassCache::resolve(const Class* c, Sel message) {
    uint32_t now = currentDispatchGeneration();
    if (generation_ != now) {
        classes_[0] = classes_[1] = nullptr;
        methods_[0] = methods_[1] = nullptr;
        generation_ = now;
    }
    const Method* m = message ? c->lookup(message) : nullptr;
    // The newest class in front: a walk meets it again first.
    classes_[1] = classes_[0];
    methods_[1] = methods_[0];
    classes_[0] = c;
    methods_[0] = m;
    return m;
}

unsigned SendSite::givenCount() const {
    return message_ ? std::min(message_->argCount, 3u) : 0;
}

} // namespace cohort
