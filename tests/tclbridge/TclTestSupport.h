// Shared pieces of the bridge's tests: a class with a method for every type
// code, and a fixture with a fresh interpreter.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "tclbridge/TclInterp.h"

namespace cohort::test {

// Every argument and result type the bridge converts, and a few it refuses.
class Gauge : public CreateDrop {
    COHORT_CLASS(Gauge, CreateDrop)

    char c = 0;
    unsigned char uc = 0;
    bool flag = false;
    short s = 0;
    unsigned short us = 0;
    int i = 0;
    unsigned ui = 0;
    long l = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    char text[64] = {};
    id object = nullptr;
    void* pointer = nullptr;

    void setChar(char v) { c = v; }
    char getChar() const { return c; }
    void setUChar(unsigned char v) { uc = v; }
    unsigned char getUChar() const { return uc; }
    void setFlag(bool v) { flag = v; }
    bool getFlag() const { return flag; }
    void setShort(short v) { s = v; }
    short getShort() const { return s; }
    void setUShort(unsigned short v) { us = v; }
    unsigned short getUShort() const { return us; }
    void setInt(int v) { i = v; }
    int getInt() const { return i; }
    void setUInt(unsigned v) { ui = v; }
    unsigned getUInt() const { return ui; }
    void setLong(long v) { l = v; }
    long getLong() const { return l; }
    void setULong(unsigned long v) { ul = v; }
    unsigned long getULong() const { return ul; }
    void setFloat(float v) { f = v; }
    float getFloat() const { return f; }
    void setDouble(double v) { d = v; }
    double getDouble() const { return d; }
    void setText(const char* v);
    const char* getText() const { return text; }
    // Writes into a caller's buffer: scripts must not supply one.
    void copyTextInto(char* buffer) { std::strcpy(buffer, text); }
    void setObject(id v) { object = v; }
    id getObject() const { return object; }
    void setPointer(void* v) { pointer = v; }
    void* getPointer() const { return pointer; }
    // Five arguments of five kinds.
    void setI_L_D_S_O(int vi, long vl, double vd, const char* vs, id vo);
    long long wide = 0;
    unsigned long long uwide = 0;
    Class* kind = nullptr;
    Sel message = nullptr;
    void setWide(long long v) { wide = v; }
    long long getWide() const { return wide; }
    void setUWide(unsigned long long v) { uwide = v; }
    unsigned long long getUWide() const { return uwide; }
    void setKind(Class* v) { kind = v; }
    Class* getKind() const { return kind; }
    void setMessage(Sel v) { message = v; }
    Sel getMessage() const { return message; }
};

class TclTest : public ::testing::Test {
  protected:
    TclInterp* tcl = nullptr;
    Gauge* gauge = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Evaluates without the wrapper's error printing; answers the result.
    std::string run(const std::string& script, int* code = nullptr);
    // The same, expecting TCL_ERROR.
    std::string fails(const std::string& script);
    // The bridge's name of an object, copied.
    static std::string nameOf(const Object* object);
};

} // namespace cohort::test
