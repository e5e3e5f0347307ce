// Recorder: the data file of a run. A model declares its series (a column
// each, or several computed together); a run may add any numeric variable
// reachable through the model's probes. Each row is the time and then every
// column, as CSV under one header line, written and flushed as it is made,
// so a run that is killed keeps every completed row. Writing a row
// allocates nothing once the first row is made.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace cohort {

class Object;
class VarProbe;

// The values of one row, in column order.
class RecordRow {
  public:
    void put(long long value);
    void put(unsigned long long value);
    void put(double value); // shortest text that reads back the same double
    void put(long value) { put(static_cast<long long>(value)); }
    void put(int value) { put(static_cast<long long>(value)); }
    void put(unsigned value) { put(static_cast<unsigned long long>(value)); }
    void put(unsigned long value) { put(static_cast<unsigned long long>(value)); }
    void put(float value) { put(static_cast<double>(value)); }

  private:
    friend class Recorder;
    std::string* text = nullptr;         // the row so far (null: values only)
    std::vector<double>* kept = nullptr; // the values, when a plot is drawn
    size_t columns = 0;                  // values put into this row
    void field();
};

class Recorder {
  public:
    using Columns = std::function<void(RecordRow&)>;

    // The file is owned: moved, never shared by two recorders.
    Recorder() = default;
    Recorder(Recorder&& other) noexcept;
    Recorder& operator=(Recorder&& other) noexcept;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // One column of `name`, the value of `value` at every row.
    template <class F> void add(std::string name, F value) {
        addColumns({std::move(name)}, [value](RecordRow& row) { row.put(value()); });
    }
    // Several columns that `write` puts in one call, in this order.
    void addColumns(std::vector<std::string> names, Columns write);
    // The variable that `probe` reads in `target` (a number of any type),
    // under the variable's name; the empty text when it is added, else why
    // it cannot be.
    std::string addVariable(Object* target, VarProbe* probe);

    // The variable `name` of the first of `targets` whose probes reach it,
    // as --record adds it: the empty text, else why it cannot be added.
    std::string addVariableNamed(const std::string& name, std::initializer_list<Object*> targets);

    const std::vector<std::string>& columnNames() const { return names; }
    bool hasColumn(const std::string& name) const;

    // Keeps every row's values in memory too (for a plot at the end).
    void keepValues() { keeping = true; }
    const std::vector<double>& keptValues() const {
        return kept;
    } // time, then the columns, row by row

    // The values of a row as they are now, the columns in order (no time),
    // into `out`, without a file: a live graph reads the series this way.
    // `out` keeps its capacity, so a row allocates nothing once made.
    void values(std::vector<double>& out);

    // Writes the header to `file` (owned from then on); false when it
    // could not be written.
    bool start(std::FILE* file);
    // One row at `time`; false when it could not be written completely.
    bool writeRow(unsigned long time);
    // Closes the file; false when anything written was lost.
    bool finish();
    bool isOpen() const { return file != nullptr; }
    std::FILE* getFile() const { return file; }

  private:
    struct Series {
        size_t columns;
        Columns write;
    };
    std::vector<std::string> names;
    std::vector<Series> series;
    std::FILE* file = nullptr;
    std::string row;
    std::vector<double> kept;
    bool keeping = false;

    // Every series' values into `row`, each series' columns filled.
    void fill(RecordRow& row);
};

} // namespace cohort
