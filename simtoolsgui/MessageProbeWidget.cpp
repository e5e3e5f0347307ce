/*
 * Builds and runs one probe-display row for calling a single method on one object. `createEnd`
 * makes the row frame, an optional read-only result field, a button and, for each argument, a
 * keyword label and an entry field. These are kept in `myWidgets`: the button at 0, the label of
 * argument i at 1+2i and its field at 2+2i. Pressing the button runs `dynamic`, which hands the
 * typed text to the `MessageProbe`, calls the method on `myObject` and shows the result. The Tk
 * callbacks read or set the result and argument fields. `setObject`, `setProbe` and `setParent`
 * must come before `createEnd`, and the identities they record let `alive()` tell whether the
 * object and probe are still the ones given.
 */
#include "simtoolsgui/MessageProbeWidget.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/OwnedParts.h"
#include "defobj/Zone.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/DroppedObject.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/ProbeRows.h"
#include "simtoolsgui/SingleProbeDisplay.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/Button.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/Label.h"
#include "simtoolsgui/MessageProbeEntry.h"
#include "tkwidgets/TkCommands.h"

namespace cohort {

// Only the ivars after `readOnlyIvars` are listed for reflection. `frame`, `myWidgets`,
// `objWindows` and the three identities are not listed.
COHORT_DEFINE_CLASS(MessageProbeWidget) {
    c.creating();
    c.method<&MessageProbeWidget::setObject>("setObject:");
    c.method<&MessageProbeWidget::setProbe>("setProbe:");
    c.method<&MessageProbeWidget::setMaxReturnWidth>("setMaxReturnWidth:");
    c.method<&MessageProbeWidget::setParent>("setParent:");
    c.method<&MessageProbeWidget::createEnd>("createEnd");
    c.using_();
    c.method<&MessageProbeWidget::getWidgetName>("getWidgetName");
    c.method<&MessageProbeWidget::pack>("pack");
    c.method<&MessageProbeWidget::dynamic>("dynamic");
    c.method<&MessageProbeWidget::update>("update");
    c.method<&MessageProbeWidget::Spawn>("Spawn:").nilOk();
    c.method<&MessageProbeWidget::argSpawn_arg>("argSpawn:arg:").nilOk();
    c.method<&MessageProbeWidget::idReceive_arg>("idReceive:arg:").nilOk();
    c.method<&MessageProbeWidget::package>("package:").nilOk();
    c.method<&MessageProbeWidget::package_arg>("package:arg:").nilOk();
    c.method<&MessageProbeWidget::getId>("getId:").nilOk();
    c.method<&MessageProbeWidget::getId_arg>("getId:arg:").nilOk();
    c.method<&MessageProbeWidget::drop>("drop");
    c.readOnlyIvars();
    c.ivar<&MessageProbeWidget::myObject>("myObject");
    c.ivar<&MessageProbeWidget::argCount>("argCount");
    c.ivar<&MessageProbeWidget::myProbe>("myProbe");
    c.ivar<&MessageProbeWidget::resultMessageProbeEntry>("resultMessageProbeEntry");
    c.ivar<&MessageProbeWidget::maxReturnWidth>("maxReturnWidth");
    c.ivar<&MessageProbeWidget::resultType>("resultType");
    c.ivar<&MessageProbeWidget::resultObject>("resultObject");
    c.ivar<&MessageProbeWidget::parent>("parent");
    c.ivar<&MessageProbeWidget::widgetName>("widgetName");
}

// The identity is recorded with the pointer, so `alive()` can later check that the pointer still
// names this same live object.
void MessageProbeWidget::setObject(id anObject) {
    myObject = anObject;
    objectIdentity = liveIdentity(anObject);
}

void MessageProbeWidget::setProbe(MessageProbe* aProbe) {
    myProbe = aProbe;
    probeIdentity = liveIdentity(aProbe);
}

// True only when both pointers are set and each still matches the identity recorded by its setter.
// `dynamic` and the callbacks test it again after any call that may drop either one.
bool MessageProbeWidget::alive() const {
    return myObject && myProbe && isSameLiveObject(myObject, objectIdentity) &&
           isSameLiveObject(myProbe, probeIdentity);
}

// If the raise returns, or Tk is not available, the row is answered unbuilt: `myWidgets` stays
// nil, and `validArgument` and `dynamic` then refuse to act.
id MessageProbeWidget::createEnd() {
    if (!myObject || !myProbe || !parent) {
        RAISE(InvalidCombination,
              "> MessageProbeWidget needs its object, probe and parent before createEnd\n");
        return this;
    }
    if (!requireTk()) return this;
    Zone_c* zone = getZone();
    frame = makeFrame(parent, this);
    widgetName = frame->getWidgetName();

    // The result field is made only when the probe does not hide results. It is left inactive so
    // it cannot be typed into, and `showIn` activates it only for the length of a write.
    if (!myProbe->getHideResult()) {
        auto* result = ::cohort::createBegin<MessageProbeEntry>(zone);
        result->setParent(frame);
        result->setOwner(this);
        result->setIdFlag(myProbe->isResultId());
        resultMessageProbeEntry = static_cast<MessageProbeEntry*>(result->createEnd());
        keepAsPart(resultMessageProbeEntry);
        // A width of 0 or less keeps the entry's own width.
        if (maxReturnWidth > 0)
            resultMessageProbeEntry->setWidth(static_cast<unsigned>(maxReturnWidth));
        resultMessageProbeEntry->setActiveFlag(false);
    }

    // `argCount` counts the slots after the button. For n = 3 it is 6, so `myWidgets` gets 7
    // slots: 0 button, 1 unused, 2 field 0, 3 label 1, 4 field 1, 5 label 2, 6 field 2.
    int n = myProbe->getArgCount();
    argCount = 2 * n;
    myWidgets =
        static_cast<Widget**>(zone->alloc(sizeof(Widget*) * static_cast<size_t>(argCount + 1)));
    // Zeroing leaves slot 1 nil, because argument 0 has no label of its own; its keyword is the
    // button's text.
    std::memset(myWidgets, 0, sizeof(Widget*) * static_cast<size_t>(argCount + 1));
    // With no arguments `objWindows` stays nil. Every read of it is indexed by an argument number
    // kept below n by the loops or by `validArgument`.
    if (n > 0) {
        objWindows = static_cast<bool*>(zone->alloc(static_cast<size_t>(n)));
        std::memset(objWindows, 0, static_cast<size_t>(n));
    }

    auto* button =
        static_cast<Button*>(Widget::createParent(creationClass(Button::classRecord()), frame));
    keepAsPart(button);
    myWidgets[0] = button;
    button->setText(myProbe->getArgName(0));
    button->setButtonTarget_method(this, MSG("dynamic"));
    // Passes true only for a row with no argument fields after the button.
    button->packFillLeft(n == 0);

    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            auto* keyword = static_cast<Label*>(
                Widget::createParent(creationClass(Label::classRecord()), frame));
            keepAsPart(keyword);
            myWidgets[1 + 2 * i] = keyword;
            keyword->setText(myProbe->getArgName(i));
            keyword->packFillLeft(false);
        }
        auto* field = ::cohort::createBegin<MessageProbeEntry>(zone);
        field->setParent(frame);
        field->setOwner(this);
        field->setArg(i);
        // Records whether argument i takes an object. `dynamic` skips parsing such fields, and
        // `idReceive_arg` accepts drops only on them.
        objWindows[i] = myProbe->isArgumentId(i);
        field->setIdFlag(objWindows[i]);
        myWidgets[2 + 2 * i] = static_cast<Widget*>(field->createEnd());
        keepAsPart(myWidgets[2 + 2 * i]);
    }
    return CohortObject::createEnd();
}

void MessageProbeWidget::pack() {
    if (widgetName) tkPackFill(widgetName);
}

// No bounds check is made here. Callers either loop below `argumentCount()` or call
// `validArgument` first.
MessageProbeEntry* MessageProbeWidget::argumentField(int arg) const {
    return static_cast<MessageProbeEntry*>(myWidgets[2 + 2 * arg]);
}

// Also fails when `myWidgets` is nil, that is, before a finished `createEnd` or after `drop`. The
// warning names the probed message only while the row is alive.
bool MessageProbeWidget::validArgument(int arg, const char* message) const {
    if (arg >= 0 && arg < argumentCount() && myWidgets) return true;
    RAISE(WarningMessage, "> %s: %s has no argument %d\n", message,
          myProbe && alive() ? myProbe->getProbedMessage() : "the row", arg);
    return false;
}

void MessageProbeWidget::showIn(MessageProbeEntry* field, const char* text) {
    field->setActiveFlag(true);
    field->setValue(text);
    field->setActiveFlag(false);
}

// Maps the result's type code to its text. Example: 'C' with value 1 gives "1 (YES)", and with
// value 10 gives "12", its octal form. A non-nil '@' that is no longer live gives "", and any code
// not listed falls through to the empty buffer.
std::string MessageProbeWidget::resultText(const TypedValue& r) {
    char text[64] = "";
    switch (r.type) {
    case ':':
        return r.v.m ? messageName(r.v.m) : "nil";
    case '@':
        if (!r.v.o) return "nil";
        return isLiveObject(r.v.o) ? displayNameOf(r.v.o) : "";
    case '#':
        return r.v.c ? r.v.c->name : "nil";
    case '*':
        return r.v.s ? r.v.s : "";
    case 'C': {
        // Only the low byte of the unsigned value is shown.
        unsigned value = static_cast<unsigned char>(r.v.u);
        std::snprintf(text, sizeof text,
                      value == 0   ? "%o (NO)"
                      : value == 1 ? "%o (YES)"
                                   : "%o",
                      value);
        break;
    }
    case 'c':
        std::snprintf(text, sizeof text, "%c", static_cast<char>(r.v.i));
        break;
    case 'S':
        std::snprintf(text, sizeof text, "%hu", static_cast<unsigned short>(r.v.u));
        break;
    case 's':
        std::snprintf(text, sizeof text, "%hd", static_cast<short>(r.v.i));
        break;
    case 'i':
        std::snprintf(text, sizeof text, "%d", static_cast<int>(r.v.i));
        break;
    case 'I':
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(r.v.u));
        break;
    case 'l':
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.v.i));
        break;
    case 'L':
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(r.v.u));
        break;
    case 'q':
        std::snprintf(text, sizeof text, "%" PRId64, r.v.i);
        break;
    case 'Q':
        std::snprintf(text, sizeof text, "%" PRIu64, r.v.u);
        break;
    case 'f':
        std::snprintf(text, sizeof text, "%f", static_cast<double>(r.v.f));
        break;
    case 'd':
        std::snprintf(text, sizeof text, "%f", r.v.d);
        break;
    case 'v':
        return "none";
    default:
        break;
    }
    return text;
}

// Does nothing if the row is not alive or not built. The callback guard defers any display drops
// until the outermost callback ends.
void MessageProbeWidget::dynamic() {
    if (!alive() || !myWidgets) return;
    // The call may close any display, this row's too: they go when the
    // outermost callback is over.
    ProbeDisplayCallback callback;
    for (int i = 0; i < argumentCount(); ++i) {
        std::string text = argumentField(i)->getValue();
        bool blank = true;
        for (char ch : text)
            if (!std::isspace(static_cast<unsigned char>(ch))) blank = false;
        // A field that is empty or holds only whitespace rings the bell and stops before the call.
        // This applies to object fields as well, which get their text from a drop.
        if (blank) {
            tkBell();
            return;
        }
        // Typed text is parsed by the probe, never evaluated.
        if (!objWindows[i] && !myProbe->setArg_ToString(i, text.c_str())) return;
    }
    // Reached only if every non-object argument was accepted by the probe.
    TypedValue result = myProbe->dynamicCallOn(myObject);
    // `alive()` is checked again because the call itself may have dropped the object or the probe.
    if (resultMessageProbeEntry && alive()) {
        resultType = result.type;
        // `resultObject` and its identity are updated only for '@' results; other result types
        // leave them as they were.
        if (result.type == '@') {
            resultObject = result.v.o;
            resultIdentity = liveIdentity(result.v.o);
        }
        showIn(resultMessageProbeEntry, resultText(result).c_str());
    }
    // Refreshes every open display, since the call may have changed what they show.
    if (probeDisplayManager) probeDisplayManager->update();
}

// Answers nil unless the row is alive, argument `arg` takes objects, and the probe holds a non-nil
// '@' value for it that is still live.
id MessageProbeWidget::argumentObject(int arg) const {
    if (!alive() || !objWindows[arg]) return nullptr;
    const TypedValue* value = myProbe->getArg(arg);
    if (!value || value->type != '@' || !value->v.o) return nullptr;
    return isLiveObject(value->v.o) ? value->v.o : nullptr;
}

// Opens a display of the last object result, but only while it is still the same live object;
// otherwise the bell rings.
void MessageProbeWidget::Spawn(const char*) {
    ProbeDisplayCallback callback;
    if (resultObject && isSameLiveObject(resultObject, resultIdentity))
        createProbeDisplay(resultObject);
    else
        tkBell();
}

// Validates the index before the guard opens, then opens a display of the argument's object, or
// rings the bell if it has none.
void MessageProbeWidget::argSpawn_arg(const char*, int arg) {
    if (!validArgument(arg, "argSpawn:arg:")) return;
    ProbeDisplayCallback callback;
    if (id object = argumentObject(arg))
        createProbeDisplay(object);
    else
        tkBell();
}

// Accepts a dropped object only on an object field. The probe is given the object's Tcl name, and
// only if it accepts it does the field show the object's display name.
void MessageProbeWidget::idReceive_arg(const char*, int arg) {
    if (!validArgument(arg, "idReceive:arg:") || !alive()) return;
    ProbeDisplayCallback callback;
    if (!objWindows[arg]) {
        RAISE(WarningMessage, "> argument %d of %s does not take objects\n", arg,
              myProbe->getProbedMessage());
        return;
    }
    id dropped = nullptr;
    if (!droppedObject(&dropped)) return;
    if (!myProbe->setArg_ToString(arg, objectTclName(dropped))) return;
    showIn(argumentField(arg), displayNameOf(dropped));
    tkUpdate();
}

// Answers the Tcl name of the last object result while it is still live, and "" otherwise.
const char* MessageProbeWidget::package(const char*) {
    if (resultObject && isSameLiveObject(resultObject, resultIdentity))
        return objectTclName(resultObject);
    return "";
}

// Answers "" for a bad index or an argument without a live object.
const char* MessageProbeWidget::package_arg(const char*, int arg) {
    if (!validArgument(arg, "package:arg:")) return "";
    id object = argumentObject(arg);
    return object ? objectTclName(object) : "";
}

// Answers "" when results are hidden and no result field exists.
const char* MessageProbeWidget::getId(const char*) {
    return resultMessageProbeEntry ? resultMessageProbeEntry->getValue() : "";
}

const char* MessageProbeWidget::getId_arg(const char*, int arg) {
    if (!validArgument(arg, "getId:arg:")) return "";
    return argumentField(arg)->getValue();
}

// Releases the widgets from the last slot down to the button, then the result field, and the frame
// last. Clearing `widgetName` makes a later `pack` do nothing.
void MessageProbeWidget::drop() {
    Zone_c* zone = getZone();
    if (myWidgets) {
        for (int i = argCount; i >= 0; --i)
            dropOwned(myWidgets[i]);
        zone->free(myWidgets);
        myWidgets = nullptr;
    }
    if (objWindows) zone->free(objWindows);
    objWindows = nullptr;
    dropOwned(resultMessageProbeEntry);
    dropOwned(frame);
    widgetName = nullptr;
    CohortObject::drop();
}

} // namespace cohort
