/*
 * Classifies a bare archive word as a number kind in one pass over its characters; the writer asks
 * the same to know a word reads back unchanged.
 */
#include "defobj/ArchiveWords.h"

namespace cohort {

NumberKind numberKind(const std::string& w) {
    size_t n = w.size();
    bool dot = false;
    NumberKind suffix = NumberKind::None;
    for (size_t i = 0; i < n; ++i) {
        char c = w[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '-' && i == 0) continue;
        if (c == '.') {
            dot = true;
            continue;
        }
        // F or D counts only as the second-to-last character: "3F0" is Float, while "3F" is None.
        if ((c == 'F' || c == 'D') && n >= 2 && i == n - 2) {
            suffix = c == 'F' ? NumberKind::Float : NumberKind::Double;
            continue;
        }
        return NumberKind::None;
    }
    if (suffix != NumberKind::None) return suffix;
    return dot ? NumberKind::Double : NumberKind::Integer;
}

} // namespace cohort
