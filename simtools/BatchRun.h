// BatchRun: the files of one batch run of a model, made the same way for
// every model program. It takes the run options, checks all of them before
// any file is opened (so a refused run leaves the files of an earlier run
// as they were), then makes the data file through the recorder, the
// pictures, the plot, the progress line and "run.json".
//
// A batch container uses it in four steps: configure (the --set values and
// --record names, against the model and the container), its own checks,
// open, then observe at every time it records, and finish.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "simtools/Recorder.h"
#include "simtools/RunOptions.h"
#include "simtools/RunProgress.h"
#include "simtools/RunRecord.h"

namespace cohort {

class BatchRun {
  public:
    // Draws the model's display and writes it as a PNG file at `path`;
    // false when the file could not be written completely.
    using PictureWriter = std::function<bool(const std::string& path)>;

    // `dataFileName`: the data file inside the output directory.
    BatchRun(const RunOptions& options, std::string dataFileName);
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    Recorder& recorder() { return data; }
    const RunOptions& options() const { return opts; }
    std::string dataPath() const { return opts.pathFor(dataName); }

    // Before configure: the model's pictures for --png-every, named
    // `prefix` + the time in six digits + ".png".
    void setPictures(std::string prefix, PictureWriter write);

    // Sets the --set values on the first of `targets` that has them, adds
    // the --record variables, and notes every parameter's value for
    // run.json. Mistakes end the program with status 2.
    // `declare`, run after the settings, declares the model's own series
    // (their columns may depend on the parameters); the --record columns
    // follow them.
    void configure(std::initializer_list<Object*> targets,
                   const std::function<void(Recorder&)>& declare = {});

    // Makes the directories and opens the data file (header written) and
    // run.json. A file that cannot be made ends the program with status 1,
    // a plot named as the data file with status 2; nothing is opened before
    // every check has passed.
    void open(unsigned long stopTime);
    // True when `path` names the data file (so a program's own file would
    // write over it).
    bool isDataFile(const std::string& path) const;
    // Why a file could not be written at `path` (checked without opening
    // it), or the empty text.
    std::string writeRefusal(const std::string& path) const;
    // A file the program writes itself, for run.json.
    void addFile(const std::string& path) { record.files.push_back(path); }

    // The row of `time` when --record-every makes it due, the picture when
    // --png-every does, and the progress line. A file that cannot be
    // written ends the run (status 1) with the rows made so far kept.
    void observe(unsigned long time);

    // Closes the data file, draws the plot and completes run.json; false
    // when an output was lost (the caller ends with a non-zero status).
    bool finish();
    // Ends the run with `message` and status 1, keeping what was written.
    [[noreturn]] void fail(const std::string& message);

  private:
    const RunOptions& opts;
    std::string dataName;
    std::string picturePrefix;
    PictureWriter writePicture;
    Recorder data;
    RunRecord record;
    RunProgress progress;
    unsigned long picturesWritten = 0;
    bool finished = false;

    std::string picturePath(unsigned long time) const;
    int closeAll(int status);
};

} // namespace cohort
