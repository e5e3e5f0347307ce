#include "tkwidgets/WidgetErrors.h"

#include "defobj/Module.h"
#include "defobj/Zone.h"

namespace cohort {

// Weak: the widget layer's GUI start-up may define the same symbols; there
// is one of each either way, and whichever start-up comes first makes them.
[[gnu::weak]] Error_c* WindowCreation = nullptr;
[[gnu::weak]] Error_c* WindowUsage = nullptr;
[[gnu::weak]] Error_c* MissingFiles = nullptr;
[[gnu::weak]] Error_c* PaletteError = nullptr;
[[gnu::weak]] Error_c* PixmapError = nullptr;

void makeWidgetErrorSymbols() {
    struct {
        Error_c*& symbol;
        const char* name;
    } const symbols[] = {
        {WindowCreation, "WindowCreation"}, {WindowUsage, "WindowUsage"},
        {MissingFiles, "MissingFiles"},     {PaletteError, "PaletteError"},
        {PixmapError, "PixmapError"},
    };
    for (const auto& s : symbols)
        if (!s.symbol)
            s.symbol = static_cast<Error_c*>(
                Error_c::create_setName(Error_c::classRecord(), globalZone, s.name));
}

} // namespace cohort
