// The expression writer: what the archive reader made, written back as text
// that reads as the same expression (the archiver keeps the entries a run
// could not build this way).
#pragma once

#include "defobj/Object.h"

namespace cohort {

// An expression as the reader made it (lists, pairs, words and strings,
// keywords, values, arrays) in text that reads back as the same expression.
// Anything else raises SaveError.
void lispOutExpression(id stream, id expression);

} // namespace cohort
