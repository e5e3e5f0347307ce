/*
 * Writes a run's data as CSV. RecordRow takes each value both as text appended to the row being
 * built and, when a plot or a live graph wants them, as a double pushed onto a vector. Recorder
 * keeps the column names and one write function per series, and fills each row by calling those
 * functions in order, padding any series that came up short. start writes the header and takes the
 * file, each writeRow appends and flushes one line, and finish closes it. addVariable reads a
 * probed variable's raw bytes by its type code, which lets --record add any numeric field.
 */
#include "simtools/Recorder.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "objectbase/Probe.h"
#include "simtools/RunOptions.h"

namespace cohort {

// writeRow puts the time first, so every value, including the first column, is preceded by the
// comma written here; `columns` counts the values so that fill can tell how many a series put.
void RecordRow::field() {
    if (text) text->push_back(',');
    ++columns;
}

// A long long has at most 19 digits plus a sign, so 24 chars always hold what to_chars writes, and
// `.ptr` marks where the text ends.
void RecordRow::put(long long value) {
    field();
    if (text) {
        char digits[24];
        text->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
    if (kept) kept->push_back(static_cast<double>(value));
}

void RecordRow::put(unsigned long long value) {
    field();
    if (text) {
        char digits[24];
        text->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
    if (kept) kept->push_back(static_cast<double>(value));
}

// to_chars with no format gives the shortest text that reads back as the same double; 32 chars
// hold its longest form, such as a negative value with a three-digit exponent.
void RecordRow::put(double value) {
    field();
    if (text) {
        char digits[32];
        text->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
    if (kept) kept->push_back(value);
}

// The Series remembers how many names came with it, which fill uses to pad: three names add one
// Series of 3 columns and three entries in names.
void Recorder::addColumns(std::vector<std::string> columns, Columns write) {
    series.push_back({columns.size(), std::move(write)});
    for (std::string& name : columns)
        names.push_back(std::move(name));
}

bool Recorder::hasColumn(const std::string& name) const {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

std::string Recorder::addVariable(Object* target, VarProbe* probe) {
    const char* type = probe->getProbedType();
    char code = type ? *type : 0;
    // The `!code` test is needed because strchr also finds the string's terminating nul, so a zero
    // code would otherwise pass.
    if (!std::strchr("cCsSiIlLqQfdB", code) || !code)
        return "it is not a number (type " + std::string(type ? type : "?") + ")";
    std::string name = probe->getProbedVariable();
    if (hasColumn(name)) return "it is recorded already";
    // The probe answers the variable's address in this object, checked
    // once here; the row reads it directly.
    const void* at = probe->probeRaw(target);
    if (!at) return "it cannot be read";
    // memcpy copies sizeof(T) bytes from the captured address, so the read does not depend on the
    // field's alignment or its declared type.
    auto load = [at]<class T>(T) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    Columns write;
    // The code chooses the width and the signedness. For example, a byte holding 0xFF is written
    // as -1 under 'c' and 255 under 'C', while 'B' writes only 0 or 1.
    switch (code) {
    case 'c':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(int8_t{}))); };
        break;
    case 'C':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(uint8_t{}))); };
        break;
    case 'B':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(uint8_t{}) != 0)); };
        break;
    case 's':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(int16_t{}))); };
        break;
    case 'S':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(uint16_t{}))); };
        break;
    case 'i':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(int32_t{}))); };
        break;
    case 'I':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(uint32_t{}))); };
        break;
    case 'l':
    case 'q':
        write = [load](RecordRow& r) { r.put(static_cast<long long>(load(int64_t{}))); };
        break;
    case 'L':
    case 'Q':
        write = [load](RecordRow& r) { r.put(static_cast<unsigned long long>(load(uint64_t{}))); };
        break;
    case 'f':
        write = [load](RecordRow& r) { r.put(static_cast<double>(load(float{}))); };
        break;
    // Only 'd' gets here, because the check above refuses every code outside the accepted list.
    default:
        write = [load](RecordRow& r) { r.put(load(double{})); };
        break;
    }
    addColumns({name}, std::move(write));
    return "";
}

// The names {happy, moves} give the header "time,happy,moves". Flushing it right away means the
// file has its header even when the run is killed.
bool Recorder::start(std::FILE* out) {
    file = out;
    row = "time";
    for (const std::string& name : names)
        row += "," + name;
    row += '\n';
    return std::fputs(row.c_str(), file) >= 0 && std::fflush(file) == 0;
}

bool Recorder::writeRow(unsigned long time) {
    if (!file) return false;
    // clear() keeps the string's capacity, so once the first row has been made, later rows reuse
    // it without allocating.
    row.clear();
    char digits[24];
    row.append(digits, std::to_chars(digits, digits + sizeof digits, time).ptr);
    // The kept values run row by row: the time first, then each column.
    if (keeping) kept.push_back(static_cast<double>(time));
    RecordRow values;
    values.text = &row;
    values.kept = keeping ? &kept : nullptr;
    fill(values);
    row += '\n';
    // The row counts as written only if every byte went out and the flush succeeded.
    return std::fwrite(row.data(), 1, row.size(), file) == row.size() && std::fflush(file) == 0;
}

// With no text pointer, only the doubles are collected; the time is not included.
void Recorder::values(std::vector<double>& out) {
    out.clear();
    RecordRow row;
    row.kept = &out;
    fill(row);
}

// If a series declared 3 columns but put only 1, two empty fields are added to the text and two
// zeros to the kept values, so later columns stay in place.
void Recorder::fill(RecordRow& row) {
    for (Series& s : series) {
        size_t before = row.columns;
        s.write(row);
        // A series that put too few values still fills its columns.
        while (row.columns < before + s.columns) {
            row.field();
            if (row.kept) row.kept->push_back(0);
        }
    }
}

// Targets are searched in order and the first match wins. The second pass only builds the refusal,
// which lists every probed variable, numeric or not.
std::string Recorder::addVariableNamed(const std::string& name,
                                       std::initializer_list<Object*> targets) {
    for (const auto& [owner, probe] : variableProbes(targets))
        if (name == probe->getProbedVariable()) return addVariable(owner, probe);
    std::string names;
    for (const auto& [owner, probe] : variableProbes(targets))
        names += (names.empty() ? "" : ", ") + std::string(probe->getProbedVariable());
    return "no variable \"" + name + "\" (the variables are " + names + ")";
}

// Exchanging the file pointer with null leaves exactly one recorder holding the file, so only one
// of them will close it.
Recorder::Recorder(Recorder&& other) noexcept
    : names(std::move(other.names)), series(std::move(other.series)),
      file(std::exchange(other.file, nullptr)), row(std::move(other.row)),
      kept(std::move(other.kept)), keeping(other.keeping) {}

Recorder& Recorder::operator=(Recorder&& other) noexcept {
    if (this != &other) {
        // This recorder's own file is closed before it takes over the other's.
        finish();
        names = std::move(other.names);
        series = std::move(other.series);
        file = std::exchange(other.file, nullptr);
        row = std::move(other.row);
        kept = std::move(other.kept);
        keeping = other.keeping;
    }
    return *this;
}

bool Recorder::finish() {
    if (!file) return true;
    // The error flag is read before fclose, since the stream cannot be queried after it is closed;
    // both checks must pass for the result to be true.
    bool ok = !std::ferror(file);
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
}

} // namespace cohort
