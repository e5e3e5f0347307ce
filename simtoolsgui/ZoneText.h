// Texts objects keep as their own copies in their zone (names, paths).
#pragma once

namespace cohort {

class Zone_c;

// A copy of `text` in `zone` (null for null) that replaces `old`, which
// goes back to the zone.
char* replaceZoneText(Zone_c* zone, char* old, const char* text);

} // namespace cohort
