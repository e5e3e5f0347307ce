// ModelProgram: the whole entry of a model program in a few lines. Given
// the model's class (a Cohort), it starts the toolkit with the run options
// every model program takes (--set, --seed, --output-dir, --record,
// --record-every, --png-every, --png-dir, --plot, --quiet, and --help
// listing the model's parameters with their defaults), builds the model,
// runs it to stopTime and writes its data, pictures, plot and run.json.
//
//     int main(int argc, const char** argv) {
//         return cohort::ModelProgram<Schelling>("schelling")
//             .stopTime(20)
//             .record("happy", &Schelling::happyFraction)
//             .run(argc, argv);
//     }
//
// A series is a variable of the model, a method answering a number, or any
// function of the model; `--record NAME` adds any numeric variable its
// probes reach. The model's own buildObjects, buildActions and activateIn:
// make and schedule it as always (a schedule repeating every time unit
// runs it one step per time); ModelProgram ends the run.
//
// With a display (DISPLAY set) and without -b, the model runs under the
// control panel instead, with a probe display of it and a live graph of its
// series (--set, --seed and --record apply as in batch; the options that
// make files are refused); it stops at stopTime, and Start goes on. atEnd
// belongs to batch runs.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "defobj/Arguments.h"
#include "objectbase/Cohort.h"
#include "simtools/BatchRun.h"

namespace cohort {

// A model program's run with a display, as ModelProgram hands it to the
// GUI layer: the toolkit knows no windows, so the GUI layer installs the
// runner (at load time) and ModelProgram calls it when a display is there.
struct DisplayRun {
    std::string programName;
    unsigned stopTime = 100;
    bool recordAfterStep = false;
    std::function<Cohort*(id zone)> makeModel;
    std::function<void(Cohort*, Recorder&)> declareSeries; // after the settings
    std::function<std::string(Cohort*)> refusal;           // may be empty
};
// The runner: checks the command line against the model, then runs it
// under the control panel; answers the exit status. Null without the GUI
// layer.
extern int (*modelProgramDisplayRunner)(const DisplayRun& run);

class ModelProgramBase {
  public:
    explicit ModelProgramBase(std::string programName) : name(std::move(programName)) {}
    virtual ~ModelProgramBase() = default;

    // Starts the toolkit, runs the model and answers the exit status.
    int run(int argc, const char** argv);

  protected:
    std::string name;
    std::string versionText = "[no application version]";
    std::string dataName;
    unsigned defaultStopTime = 100;
    bool afterStep = false;
    std::vector<std::function<void(Cohort*, Recorder&)>> series;
    std::function<BatchRun::PictureWriter(Cohort*)> pictureMaker;
    std::string picturePrefix;
    std::function<std::string(Cohort*)> check;
    std::function<void(Cohort*)> finale;
    std::string argumentsUsage; // empty: the program takes no positional arguments

    virtual Cohort* makeModel(id aZone) = 0;

  private:
    [[noreturn]] void printHelp(Cohort* model, Object* container);
    int runWithDisplay();
};

template <class Model> class ModelProgram : public ModelProgramBase {
  public:
    explicit ModelProgram(std::string programName) : ModelProgramBase(std::move(programName)) {}

    // The time the run ends at (--set stopTime=N overrides it): with the
    // rows taken before each step (the default) the run makes this many
    // steps and records times 0 to N.
    ModelProgram& stopTime(unsigned time) {
        defaultStopTime = time;
        return *this;
    }
    ModelProgram& version(std::string text) {
        versionText = std::move(text);
        return *this;
    }
    // The data file's name (default: the program's name + ".csv").
    ModelProgram& dataFile(std::string fileName) {
        dataName = std::move(fileName);
        return *this;
    }
    // The row of time t after the model's step of time t, not before it.
    ModelProgram& recordAfterStep() {
        afterStep = true;
        return *this;
    }

    // A series: a numeric member variable, a method answering a number, or
    // a function of the model answering one.
    template <class What> ModelProgram& record(std::string column, What what) {
        series.push_back([column, what](Cohort* model, Recorder& recorder) {
            Model* m = static_cast<Model*>(model);
            if constexpr (std::is_member_object_pointer_v<What>)
                recorder.add(column, [m, what] { return m->*what; });
            else if constexpr (std::is_member_function_pointer_v<What>)
                recorder.add(column, [m, what] { return (m->*what)(); });
            else
                recorder.add(column, [m, what] { return what(*m); });
        });
        return *this;
    }
    // Several columns at once: `columns` names them once the parameters
    // are set, `write` puts their values into each row.
    ModelProgram& recordColumns(std::function<std::vector<std::string>(Model&)> columns,
                                std::function<void(Model&, RecordRow&)> write) {
        series.push_back([columns, write](Cohort* model, Recorder& recorder) {
            Model* m = static_cast<Model*>(model);
            recorder.addColumns(columns(*m), [m, write](RecordRow& row) { write(*m, row); });
        });
        return *this;
    }
    // The model's picture for --png-every: `make` is called once the
    // model is built and answers the writer of one picture file.
    ModelProgram& pictures(std::string prefix,
                           std::function<BatchRun::PictureWriter(Model&)> make) {
        picturePrefix = std::move(prefix);
        pictureMaker = [make](Cohort* model) { return make(*static_cast<Model*>(model)); };
        return *this;
    }
    // What the program does with the model once the run has ended (a
    // summary on standard output, say).
    ModelProgram& atEnd(std::function<void(Model&)> then) {
        finale = [then](Cohort* model) { then(*static_cast<Model*>(model)); };
        return *this;
    }
    // The program takes positional arguments (after the options, or after
    // "--"); `usage` names them in --help. The model reads them with
    // programArguments() (defobj/Arguments.h), from buildObjects on; a
    // `refuse` check can turn away a count it cannot use. Without this,
    // a positional argument ends the program with status 2.
    ModelProgram& takesArguments(std::string usage = "ARG...") {
        argumentsUsage = std::move(usage);
        return *this;
    }
    // Parameters that scan but cannot make a model: `why` answers the
    // reason (the run ends with status 2 before any file is opened) or "".
    ModelProgram& refuse(std::function<std::string(Model&)> why) {
        check = [why](Cohort* model) { return why(*static_cast<Model*>(model)); };
        return *this;
    }

  private:
    Cohort* makeModel(id aZone) override { return ::cohort::create<Model>(aZone); }
};

} // namespace cohort
