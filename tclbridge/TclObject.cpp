/*
 * Defines the TclObject proxy: its class record, creation with a private copy of the Tcl name
 * bound to the bridge's default interpreter, the respondsTo check, and forward, which turns a
 * message the class does not answer into a Tcl command. forward takes argument types from any
 * class that declares the same message name, appends each argument as one list-quoted word after
 * the command name, and evaluates the line at global level. On every path, including errors, the
 * answer is the proxy itself. free releases the name copy before the base free.
 */
#include "tclbridge/TclObject.h"

#include <tcl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "defobj/ClassBuilder.h"
#include "defobj/ValueText.h"
#include "defobj/Zone.h"
#include "tclbridge/TclBridge.h"

namespace cohort {

COHORT_DEFINE_CLASS(TclObject) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&TclObject::newName>("newName:");
    c.method<&TclObject::respondsTo>("respondsTo:");
    c.method<&TclObject::getTclName>("getTclName");
    c.method<&TclObject::free>("free");
    c.ivar<&TclObject::_interp>("_interp");
    c.ivar<&TclObject::_tclName>("_tclName");
}

namespace {

// The method any class declares under this message name (instance or
// class-level), for its argument types.
const Method* anyMethodNamed(Sel message) {
    // A null selector has no name to match, so no class is searched.
    if (!message) return nullptr;
    // The first class in allClasses order that declares the message supplies the types, checking
    // its instance side before its metaclass; two classes declaring the name with different
    // argument types resolve to whichever comes first.
    for (Class* c : allClasses()) {
        if (const Method* m = c->lookup(message)) return m;
        if (const Method* m = c->meta()->lookup(message)) return m;
    }
    return nullptr;
}

} // namespace

TclObject* TclObject::make(const char* name) {
    return static_cast<TclObject*>(newName(classRecord(), name));
}

id TclObject::newName(Class* self, const char* name) {
    auto* proxy = static_cast<TclObject*>(Object::alloc(self));
    // A null name is stored as an empty string; n counts the terminating NUL, so "w1" gives n = 3.
    size_t n = std::strlen(name ? name : "") + 1;
    proxy->_tclName = static_cast<char*>(xmalloc(n));
    std::memcpy(proxy->_tclName, name ? name : "", n);
    proxy->_interp = defaultTclObjectInterp();
    return proxy;
}

bool TclObject::respondsTo(Sel message) const {
    if (!message) return false;
    // A method of the proxy's own class answers without consulting Tcl.
    if (isa->lookup(message)) return true;
    if (!_interp) return false;
    // The command is the Tcl name joined directly to the message name, so "w1" and "foo:" give
    // "w1foo:"; Tcl_GetCommandInfo returns nonzero only when that command exists.
    std::string command = std::string(_tclName) + messageName(message);
    Tcl_CmdInfo info;
    return Tcl_GetCommandInfo(_interp, command.c_str(), &info) != 0;
}

TypedValue TclObject::forward(Sel message, ArgFrame frame) {
    // The proxy as an object-typed value is the answer on every path, so no Tcl result ever
    // reaches the sender.
    TypedValue self;
    self.type = '@';
    self.v.o = this;
    if (!_interp) {
        std::fprintf(stderr, "interp not set yet, %s\n", messageName(message));
        return self;
    }
    // The trailing space separates the command name from the first argument word.
    std::string command = std::string(_tclName) + messageName(message) + " ";
    // If the global Tcl variable bridgedebug exists, whatever its value, each forwarded selector
    // is printed.
    if (Tcl_GetVar(_interp, "bridgedebug", TCL_GLOBAL_ONLY)) {
        std::printf("selector: %s\n", messageName(message));
        std::fflush(stdout);
    }
    // The proxy's class does not declare the message, so its argument types must come from some
    // other class that does.
    const Method* method = anyMethodNamed(message);
    if (!method) {
        std::fprintf(stderr, "method not found, %s\n", messageName(message));
        return self;
    }
    Tcl_DString text;
    Tcl_DStringInit(&text);
    Tcl_DStringAppend(&text, command.c_str(), -1);
    for (size_t i = 0; i < method->argTypes.size(); ++i) {
        // Declared arguments beyond the frame's count are read as default-constructed values.
        TypedValue arg = i < frame.count ? frame.args[i] : TypedValue{};
        const std::string& type = method->argTypes[i];
        const char* code = type.c_str();
        while (*code && std::strchr("rnNoORV", *code)) ++code;
        // Leading qualifier characters from the set rnNoORV are skipped first, so a qualified
        // string code is handled as a plain string.
        switch (*code) {
        case '*':
            // Appending as a list element keeps text with spaces or braces as one word; a null
            // string becomes an empty word.
            Tcl_DStringAppendElement(&text, arg.v.s ? arg.v.s : "");
            continue;
        case '@':
            Tcl_DStringAppendElement(&text, objectTclName(arg.v.o));
            continue;
        case 'c': {
            // A character as itself (none for NUL), as the bridge reads it.
            char c = static_cast<char>(arg.asInteger());
            Tcl_DStringAppendElement(&text, std::string(c ? 1 : 0, c).c_str());
            continue;
        }
        case 'C':
        case 'I':
        case 'S':
        case 'i':
        case 's':
        case 'f':
        case 'd':
        case '^': {
            // The number the value holds, whatever code it came with.
            TypedValue shown = TypedValue::of(*code == 'f' ? 'd' : *code);
            // A float is widened to a double; a pointer code keeps the pointer, and every other
            // code goes through asInteger before fixed-style formatting.
            if (shown.type == '^') shown.v.p = arg.v.p;
            else if (shown.isFloating()) shown.v.d = arg.asDouble();
            else shown.v.i = arg.asInteger();
            Tcl_DStringAppendElement(&text, formatValue(shown, DecimalStyle::Fixed).c_str());
            continue;
        }
        default:
            // An unsupported code abandons the whole command: the buffer is freed and nothing is
            // evaluated.
            std::fprintf(stderr, "TclObject can't handle arg type %s", type.c_str());
            Tcl_DStringFree(&text);
            return self;
        }
    }
    Tcl_DStringAppend(&text, "\n", 1);
    // The command's result and return code are not examined.
    Tcl_GlobalEval(_interp, Tcl_DStringValue(&text));
    Tcl_DStringFree(&text);
    return self;
}

id TclObject::free() {
    // The name copy is released and cleared before the base free runs.
    xfree(_tclName);
    _tclName = nullptr;
    return Object::free();
}

} // namespace cohort
