// libFuzzer target: archive text through the reader, the object builder and
// the archiver's loader. A malformed text must end in a clean error report:
// here the error unwinds to the next input instead of ending the process, and
// everything the text made goes with its zone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/Archiver.h"
#include "archive/InputStream.h"
#include "collections/LispIn.h"
#include "collections/TypePredicates.h"
#include "defobj/LispOut.h"
#include "defobj/OutputStream.h"
#include "defobj/TextCall.h"
#include "defobj/defobj.h"

using namespace cohort;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    _obj_bootstrap();
    return 0;
}

namespace {

// What an archiver loaded, it saves, and what it saves loads back whole: a
// save refuses (an error, unwound here) rather than write what a later
// start could not build.
void checkRoundTrip(Archiver_c* archive, Zone_c* zone) {
    char* text = nullptr;
    size_t length = 0;
    FILE* memory = open_memstream(&text, &length);
    if (!memory) return;
    auto* out = static_cast<Object_s*>(OutputStream_c::create_setFileStream(
        creationClass(OutputStream_c::classRecord()), zone, memory));
    bool saved = callFromText(
        [&] {
            ArchiveSaveScope saving;
            archive->lispOutArchiver(out);
        },
        nullptr);
    out->drop();
    std::fclose(memory);
    if (saved) {
        FILE* in = fmemopen(text, length, "r");
        auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
            creationClass(InputStream_c::classRecord()), zone, in));
        auto* back = static_cast<Archiver_c*>(
            Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), zone));
        back->setInhibitLoadFlag(true);
        back->createEnd();
        std::string report;
        // Entries it could not build go back as read, and again fail.
        if (!callFromText([&] { back->lispLoadArchiver(stream->getExpr()); }, &report) ||
            back->countObjects(true) !=
                archive->countObjects(true) + archive->countObjects(false) ||
            back->countLeftOut() != archive->countLeftOut()) {
            std::fprintf(stderr, "saved archive does not load back whole:\n%s\n%s\n", text,
                         report.c_str());
            std::abort();
        }
        back->drop();
        stream->drop();
        std::fclose(in);
    }
    std::free(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0'); // fmemopen wants a buffer even for no text
    FILE* file = fmemopen(text.data(), size ? size : 1, "r");
    if (!file) return 0;
    auto* zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    // Errors unwind as they do for a script's call, to the next expression
    // or the next input.
    callFromText(
        [&] {
            auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
                creationClass(InputStream_c::classRecord()), zone, file));
            for (int n = 0; n < 16; ++n) {
                id expression = stream->getExpr();
                if (!expression) break;
                if (!listp(expression)) continue;
                callFromText(
                    [&] {
                        auto* archive = static_cast<Archiver_c*>(Archiver_c::createBegin(
                            creationClass(Archiver_c::classRecord()), zone));
                        archive->setInhibitLoadFlag(true);
                        archive->createEnd();
                        archive->lispLoadArchiver(expression);
                        checkRoundTrip(archive, zone);
                    },
                    nullptr);
                callFromText([&] { lispIn(zone, expression); }, nullptr);
            }
        },
        nullptr);
    zone->drop();
    std::fclose(file);
    return 0;
}
