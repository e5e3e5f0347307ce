// An output stream over an open C file: what descriptions and archive
// writers append their text to with catC:.
#pragma once

#include <cstdio>

#include "defobj/Create.h"

namespace cohort {

class OutputStream_c : public CreateDrop_s {
    COHORT_CLASS(OutputStream_c, CreateDrop_s)

    FILE* fileStream = nullptr;

    static id create_setFileStream(Class* type, id aZone, FILE* file);
    void setFileStream(FILE* file) { fileStream = file; }
    FILE* getFileStream() const { return fileStream; }
    void catC(const char* text);
    const char* unusableReason() const override {
        return fileStream ? Superclass::unusableReason() : "has no file to write to";
    }
};

} // namespace cohort
