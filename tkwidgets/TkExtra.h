// TkExtra: the GUI's interpreter, a TkInterp that also brings up BLT (its
// commands imported into the global namespace, its graph support script
// read, the Tk root window withdrawn) and reports the BLT version.
#pragma once

#include "tkwidgets/TkInterp.h"

namespace cohort {

class TkExtra : public TkInterp {
    COHORT_CLASS(TkExtra, TkInterp)

    static TkExtra* make();
    const char* preInitWithArgc_argv(int argc, const char** argv) override;

    // "blt_version", else blt_versions(BLT); null when BLT is not up.
    const char* getBltVersion() const;
    const char* getBltFullVersion() const;
    // Whether BLT has the newer drag-and-drop and element-hiding interface.
    bool newBLTp() const;
};

// What newBLTp answers for a version and full version text.
bool bltHasNewInterface(const char* version, const char* fullVersion);

} // namespace cohort
