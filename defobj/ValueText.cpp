#include "defobj/ValueText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cohort {

namespace {

template <class T> T load(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// "%.*f" of `value` with the fewest decimals from six on that read back as
// the same value (a text of digits and one point, as the archive reader
// wants its numbers).
template <class T> std::string archiveDecimal(T value, char suffix) {
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    std::vector<char> text(64);
    for (int precision = 6;; ++precision) {
        int n =
            std::snprintf(text.data(), text.size(), "%.*f", precision, static_cast<double>(value));
        if (n >= static_cast<int>(text.size())) {
            text.resize(static_cast<size_t>(n) + 1);
            std::snprintf(text.data(), text.size(), "%.*f", precision, static_cast<double>(value));
        }
        T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.data(), nullptr))
                                            : static_cast<T>(std::strtod(text.data(), nullptr));
        // Past 1100 decimals every double has all its digits.
        if (back == value || precision >= 1100) return std::string(text.data()) + suffix + '0';
    }
}

} // namespace

bool formatInteger(char code, const void* at, char* buffer, size_t size) {
    switch (code) {
    case 's':
        std::snprintf(buffer, size, "%hd", load<short>(at));
        return true;
    case 'S':
        std::snprintf(buffer, size, "%hu", load<unsigned short>(at));
        return true;
    case 'i':
        std::snprintf(buffer, size, "%d", load<int>(at));
        return true;
    case 'I':
        std::snprintf(buffer, size, "%u", load<unsigned>(at));
        return true;
    case 'l':
        std::snprintf(buffer, size, "%ld", load<long>(at));
        return true;
    case 'L':
        std::snprintf(buffer, size, "%lu", load<unsigned long>(at));
        return true;
    case 'q':
        std::snprintf(buffer, size, "%lld", load<long long>(at));
        return true;
    case 'Q':
        std::snprintf(buffer, size, "%llu", load<unsigned long long>(at));
        return true;
    default:
        return false;
    }
}

std::string formatDecimal(char code, const void* at, DecimalStyle style, int precision) {
    double value = code == 'f' ? load<float>(at) : load<double>(at);
    if (style == DecimalStyle::Archive)
        return code == 'f' ? archiveDecimal(load<float>(at), 'F')
                           : archiveDecimal(load<double>(at), 'D');
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    return text;
}

} // namespace cohort
