// TurmiteBatchCohort: runs the turmite model without graphics for stopTime
// + 1 steps (times 0 to stopTime), writing after every step how many tape
// cells hold each symbol, and at the end the tape itself when asked.
//
// Per-step output: the actions of `displayActions` run after each model step
// (writeData: the data row, the picture when --png-every asks for one, the
// progress line); a program that writes more per step adds its actions to
// that group in buildActions. The run's files are the toolkit's BatchRun.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "TurmiteModelCohort.h"
#include "TurmitePictures.h"
#include "objectbase/Cohort.h"
#include "simtools/BatchRun.h"

namespace cohort {

class TurmiteBatchCohort : public Cohort {
    COHORT_CLASS(TurmiteBatchCohort, Cohort)

    int displayFrequency = 1;
    id displayActions = nullptr; // the per-step output group
    id displaySchedule = nullptr;
    id stopSchedule = nullptr;
    TurmiteModelCohort* turmiteModelCohort = nullptr;
    std::FILE* outputFile = nullptr; // turmite.data while the run writes it
    unsigned stopTime = 250;
    TurmitePictures* pictures = nullptr; // with --png-every

    // Not reflected: the command line's choices (none: the defaults), the
    // final tape's file, the run's files, and how its output went.
    const RunOptions* options = nullptr;
    const char* tapeFile = nullptr; // the program's --tape, or null
    std::unique_ptr<BatchRun> run;
    bool outputFailed = false;

    static id createBegin(Class* self, id aZone);

    // C++ only: the command line's settings and files, and the file of the
    // final tape (null: none), before buildObjects.
    void setRunOptions(const RunOptions* someOptions) { options = someOptions; }
    void setTapeFile(const char* path) { tapeFile = path; }

    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;
    Symbol_c* go();
    // The row of the current time, and the picture when one is due.
    id writeData();
    id stopRunning();

    // The data file's name as the run announces it.
    std::string dataPath() const;
    // True when a file of the run could not be written completely.
    bool getOutputFailed() const { return outputFailed; }

  private:
    std::string tapePath() const;
    void writeTape();
};

} // namespace cohort
