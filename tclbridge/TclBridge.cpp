#include "tclbridge/TclBridge.h"

#include <tcl.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "defobj/Class.h"
#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/TextCall.h"
#include "defobj/TypeCode.h"
#include "defobj/ValueText.h"
#include "tclbridge/TclBridgeList.h"
#include "tclbridge/TclInterp.h"
#include "tclbridge/TclObject.h"

namespace cohort {

namespace {

Tcl_Interp* defaultInterp = nullptr;

// The `unknown` handler: names with "@0x" go to the bridge, anything else
// to the handler that was there before. The words are passed on as a list,
// never evaluated a second time.
const char* const InstallScript =
    "if {[llength [info procs unknown]]} { \n"
    "   rename unknown unknown_pre_tclBridge \n"
    " } \n"
    " proc unknown {name args} {\n"
    "   if {[string match *%c0x* $name]} {\n"
    "     return [uplevel 1 [linsert $args 0 tclBridge_msg_send $name]]\n"
    "   } else {\n"
    "     if {[llength [info procs unknown_pre_tclBridge]]} {\n"
    "       unknown_pre_tclBridge $name $args\n"
    "     } else {\n"
    "       error \"in unknown: invalid command name: $name\"\n"
    "     }\n"
    "   }\n"
    " }\n";

void setResult(Tcl_Interp* interp, const std::string& text) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

template <class... A>
std::string format(const char* fmt, A... args) {
    int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, args...);
    text.pop_back();
    return text;
}

// The type code with its qualifiers (r n N o O R V) skipped.
const char* bareCode(const char* type) {
    while (*type && std::strchr("rnNoORV", *type)) ++type;
    return type;
}

bool isTclObject(id object) {
    return object && !object->isClass() && object->isKindOf(TclObject::classRecord());
}

bool isBridgeList(id object) {
    return object && !object->isClass() && object->isKindOf(TclBridgeList::classRecord());
}

const char* errorInfoOf(Tcl_Interp* interp) {
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    return info ? info : Tcl_GetStringResult(interp);
}

// ---- Argument conversion ------------------------------------------------------------

// A whole word as a number, blanks around it allowed (white space before,
// spaces and tabs after); any 64-bit number, of which the code keeps the low
// bits. A character is the word's first.
ValueRules wordRules(char code) {
    ValueRules rules;
    rules.blanksBefore = true;
    rules.tail = ValueTail::Blanks;
    rules.negativeUnsigned = true;
    rules.lowBits = true;
    if (code == 'c') {
        rules.characters = CharacterText::FirstCharacter;
        rules.tail = ValueTail::Ignore;
    }
    return rules;
}

// Blanks after the hex digits of a pointer, as after a number.
bool wholeWord(const char* word, const char* end) {
    if (end == word) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

// Pointers the bridge has answered to scripts: the only ones it takes back.
std::unordered_set<uintptr_t>& pointersGiven() {
    static auto* given = new std::unordered_set<uintptr_t>; // lives for the whole run
    return *given;
}

// Converts one argument word by its type code into `out`; on failure sets
// the result and answers false.
bool convertArgument(Tcl_Interp* interp, const char* word, const std::string& type,
                     TypedValue* out) {
    const char* code = bareCode(type.c_str());
    out->type = *code;
    auto unconvertible = [&] {
        setResult(interp, format("tclBridge: cannot convert \"%s\" to type %s", word,
                                 type.c_str()));
        return false;
    };
    switch (*code) {
    case '*':
        // A writable buffer would be Tcl's own string, written past its end.
        if (type[0] != 'r') {
            setResult(interp, format("tclBridge: a script cannot supply a writable buffer (type "
                                     "%s)",
                                     type.c_str()));
            return false;
        }
        out->v.s = word;
        return true;
    case '@': {
        id object = objectForTclName(interp, word);
        if (object == notAnObject()) {
            setResult(interp, format("Expected objc object, got %s instead.\n", word));
            return false;
        }
        out->v.o = object;
        return true;
    }
    case '#': {
        // A class by its name or its address name, or nil.
        id found = objectForTclName(interp, word);
        if (found == notAnObject() || (found && !isClassRecord(found))) {
            setResult(interp, format("tclBridge: %s names no class", word));
            return false;
        }
        out->v.c = static_cast<Class*>(found);
        return true;
    }
    case ':': {
        // Never interned from text: a name no code uses names no method.
        Sel message = findMessage(word);
        if (!message) {
            setResult(interp, format("tclBridge: %s names no message", word));
            return false;
        }
        out->v.m = message;
        return true;
    }
    case 'c':
    case 'C':
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
    case 'f':
    case 'd':
        if (parseValue(*code, word, out, wordRules(*code)) != ValueFault::None)
            return unconvertible();
        return true;
    case '^': {
        if (word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return unconvertible();
        errno = 0;
        char* end = nullptr;
        unsigned long long address = std::strtoull(word + 2, &end, 16);
        if (errno || !wholeWord(word + 2, end)) return unconvertible();
        // A script may hand back only null or a pointer the bridge gave it,
        // and never a function: any other address would be a wild pointer.
        if (address && (code[1] == '?' || !pointersGiven().count(address))) {
            setResult(interp, format("tclBridge: %s is not a pointer this interpreter was given",
                                     word));
            return false;
        }
        out->v.p = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
        return true;
    }
    default: {
        std::string text = format("Tcl can't handle arg type %s", type.c_str());
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        setResult(interp, text);
        return false;
    }
    }
}

// A class comes back as its name when the name finds it again, otherwise
// (a phase or customized class) as its address name.
const char* classTclName(Class* aClass) {
    if (aClass && lookupClass(aClass->name) != aClass) return objectTclName(aClass);
    return aClass ? aClass->name : "nil";
}

// An answered address that names nothing of its kind: an error, never read.
bool refuseAnswer(Tcl_Interp* interp, Sel message, const void* answer, const char* kind) {
    setResult(interp, format("tclBridge: %s answered 0x%" PRIxPTR ", which is not %s",
                             messageName(message), reinterpret_cast<uintptr_t>(answer), kind));
    return false;
}

// Sets the result from a method's result by its type code.
bool convertResult(Tcl_Interp* interp, Sel message, const std::string& type,
                   const TypedValue& r) {
    const char* code = bareCode(type.c_str());
    switch (*code) {
    case '*':
        setResult(interp, r.v.s ? r.v.s : "");
        return true;
    case '@':
        // Naming the object reads it: a word that is no live object (what
        // perform: answers for a number) must not be read.
        if (r.v.o && !isLiveObject(r.v.o))
            return refuseAnswer(interp, message, r.v.o, "a live object");
        setResult(interp, objectTclName(r.v.o));
        return true;
    case '#':
        if (r.v.c && !isClassRecord(r.v.c))
            return refuseAnswer(interp, message, r.v.c, "a class");
        setResult(interp, classTclName(r.v.c));
        return true;
    case ':':
        setResult(interp, r.v.m ? messageName(r.v.m) : "");
        return true;
    case 'c':
    case 'C':
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
    case 'f':
    case 'd': {
        // The number the value holds, whatever code it came with, shown as
        // the signature's code.
        TypedValue shown = TypedValue::of(*code == 'f' ? 'd' : *code);
        if (shown.isFloating()) shown.v.d = r.asDouble();
        else shown.v.i = r.asInteger();
        setResult(interp, formatValue(shown));
        return true;
    }
    case '^': {
        if (r.v.p) pointersGiven().insert(reinterpret_cast<uintptr_t>(r.v.p));
        TypedValue shown = TypedValue::of('^');
        shown.v.p = r.v.p;
        setResult(interp, formatValue(shown));
        return true;
    }
    case 'v':
        Tcl_ResetResult(interp);
        return true;
    default: {
        std::string text = format("Tcl can't handle ret type %s", type.c_str());
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        setResult(interp, text);
        return false;
    }
    }
}

// The argument area size of a signature (the number after the result code).
long argumentAreaSize(const std::string& signature) {
    const char* after = skipTypeCode(signature.c_str());
    return std::strtol(after, nullptr, 10);
}

// Sends a message to a TclObject proxy: its name, the message name and the
// argument words as list elements, evaluated in the proxy's interpreter.
int sendToTclObject(Tcl_Interp* interp, TclObject* proxy, const std::string& message,
                    const std::vector<const char*>& words) {
    Tcl_Interp* target = proxy->getInterp();
    if (!target) {
        std::fputs("TclObject interp not yet set\n", stderr);
        std::fflush(stderr);
        return TCL_ERROR;
    }
    Tcl_DString command;
    Tcl_DStringInit(&command);
    Tcl_DStringAppend(&command, proxy->getTclName(), -1);
    Tcl_DStringAppend(&command, " ", 1);
    Tcl_DStringAppend(&command, message.c_str(), -1);
    for (const char* word : words) Tcl_DStringAppendElement(&command, word);
    Tcl_DStringAppend(&command, "\n", 1);
    int code = Tcl_Eval(target, Tcl_DStringValue(&command));
    if (code != TCL_OK) {
        std::fprintf(stderr, "(tclBridge: messaging a TclObject:) %s\n", errorInfoOf(target));
        std::fprintf(stderr, "while evaluating: %s\n", Tcl_DStringValue(&command));
        std::fflush(stderr);
    }
    if (target != interp) Tcl_SetObjResult(interp, Tcl_GetObjResult(target));
    Tcl_DStringFree(&command);
    return code;
}

int msgSendCommand(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 2) {
        setResult(interp, "wrong # args: should be \"tclBridge_msg_send object message ...\"");
        return TCL_ERROR;
    }
    const char* name = Tcl_GetString(objv[1]);
    id receiver = objectForTclName(interp, name);
    if (receiver == notAnObject()) {
        setResult(interp, format("tclBridge: %s not recognized as an object", name));
        return TCL_ERROR;
    }
    return dispatchObjectCommand(receiver, interp, objc - 1, objv + 1);
}

int objectCommand(void* clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    return dispatchObjectCommand(clientData, interp, objc, objv);
}

} // namespace

// ---- Names ------------------------------------------------------------------------------

const char* objectTclName(const Object* object) {
    static char buffer[512];
    if (!object) return "nil";
    // The marker names nothing: its text decodes back to the marker.
    if (object == notAnObject()) {
        std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, ~uintptr_t{0});
        return buffer;
    }
    noteNamedToText(object);
    std::snprintf(buffer, sizeof buffer, "%s%c0x%p", const_cast<Object*>(object)->name(), '@',
                  static_cast<const void*>(object));
    return buffer;
}

id objectForTclName(const char* text) {
    bool recognized = false;
    id found = objectFromNameOrNull(text, &recognized);
    return recognized ? found : notAnObject();
}

id objectForTclName(Tcl_Interp* interp, const char* text) {
    id found = objectForTclName(text);
    if (found != notAnObject()) return found;
    TclInterp* owner = TclInterp::owning(interp);
    return owner ? owner->registeredObjectNamed(text) : notAnObject();
}

// ---- Commands ---------------------------------------------------------------------------

void createObjectCommand(Tcl_Interp* interp, id object, const char* name) {
    Tcl_CreateObjCommand(interp, name, &objectCommand, object, nullptr);
}

void deleteObjectCommand(Tcl_Interp* interp, const char* name) {
    Tcl_DeleteCommand(interp, name);
}

void registerClassCommands(Tcl_Interp* interp) {
    for (Class* c : allClasses()) createObjectCommand(interp, c, c->name);
}

void registerTypeCommands(Tcl_Interp* interp) {
    for (ProgramModule_c* module : allModules())
        for (Type_c* type : *module->types) {
            id handle = type->typeID ? *type->typeID : nullptr;
            if (handle && type->isCreatable() && isClassRecord(handle))
                createObjectCommand(interp, handle, type->getName());
        }
}

Tcl_Interp* defaultTclObjectInterp() { return defaultInterp; }

// ---- Dispatch -----------------------------------------------------------------------------

namespace {

int dispatch(id receiver, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

} // namespace

int dispatchObjectCommand(void* clientData, Tcl_Interp* interp, int objc,
                          Tcl_Obj* const objv[]) {
    // A toolkit error inside the send ends the send: a Tcl error with the
    // report, which `catch` sees.
    int code = TCL_ERROR;
    std::string report;
    if (!callFromText([&] { code = dispatch(static_cast<id>(clientData), interp, objc, objv); },
                      &report)) {
        setResult(interp, report);
        return TCL_ERROR;
    }
    return code;
}

namespace {

int dispatch(id receiver, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 2) {
        setResult(interp, "no method specified.");
        return TCL_ERROR;
    }

    // Keyword parts end with ":"; every other word is an argument.
    std::string message = Tcl_GetString(objv[1]);
    std::vector<const char*> words;
    for (int i = 2; i < objc; ++i) {
        int length = 0;
        const char* word = Tcl_GetStringFromObj(objv[i], &length);
        if (length > 0 && word[length - 1] == ':') message += word;
        else words.push_back(word);
        if (message.size() > MaxMessageNameLength) break;
    }
    if (message.size() > MaxMessageNameLength) {
        setResult(interp, format("tclBridge: message name longer than %u characters",
                                 MaxMessageNameLength));
        return TCL_ERROR;
    }

    if (!receiver) {
        setResult(interp, format("tclBridge: message %s sent to nil", message.c_str()));
        return TCL_ERROR;
    }
    // A split class named by a script sends through its handle, as its type
    // does: objects the script begins are then known unfinished until
    // createEnd.
    if (isClassRecord(receiver) && !static_cast<Class*>(receiver)->isMeta())
        receiver = static_cast<Class*>(receiver)->handle();

    if (message == "contents" && isBridgeList(receiver)) {
        auto* list = static_cast<TclBridgeList*>(receiver);
        Tcl_ResetResult(interp);
        for (unsigned i = 0; i < list->count(); ++i)
            Tcl_AppendElement(interp, objectTclName(list->objectAt(i)));
        return TCL_OK;
    }

    if (isTclObject(receiver))
        return sendToTclObject(interp, static_cast<TclObject*>(receiver), message, words);

    // Never interned here: a name no code has used names no method.
    Sel sel = findMessage(message.c_str());
    if (!receiver->respondsTo(sel)) {
        std::printf("%s does not respond to method %s\n", receiver->name(), message.c_str());
        std::fflush(stdout);
        setResult(interp, "object does not respond to method");
        return TCL_ERROR;
    }
    const Method* method = receiver->methodFor(sel);
    if (!method) {
        std::printf("class %s doesn't have method %s\n", receiver->name(), message.c_str());
        std::fflush(stdout);
        setResult(interp, "method is NULL");
        return TCL_ERROR;
    }

    if (Tcl_GetVar(interp, "tclBridgeDebug", TCL_GLOBAL_ONLY)) {
        std::printf("tclBridge: message %s, %d words\n", message.c_str(), objc);
        std::printf("tclBridge: argument area %ld, signature %s\n",
                    argumentAreaSize(method->signature), method->signature.c_str());
        std::printf("tclBridge: %u arguments expected\n", method->argCount);
        for (size_t i = 0; i < words.size(); ++i)
            std::printf("tclBridge: argument %zu: %s (%s)\n", i, words[i],
                        i < method->argTypes.size() ? method->argTypes[i].c_str() : "extra");
        std::fflush(stdout);
    }

    if (words.size() < method->argCount) {
        setResult(interp, format("tclBridge: %s takes %u arguments, %zu given", message.c_str(),
                                 method->argCount, words.size()));
        return TCL_ERROR;
    }
    if (method->internal) {
        setResult(interp, "tclBridge: " + checkTextCall(receiver, method, nullptr));
        return TCL_ERROR;
    }
    std::vector<TypedValue> args(method->argCount);
    for (unsigned i = 0; i < method->argCount; ++i)
        if (!convertArgument(interp, words[i], method->argTypes[i], &args[i])) return TCL_ERROR;
    if (std::string refused = checkTextCall(receiver, method, args.data()); !refused.empty()) {
        setResult(interp, "tclBridge: " + refused);
        return TCL_ERROR;
    }

    TypedValue result = receiver->performv(sel, ArgFrame{args.data(), method->argCount});
    noteTextCallDone(receiver, method, result);
    return convertResult(interp, sel, method->resultType, result) ? TCL_OK : TCL_ERROR;
}

} // namespace

// ---- Installation -------------------------------------------------------------------------

int TclBridge_Init(Tcl_Interp* interp) {
    defaultInterp = interp;
    registerClassCommands(interp);
    Tcl_CreateObjCommand(interp, "tclBridge_msg_send", &msgSendCommand, nullptr, nullptr);
    std::string script = format(InstallScript, '@');
    if (Tcl_Eval(interp, script.c_str()) != TCL_OK) {
        std::fprintf(stderr, "tclBridge: Error during TclBridge_Init:\n");
        std::fprintf(stderr, "%s", Tcl_GetStringResult(interp));
        std::fflush(stderr);
    }
    return TCL_OK;
}

} // namespace cohort
