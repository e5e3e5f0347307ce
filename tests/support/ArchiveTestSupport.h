// Shared by the archive tests: text read into expressions, objects written
// to text, a model parameter class and a scratch directory.
#pragma once

#include <string>

#include "TestSupport.h"

namespace cohort::test {

// The first expression of `text`, read in `zone` (null at end of text).
id readText(Zone_c* zone, const std::string& text);

// The object built from the first expression of `text`.
id buildText(Zone_c* zone, const std::string& text);

// An object's archive form, deep or shallow.
std::string writeObject(id object, bool deep);

// A model's parameter object: every kind of variable the archive keeps.
class Params : public CreateDrop {
    COHORT_CLASS(Params, CreateDrop)

    int count = 0;
    double rate = 0;
    float ratio = 0;
    short small = 0;
    unsigned short usmall = 0;
    unsigned number = 0;
    long big = 0;
    unsigned long ubig = 0;
    char letter = 0;
    unsigned char byte = 0;
    bool flag = false;
    char* label = nullptr; // owned when set from an archive
    int grid[2][3] = {};
    double weights[3] = {};
    id other = nullptr;

    void mapAllocations(MapAllocations* record) override;
    // Stores itself deep under "params".
    void updateArchiver(id anArchiver);
};

// A directory of its own under /tmp, removed with what it holds.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

} // namespace cohort::test
