// The object message bridge: every object is a Tcl command. A call whose
// words are an object's command, atOffset:, 3, put: and another object's
// name sends atOffset:put: with 3 and that object, each argument converted
// from its text by the method's type codes; the result comes back as text.
//
// Objects are named by registration (TclInterp), by class name (a command
// per class), or by address: "Class@0x0x55d0..." (this bridge's form) and
// "Class@0x55d0..." (getObjectName's), which the `unknown` handler routes
// here. An address is answered only when it names a live object.
#pragma once

#include <cstdint>

#include "defobj/Object.h"

struct Tcl_Interp;
struct Tcl_Obj;

namespace cohort {

// What name decoding answers for text that names no object.
inline id notAnObject() { return reinterpret_cast<id>(~uintptr_t{0}); }

// The bridge's name of an object: "%s@0x%p" with its class name, "nil" for
// null. The text is in one static buffer, replaced by the next call.
const char* objectTclName(const Object* object);

// Decodes either name form: the live object, nil for "nil", "Nil" and "0x0",
// a class by its name, otherwise notAnObject().
id objectForTclName(const char* text);

// The same, then the registry of the interpreter's TclInterp, if any.
id objectForTclName(Tcl_Interp* interp, const char* text);

// A Tcl command `name` that sends messages to `object`.
void createObjectCommand(Tcl_Interp* interp, id object, const char* name);
void deleteObjectCommand(Tcl_Interp* interp, const char* name);

// A command per compiled class, named by the class's name.
void registerClassCommands(Tcl_Interp* interp);

// A command per creatable type whose handle is a class ("List", "Zone", ...),
// sending to that handle, so scripts create objects as C++ code does.
void registerTypeCommands(Tcl_Interp* interp);

// The handler of every object command: word 0 the command, word 1 the first
// part of the message name.
int dispatchObjectCommand(void* receiver, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Installs the bridge in an interpreter; always answers TCL_OK.
int TclBridge_Init(Tcl_Interp* interp);

// The interpreter new TclObject proxies send to (the last one initialized).
Tcl_Interp* defaultTclObjectInterp();

// The longest message name a script may send.
constexpr unsigned MaxMessageNameLength = 255;

} // namespace cohort
