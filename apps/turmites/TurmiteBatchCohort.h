// TurmiteBatchCohort: runs the turmite model without graphics for stopTime
// + 1 steps (times 0 to stopTime), writing after every step how many tape
// cells hold each symbol, and at the end the tape itself when asked.
//
// Per-step output: the actions of `displayActions` run after each model step
// (first writeData, then writePicture when --png-every asks for pictures); a
// program that writes more per step adds its actions to that group in
// buildActions.
#pragma once

#include <cstdio>

#include "RunOptions.h"
#include "TurmiteModelCohort.h"
#include "TurmitePictures.h"
#include "objectbase/Cohort.h"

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
    // final tape's file, and how the run's output went.
    const RunOptions* options = nullptr;
    std::FILE* tapeFile = nullptr;
    bool outputFailed = false;
    bool showProgress = false; // standard error is a terminal
    bool progressShown = false;
    double lastProgress = 0; // seconds

    static id createBegin(Class* self, id aZone);

    // C++ only: the command line's settings and files, before buildObjects.
    void setRunOptions(const RunOptions* someOptions) { options = someOptions; }

    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;
    Symbol_c* go();
    id writeData();
    // The picture of the tape and the turmites, at times that are multiples
    // of --png-every.
    id writePicture();
    id stopRunning();

    // The data file's name as the run announces it.
    std::string dataPath() const;
    // True when a file of the run could not be written completely.
    bool getOutputFailed() const { return outputFailed; }

  private:
    void checkPictureDir() const;
};

} // namespace cohort
