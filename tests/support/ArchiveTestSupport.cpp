/*
 * Gives the archive tests their helpers. Text becomes an expression through an input stream over
 * the string's own bytes, then an object through lispIn. Objects go back to text by sending a
 * lispOut message to a TextSink that gathers each piece appended with catC:. Params registers its
 * updateArchiver: method and its variables by name so the archive can find them, and gives up its
 * label block through mapAllocations. TempDir, readFile and writeFile give tests a scratch
 * directory and whole-file reads and writes.
 */
#include "ArchiveTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/Archiver.h"
#include "archive/InputStream.h"
#include "collections/LispIn.h"

namespace cohort::test {

COHORT_DEFINE_CLASS(Params) {
    c.method<&Params::updateArchiver>("updateArchiver:");
    c.ivar<&Params::count>("count");
    c.ivar<&Params::rate>("rate");
    c.ivar<&Params::ratio>("ratio");
    c.ivar<&Params::small>("small");
    c.ivar<&Params::usmall>("usmall");
    c.ivar<&Params::number>("number");
    c.ivar<&Params::big>("big");
    c.ivar<&Params::ubig>("ubig");
    c.ivar<&Params::letter>("letter");
    c.ivar<&Params::byte>("byte");
    c.ivar<&Params::flag>("flag");
    c.ivar<&Params::label>("label");
    c.ivar<&Params::grid>("grid");
    c.ivar<&Params::weights>("weights");
    c.ivar<&Params::other>("other");
}

// A null label leaves nothing to map. Otherwise the label's block, with its terminating null byte,
// goes to the record in the object's own zone, and the pointer is then cleared, so the object no
// longer reaches the block.
void Params::mapAllocations(MapAllocations* record) {
    if (!label) return;
    record->zone = getZone();
    mapBlock(record, label, std::strlen(label) + 1);
    label = nullptr;
}

// The static_cast is unchecked, so the caller must pass an Archiver_c.
void Params::updateArchiver(id anArchiver) {
    static_cast<Archiver_c*>(anArchiver)->putDeep_object("params", this);
}

id readText(Zone_c* zone, const std::string& text) {
    // The stream reads the string's bytes in place with no copy to disk, so text must outlive the
    // read. The const_cast only satisfies fmemopen's non-const parameter, and mode "r" never
    // writes through it.
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
        creationClass(InputStream_c::classRecord()), zone, file));
    id expression = stream->getExpr();
    // The stream is dropped before the FILE it reads is closed.
    stream->drop();
    std::fclose(file);
    return expression;
}

id buildText(Zone_c* zone, const std::string& text) {
    return lispIn(zone, readText(zone, text));
}

std::string writeObject(id object, bool deep) {
    auto* sink = create<TextSink>(globalZone);
    // A true deep sends lispOutDeep: and a false one sends lispOutShallow:. Either way the
    // description reaches the sink as catC: calls.
    object->perform_with(deep ? MSG("lispOutDeep:") : MSG("lispOutShallow:"), sink);
    // The text is copied out before the drop below.
    std::string text = sink->text;
    sink->drop();
    return text;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/cohort-archive-XXXXXX";
    // mkdtemp fills in the six X's in place and creates the directory. If no directory can be
    // made, the test program aborts.
    if (!mkdtemp(pattern)) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    // Removes the directory together with everything in it.
    std::filesystem::remove_all(path_);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace cohort::test
