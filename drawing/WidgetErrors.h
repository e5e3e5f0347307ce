// The widget layer's error symbols. Pictures are made and saved in batch
// runs too, so the symbols exist whether or not Tk was started.
#pragma once

#include "defobj/Symbol.h"

namespace cohort {

extern Error_c *WindowCreation, *WindowUsage, *MissingFiles, *PaletteError, *PixmapError,
    *WindowGeometryRecordError;

// Makes the symbols that do not exist yet (in globalZone).
void makeWidgetErrorSymbols();

} // namespace cohort
