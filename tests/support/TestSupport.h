// Shared helpers of the toolkit's tests.
#pragma once

#include <string>

#include "defobj/defobj.h"

namespace cohort::test {

// Brings the object foundation up once per test program.
inline void ensureFoundation() { _obj_bootstrap(); }

// Collects what descriptions append to it with catC:.
class TextSink : public CreateDrop {
    COHORT_CLASS(TextSink, CreateDrop)

    std::string text;
    void catC(const char* s) { text += s; }
};

} // namespace cohort::test
