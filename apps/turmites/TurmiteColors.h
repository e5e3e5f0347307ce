// The turmite observer's colours: indices 0 to 17 get the 18 names below,
// and 18 to 35 the same names again. Tape symbols are drawn in their own
// value, a turmite in its state + 2.
#pragma once

namespace cohort {

class Colormap;

void setTurmiteColors(Colormap* colormap);

} // namespace cohort
