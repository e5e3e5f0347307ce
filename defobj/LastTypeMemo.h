// One answer about an object's C++ type, kept for the last type asked.
// A dynamic_cast across the library's boundary compares type names: too
// dear where one kind of object is asked about again and again (a birth in
// a model, a removal during a walk). Single-threaded, as the toolkit is.
#pragma once

#include <typeinfo>

namespace cohort {

template <class Answer> class LastTypeMemo {
  public:
    // The answer for `object`'s type: ask() again only when the type changed.
    template <class Object, class Ask> Answer operator()(const Object* object, Ask&& ask) {
        const std::type_info* type = &typeid(*object);
        if (type != lastType) {
            answer = ask();
            lastType = type;
        }
        return answer;
    }

  private:
    const std::type_info* lastType = nullptr;
    Answer answer{};
};

} // namespace cohort
