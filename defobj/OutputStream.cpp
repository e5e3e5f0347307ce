/*
 * Registers the messages of OutputStream_c and implements its creation and catC:, which writes
 * text to the stream's file as given, adding no newline or formatting.
 */
#include "defobj/OutputStream.h"

#include "defobj/ClassBuilder.h"
#include "defobj/Symbol.h"

namespace cohort {

COHORT_DEFINE_CLASS(OutputStream_c) {
    c.classMethod<&OutputStream_c::create_setFileStream>("create:setFileStream:");
    c.creating();
    c.method<&OutputStream_c::setFileStream>("setFileStream:");
    c.using_();
    c.method<&OutputStream_c::getFileStream>("getFileStream");
    c.method<&OutputStream_c::catC>("catC:");
}

// The file is set between createBegin and createEnd, so the stream already holds its file when
// createEnd runs.
id OutputStream_c::create_setFileStream(Class* type, id aZone, FILE* file) {
    auto* stream = static_cast<OutputStream_c*>(CreateDrop_s::createBegin(type, aZone));
    stream->fileStream = file;
    return stream->createEnd();
}

void OutputStream_c::catC(const char* text) {
    // Null text raises InvalidArgument instead of reaching fputs.
    if (!text) RAISE(InvalidArgument, "> argument is nil\n");
    std::fputs(text, fileStream);
}

} // namespace cohort
