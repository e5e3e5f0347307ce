// libFuzzer target: archive text through the reader, the object builder and
// the archiver's loader. A malformed text must end in a clean error report:
// here the report's error unwinds to the next input instead of ending the
// process, and everything the text made goes with its zone.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "collections/TypePredicates.h"
#include "defobj/Archiver.h"
#include "defobj/InputStream.h"
#include "defobj/LispIn.h"
#include "defobj/defobj.h"

using namespace cohort;

namespace {

struct ErrorRaised {};
[[noreturn]] void unwind() {
    throw ErrorRaised{};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    _obj_bootstrap();
    setErrorTrap(&unwind);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0'); // fmemopen wants a buffer even for no text
    FILE* file = fmemopen(text.data(), size ? size : 1, "r");
    if (!file) return 0;
    auto* zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    try {
        auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
            creationClass(InputStream_c::classRecord()), zone, file));
        for (int n = 0; n < 16; ++n) {
            id expression = stream->getExpr();
            if (!expression) break;
            if (!listp(expression)) continue;
            try {
                auto* archive = static_cast<Archiver_c*>(
                    Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), zone));
                archive->setInhibitLoadFlag(true);
                archive->createEnd();
                archive->lispLoadArchiver(expression);
            } catch (ErrorRaised&) {
            }
            try {
                lispIn(zone, expression);
            } catch (ErrorRaised&) {
            }
        }
    } catch (ErrorRaised&) {
    }
    zone->drop();
    std::fclose(file);
    return 0;
}
