// Probes: generic access to one feature of any object through reflection.
//
// A VarProbe reads and writes one instance variable, converting between its
// stored value and text by type code; a MessageProbe sends one message with
// arguments given as text and answers the result as a typed value. A probe
// belongs to one class and applies to its instances and its subclasses'.
#pragma once

#include <cstddef>

#include "objectbase/CohortObject.h"

namespace cohort {

// The string return types (made by probingInit): how char-sized variables
// are shown and read — number and character, character only, number only.
extern Symbol_c *DefaultString, *CharString, *IntString;

// The message forms of probeAsString:Buffer: write at most this many bytes
// (the terminating NUL included): callers give a buffer at least this big.
constexpr size_t probeBufferSize = 1024;

class Probe : public CohortObject {
    COHORT_CLASS(Probe, CohortObject)

    Class* probedClass = nullptr;
    char* probedType = nullptr; // owned
    int safety = 0;
    Symbol_c* stringReturnType = nullptr;
    id objectToNotify = nullptr; // one object, a list of them, or nil

    // ---- Creating phase ----------------------------------------------------
    void setProbedClass(Class* aClass);
    id createEnd() override;

    // ---- Using phase -------------------------------------------------------
    Class* getProbedClass() const { return probedClass; }
    const char* getProbedType() const { return probedType; }
    void setStringReturnType(Symbol_c* aType) { stringReturnType = aType; }
    Symbol_c* getStringReturnType() const { return stringReturnType; }
    void setSafety() { safety = 1; }
    void unsetSafety() { safety = 0; }
    int getSafety() const { return safety; }
    void setObjectToNotify(id anObject);
    // A target being dropped leaves (C++ only: its drop notification).
    void forgetTarget(id target);
    id getObjectToNotify() const { return objectToNotify; }

    // Provided by the subclasses.
    virtual void setFloatFormat(const char* format);
    virtual id clone(id aZone);
    virtual void* probeRaw(id anObject);
    virtual void* probeAsPointer(id anObject);
    virtual int probeAsInt(id anObject);
    virtual double probeAsDouble(id anObject);
    virtual const char* probeAsString_Buffer(id anObject, char* buffer);
    virtual const char* probeAsString_Buffer_withFullPrecision(id anObject, char* buffer,
                                                               bool fullPrecision);

    void mapAllocations(MapAllocations* record) override;
    // A copy of a probe being customized (customizeCopy:) makes its own
    // texts and target list, and is told of its targets' drops itself.
    void ownCopiedParts() override;

  protected:
    bool ownsNotifyList = false; // objectToNotify is a list this probe made

    // Gives the clone this probe's class and targets.
    void copyTargetsTo(Probe* other) const;
    // Sends the hook to every target.
    void notify(id anObject, const char* name, const void* data);
};

class VarProbe : public Probe {
    COHORT_CLASS(VarProbe, Probe)

    char* probedVariable = nullptr; // owned
    int dataOffset = 0;
    bool booleanField = false; // stores of a bool field are kept to 0 and 1
    bool readOnlyField = false; // the class's bookkeeping: never set from text
    bool interactiveFlag = false;
    char* floatFormat = nullptr; // owned; float and double variables only

    // ---- Creating phase ----------------------------------------------------
    void setProbedVariable(const char* aName);
    // Nil (the probe dropped) when the class declares no such variable.
    id createEnd() override;

    // ---- Using phase -------------------------------------------------------
    void setNonInteractive() { interactiveFlag = false; }
    void setFloatFormat(const char* format) override;
    const char* getProbedVariable() const { return probedVariable; }
    bool getInteractiveFlag() const { return interactiveFlag; }
    int getDataOffset() const { return dataOffset; }
    const char* getFloatFormat() const { return floatFormat; }
    id clone(id aZone) override;

    void* probeRaw(id anObject) override;
    void* probeAsPointer(id anObject) override;
    int probeAsInt(id anObject) override;
    double probeAsDouble(id anObject) override;
    const char* probeAsString_Buffer(id anObject, char* buffer) override;
    const char* probeAsString_Buffer_withFullPrecision(id anObject, char* buffer,
                                                       bool fullPrecision) override;
    // The value as text in a buffer of `size` bytes (truncated to fit).
    const char* probeAsString(id anObject, char* buffer, size_t size,
                              bool fullPrecision = false);

    // Copies a raw value from `address` into the variable; true when stored.
    bool setData_To(id anObject, const void* address);
    // Parses `text` by the variable's type and stores it; true when stored.
    bool setData_ToString(id anObject, const char* text);

    void mapAllocations(MapAllocations* record) override;
    void ownCopiedParts() override;

  private:
    // The variable inside `anObject`, or null when the object is not one
    // the probe applies to (reported when safety is on).
    char* locate(id anObject);
};

class MessageProbe : public Probe {
    COHORT_CLASS(MessageProbe, Probe)

    Sel probedSelector = nullptr;
    bool hideResultFlag = false;
    TypedValue* arguments = nullptr; // owned, one per argument

    // ---- Creating phase ----------------------------------------------------
    void setProbedSelector(Sel aMessage) { probedSelector = aMessage; }
    // Nil (the probe dropped) when the message has no known signature.
    id createEnd() override;

    // ---- Using phase -------------------------------------------------------
    const char* getProbedMessage() const { return messageName(probedSelector); }
    Sel getProbedSelector() const { return probedSelector; }
    int getArgCount() const { return argCount; }
    // The i-th argument as set so far (type code 0 while unset), or null.
    const TypedValue* getArg(int i) const;
    // Parses `text` by argument i's type code; true when stored.
    bool setArg_ToString(int i, const char* text);
    // The i-th keyword of the message name with its colon ("setX:", "Y:");
    // the whole name for a message without arguments.
    const char* getArgName(int i) const;
    bool isResultId() const;
    bool isArgumentId(int i) const;
    void setHideResult(bool flag) { hideResultFlag = flag; }
    bool getHideResult() const { return hideResultFlag; }
    id clone(id aZone) override;

    // Sends the message to `anObject` with the stored arguments. A call that
    // cannot be made safely (an argument unset or of an unsupported type, a
    // receiver whose method has another signature) is refused with a
    // warning and answers a value of type 'v'.
    TypedValue dynamicCallOn(id anObject);
    // The same, with the result converted to a double.
    double doubleDynamicCallOn(id anObject);
    // The result of the last call (what the message dynamicCallOn: answers).
    const TypedValue* getLastResult() const { return &lastResult; }

    void mapAllocations(MapAllocations* record) override;
    // A copy makes its own argument values and keywords.
    void ownCopiedParts() override;

  private:
    int argCount = 0;
    char* argNames = nullptr; // owned: the keywords, each ended by NUL
    size_t argNamesSize = 0;
    TypedValue lastResult{};

    // The type code of argument i (qualifiers skipped), or null.
    const char* argType(int i) const;
    void releaseArg(int i);
};

} // namespace cohort
