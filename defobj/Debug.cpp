// Debugging routines: descriptions on standard error and sending messages
// by name, each complaining on standard error when it cannot.
#include <cstdio>

#include "defobj/Class.h"
#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/OutputStream.h"
#include "defobj/Zone.h"

namespace cohort {

// One stream on standard error, built in internalZone on the first call and answered to every
// later call; the function-local static makes sure it is built only once.
id debugStream() {
    static id stream = OutputStream_c::create_setFileStream(
        creationClass(OutputStream_c::classRecord()), internalZone, stderr);
    return stream;
}

namespace {

// xfprint/xfprintid: a walk over the members of anything that can describe
// them; others get a complaint and their own line.
void describeEach(Object_s* object, Sel each, const char* complaint) {
    // An object that answers the walk gets it with the debug stream. Any other object gets the
    // complaint and then its own describeID, so the output still names it.
    if (object->respondsTo(each)) {
        object->perform_with(each, debugStream());
        return;
    }
    std::fputs(complaint, stderr);
    object->describeID(debugStream());
}

} // namespace

void Object_s::xprint() { describe(debugStream()); }
void Object_s::xprintid() { describeID(debugStream()); }
void Object_s::xfprint() {
    describeEach(this, MSG("describeForEach:"),
                 "xfprint: object does not respond to describeForEach:\n> object is: ");
}
void Object_s::xfprintid() {
    describeEach(this, MSG("describeForEachID:"),
                 "xfprintid: object does not respond to describeForEachID:\n> object is: ");
}

namespace {

// Sends a debugging message to an object, or says why it cannot.
void sendDebug(id object, const char* message, const char* nilText) {
    // The message is looked up by name and performed, so the object's own xprint (or xfprint and
    // so on) runs through dispatch.
    if (!object) {
        std::fputs(nilText, stderr);
        return;
    }
    object->perform(internMessage(message));
}

} // namespace

void xprint(id object) { sendDebug(object, "xprint", "xprint: object is nil\n"); }
void xprintid(id object) { sendDebug(object, "xprintid", "xprintid: object is nil\n"); }
void xfprint(id object) { sendDebug(object, "xfprint", "xfprint: object is nil\n"); }
void xfprintid(id object) { sendDebug(object, "xfprintid", "xfprintid: object is nil\n"); }

void xsetname(id object, const char* name) {
    if (!object) {
        std::fputs("xsetname: object is nil\n", stderr);
        return;
    }
    Sel setName = MSG("setDisplayName:");
    if (!object->respondsTo(setName)) {
        std::fprintf(stderr, "xsetname: object %pdoes not respond to setDisplayName:\n",
                     static_cast<void*>(object));
        return;
    }
    // The name travels as an id because perform_with takes one; the receiver must treat it as a
    // char pointer.
    object->perform_with(setName, reinterpret_cast<id>(const_cast<char*>(name)));
}

void xexec(id object, const char* messageName) {
    if (!object) {
        std::fputs("object is nil", stderr);
        return;
    }
    // Checks run in order: nil object, unknown message name (findMessage answers null), then a
    // receiver that does not respond. Each failure prints its reason and returns without sending.
    Sel message = findMessage(messageName);
    if (!message) {
        std::fprintf(stderr, "message \"%s\" is not defined\n", messageName ? messageName : "");
        return;
    }
    if (!object->respondsTo(message)) {
        std::fprintf(stderr, "Object %p: %.64s does not respond to message %s\n",
                     static_cast<void*>(object), object->isa->name, messageName);
        return;
    }
    object->perform(message);
}

void xfexec(id collection, const char* messageName) {
    if (!collection) {
        std::fputs("object is nil", stderr);
        return;
    }
    Sel begin = MSG("begin:");
    if (!collection->respondsTo(begin)) {
        std::fprintf(stderr,
                     "object %p: %s does not respond to begin:\n(begin: is required by xfexec to "
                     "enumerate the members of a collection)\n",
                     static_cast<void*>(collection), collection->isa->name);
        return;
    }
    // getCount is read as an id, and a null answer means zero members. In that case nothing is
    // enumerated and no index is made.
    if (!collection->perform(MSG("getCount"))) {
        std::fputs("collection has no members\n", stderr);
        return;
    }
    // The index is made in scratchZone and walked until next answers nil, then dropped. Each
    // member goes through xexec, so a member that does not respond only prints a complaint and the
    // walk goes on.
    id index = collection->perform_with(begin, scratchZone);
    while (id member = index->perform(MSG("next"))) xexec(member, messageName);
    index->perform(MSG("drop"));
}

} // namespace cohort
