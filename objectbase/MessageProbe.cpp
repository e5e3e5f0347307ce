#include "defobj/TextCall.h"
#include <cstdlib>
#include <cstring>
#include <string>

#include "defobj/ValueText.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeSupport.h"

namespace cohort {

namespace {

// What the messages dynamicCallOn: and getArg: answer: the typed value
// stays in the probe.
const TypedValue* dynamicCallOnMessage(MessageProbe* self, id anObject) {
    self->dynamicCallOn(anObject);
    return self->getLastResult();
}

} // namespace

COHORT_DEFINE_CLASS(MessageProbe) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&MessageProbe::setProbedSelector>("setProbedSelector:");
    c.using_();
    c.method<&MessageProbe::getProbedMessage>("getProbedMessage");
    c.method<&MessageProbe::getProbedSelector>("getProbedSelector");
    c.method<&MessageProbe::getArgCount>("getArgCount");
    c.method<&MessageProbe::getArg>("getArg:");
    c.method<&MessageProbe::setArg_ToString>("setArg:ToString:");
    c.method<&MessageProbe::getArgName>("getArgName:");
    c.method<&MessageProbe::isResultId>("isResultId");
    c.method<&MessageProbe::isArgumentId>("isArgumentId:");
    c.method<&dynamicCallOnMessage>("dynamicCallOn:");
    c.method<&MessageProbe::doubleDynamicCallOn>("doubleDynamicCallOn:");
    c.method<&MessageProbe::getLastResult>("getLastResult");
    c.method<&MessageProbe::setHideResult>("setHideResult:");
    c.method<&MessageProbe::getHideResult>("getHideResult");
    c.ivar<&MessageProbe::probedSelector>("probedSelector");
    c.ivar<&MessageProbe::hideResultFlag>("hideResultFlag");
    c.ivar<&MessageProbe::arguments>("arguments");
}

namespace {

// Argument types that text converts to; the others cannot be set.
bool settable(char code) { return code && std::strchr("cCsSiIlLfd*@", code); }

const char* skipQualifiers(const char* type) {
    while (*type == 'r') ++type;
    return type;
}
const char* skipDigits(const char* p) {
    while (*p == '-' || (*p >= '0' && *p <= '9')) ++p;
    return p;
}

// The number of type codes after the result and the argument area size.
int codeCount(const char* signature) {
    const char* p = skipDigits(skipTypeCode(signature));
    int n = 0;
    for (; *p; ++n) p = skipDigits(skipTypeCode(p));
    return n;
}

// A code as text for reports (its offset left out).
std::string codeText(const char* type) { return std::string(type, skipTypeCode(type)); }

// Numbers as strtol and strtod read them: blanks before, anything after; of
// a 64-bit number the argument keeps the low bits.
ValueRules argumentText() {
    ValueRules rules;
    rules.blanksBefore = true;
    rules.tail = ValueTail::Ignore;
    rules.negativeUnsigned = true;
    rules.lowBits = true;
    return rules;
}

} // namespace

id MessageProbe::createEnd() {
    // Finished already (sent twice, or a copy of a finished probe): what it
    // made stays, instead of being made again over it.
    if (probedType) return this;
    // The signature the class registered for the message; without a class,
    // the first class that answers it.
    const Method* m = nullptr;
    if (probedSelector) {
        if (probedClass) m = probedClass->lookup(probedSelector);
        else
            for (Class* c : allClasses())
                if ((m = c->lookup(probedSelector))) break;
    }
    if (!m) {
        RAISE(WarningMessage, "Typed selector does not exist");
        drop();
        return nullptr;
    }
    if (m->signature.empty()) {
        RAISE(WarningMessage, "Type for selector does not exist");
        drop();
        return nullptr;
    }
    probedType = probing::copyText(this, m->signature.c_str());
    argCount = codeCount(probedType) - 2;
    if (argCount < 0) argCount = 0;
    if (argCount > 0) {
        size_t n = static_cast<size_t>(argCount) * sizeof(TypedValue);
        arguments = static_cast<TypedValue*>(getZone()->allocBlock(n));
        for (int i = 0; i < argCount; ++i) {
            arguments[i] = TypedValue{};
            arguments[i].type = 0;
        }
    }
    // The keywords, each with its colon and a NUL: "setX:Y:" -> "setX:\0Y:\0".
    std::string keywords;
    for (const char* p = messageName(probedSelector); *p; ++p) {
        keywords += *p;
        if (*p == ':') keywords += '\0';
    }
    if (keywords.empty() || keywords.back() != '\0') keywords += '\0';
    argNamesSize = keywords.size();
    argNames = static_cast<char*>(getZone()->allocBlock(argNamesSize));
    std::memcpy(argNames, keywords.data(), argNamesSize);
    zbits |= ZoneBitAllocations;
    return Probe::createEnd();
}

void MessageProbe::mapAllocations(MapAllocations* record) {
    Probe::mapAllocations(record);
    record->zone = getZone();
    for (int i = 0; i < argCount && arguments; ++i)
        if (arguments[i].type == '*' && arguments[i].v.s)
            probing::mapText(record, this, const_cast<char*>(arguments[i].v.s));
    record->zone = getZone();
    if (arguments) mapBlock(record, arguments, static_cast<size_t>(argCount) * sizeof(TypedValue));
    if (argNames) mapBlock(record, argNames, argNamesSize);
}

void MessageProbe::ownCopiedParts() {
    Probe::ownCopiedParts();
    if (arguments) {
        const TypedValue* shared = arguments;
        size_t n = static_cast<size_t>(argCount) * sizeof(TypedValue);
        arguments = static_cast<TypedValue*>(std::memcpy(getZone()->allocBlock(n), shared, n));
        for (int i = 0; i < argCount; ++i)
            if (arguments[i].type == '*' && arguments[i].v.s)
                arguments[i].v.s = probing::copyText(this, arguments[i].v.s);
    }
    if (argNames) {
        const char* shared = argNames;
        argNames = static_cast<char*>(
            std::memcpy(getZone()->allocBlock(argNamesSize), shared, argNamesSize));
    }
    // The last result answered the prototype's call.
    lastResult = TypedValue{};
    zbits |= ZoneBitAllocations;
}

id MessageProbe::clone(id aZone) {
    auto* copy = cohort::createBegin<MessageProbe>(aZone);
    copy->setProbedClass(probedClass);
    copy->setProbedSelector(probedSelector);
    copy = cohort::createEnd(copy);
    if (copy) copyTargetsTo(copy);
    return copy;
}

// ---- Arguments ----------------------------------------------------------------------

const char* MessageProbe::argType(int i) const {
    if (!probedType || i < 0 || i >= argCount) return nullptr;
    const char* p = skipDigits(skipTypeCode(probedType));
    for (int k = 0; k < i + 2; ++k) p = skipDigits(skipTypeCode(p));
    return skipQualifiers(p);
}

const TypedValue* MessageProbe::getArg(int i) const {
    if (i < 0 || i >= argCount) {
        RAISE(WarningMessage, "> getArg: %s has no argument %d\n", getProbedMessage(), i);
        return nullptr;
    }
    return &arguments[i];
}

const char* MessageProbe::getArgName(int i) const {
    if (!argNames || i < 0 || i >= (argCount ? argCount : 1)) {
        RAISE(WarningMessage, "> getArgName: %s has no argument %d\n", getProbedMessage(), i);
        return nullptr;
    }
    const char* name = argNames;
    for (int k = 0; k < i; ++k) name += std::strlen(name) + 1;
    return name;
}

bool MessageProbe::isResultId() const {
    return probedType && *skipQualifiers(probedType) == '@';
}

bool MessageProbe::isArgumentId(int i) const {
    const char* type = argType(i);
    return type && *type == '@';
}

void MessageProbe::releaseArg(int i) {
    TypedValue& arg = arguments[i];
    if (arg.type == '*' && arg.v.s) {
        char* text = const_cast<char*>(arg.v.s);
        probing::freeText(this, text);
    }
    arg = TypedValue{};
    arg.type = 0;
}

bool MessageProbe::setArg_ToString(int i, const char* text) {
    const char* type = argType(i);
    if (!type) {
        RAISE(WarningMessage, "> setArg:ToString: %s has no argument %d\n", getProbedMessage(), i);
        return false;
    }
    if (!settable(*type)) {
        RAISE(WarningMessage, "> setArg:ToString: argument %d of %s has type %s, which cannot be set\n",
              i, getProbedMessage(), codeText(type).c_str());
        return false;
    }
    // A string the method writes into (no "r") would be the probe's copy of
    // the text, written past its end: such an argument is never set from text.
    if (*type == '*' && (type == probedType || type[-1] != 'r')) {
        RAISE(WarningMessage,
              "> setArg:ToString: argument %d of %s is a buffer the method writes into\n", i,
              getProbedMessage());
        return false;
    }
    TypedValue value;
    value.type = *type;
    bool scanned = text != nullptr;
    if (text) switch (*type) {
        case '*':
            // The probe's own copy: the caller's text may be gone by the call.
            value.v.s = probing::copyText(this, text);
            break;
        case '@': {
            // Only a live object, nil or a class: the text is never trusted
            // as an address.
            bool recognized = false;
            value.v.o = objectFromNameOrNull(text, &recognized);
            if (!recognized) {
                RAISE(WarningMessage, "> setArg:ToString: \"%s\" names no live object\n", text);
                releaseArg(i);
                return false;
            }
            break;
        }
        default:
            scanned = parseValue(*type, text, &value, argumentText()) == ValueFault::None;
            break;
        }
    if (!scanned) {
        // A call must not go out with a value the text no longer says.
        RAISE(WarningMessage, "Error scanning for value in string %s\n", text ? text : "(null)");
        releaseArg(i);
        return false;
    }
    releaseArg(i);
    arguments[i] = value;
    return true;
}

// ---- Calling ------------------------------------------------------------------------

TypedValue MessageProbe::dynamicCallOn(id anObject) {
    lastResult = TypedValue{};
    const char* message = getProbedMessage();
    if (!probedType) return lastResult;
    if (!anObject) {
        RAISE(WarningMessage, "> dynamicCallOn: %s sent to nil\n", message);
        return lastResult;
    }
    if (safety && !probing::objectInherits(anObject, probedClass))
        RAISE(WarningMessage, "MessageProbe for class %s tried on class %s\n",
              probedClass ? probedClass->name : "(none)", anObject->name());
    const Method* m = anObject->methodFor(probedSelector);
    if (!m) {
        anObject->doesNotRecognize(probedSelector);
        return lastResult;
    }
    // The arguments were converted for the probe's signature; a method that
    // takes other types would read them as something else.
    if (m->signature != probedType) {
        RAISE(WarningMessage, "> dynamicCallOn: %s of class %s has signature %s, not %s\n",
              message, anObject->name(), m->signature.c_str(), probedType);
        return lastResult;
    }
    for (int i = 0; i < argCount; ++i) {
        const char* type = argType(i);
        if (!settable(*type)) {
            RAISE(WarningMessage, "> dynamicCallOn: argument %d of %s has type %s, which cannot be set\n",
                  i, message, codeText(type).c_str());
            return lastResult;
        }
        if (arguments[i].type != *type) {
            RAISE(WarningMessage, "> dynamicCallOn: argument %d of %s is not set\n", i, message);
            return lastResult;
        }
        // Set from text earlier: the object may have been dropped since.
        if (*type == '@' && arguments[i].v.o && !isLiveObject(arguments[i].v.o)) {
            RAISE(WarningMessage, "> dynamicCallOn: argument %d of %s was dropped\n", i, message);
            return lastResult;
        }
    }
    // What a script's send is held to: arguments come from text.
    if (std::string refused = checkTextCall(anObject, m, arguments); !refused.empty()) {
        RAISE(WarningMessage, "> dynamicCallOn: %s\n", refused.c_str());
        return lastResult;
    }
    TypedValue none[1];
    m->invokeEntry(anObject, argCount ? arguments : none, &lastResult);
    noteTextCallDone(anObject, m, lastResult);
    return lastResult;
}

double MessageProbe::doubleDynamicCallOn(id anObject) {
    TypedValue result = dynamicCallOn(anObject);
    if (result.type && std::strchr("CSsciIlLfd", result.type)) return result.asDouble();
    RAISE(WarningMessage, "> doubleDynamicCallOn: the result of %s is not a number\n",
          getProbedMessage());
    return 0;
}

} // namespace cohort
