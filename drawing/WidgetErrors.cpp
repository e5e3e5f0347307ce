#include "drawing/WidgetErrors.h"

#include "defobj/Module.h"
#include "defobj/Zone.h"

namespace cohort {

// Whoever needs them first makes them: the GUI start-up, a picture, or an
// archive holding a window geometry record (read before the GUI starts).
Error_c *WindowCreation = nullptr, *WindowUsage = nullptr, *MissingFiles = nullptr,
        *PaletteError = nullptr, *PixmapError = nullptr, *WindowGeometryRecordError = nullptr;

void makeWidgetErrorSymbols() {
    struct {
        Error_c*& symbol;
        const char* name;
    } const symbols[] = {
        {WindowCreation, "WindowCreation"},
        {WindowUsage, "WindowUsage"},
        {MissingFiles, "MissingFiles"},
        {PaletteError, "PaletteError"},
        {PixmapError, "PixmapError"},
        {WindowGeometryRecordError, "WindowGeometryRecordError"},
    };
    for (const auto& s : symbols)
        if (!s.symbol)
            s.symbol = static_cast<Error_c*>(
                Error_c::create_setName(Error_c::classRecord(), globalZone, s.name));
}

} // namespace cohort
