// Reading a plain ("P2") grey-map file into a lattice. The file is
// untrusted: whatever it holds, the reader stores only into the lattice's
// own cells and reads only through the file object.
#pragma once

#include <cstdio>

namespace cohort {

class Discrete2d;
class InFile;

// Reads the header (magic, width, height, maximum grey value) and then one
// value per cell, rows y = 0 ... and x = 0 ... inside, into `target` with
// putValue:atX:Y:. A wrong magic or size is warned about and read anyway;
// data that ends or stops being numbers is warned about and ends the read.
// Answers the maximum grey value + 1, or 0 when the header ended before it.
int readGreyMap(Discrete2d* target, InFile* file);

// Writes the cells `source` reads as a plain grey map that readGreyMap takes
// back to the same values: the header (the maximum grey value is the
// largest cell value, at least `leastMaximum` and at least 1), then rows
// y = 0 ... of values x = 0 ..., lines kept to 70 characters. Negative cells
// are written as 0. False when the file reports a write error.
bool writeGreyMap(const Discrete2d* source, std::FILE* file, long leastMaximum);

} // namespace cohort
