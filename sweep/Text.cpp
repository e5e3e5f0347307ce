/*
 * Formats text for shell command lines, CSV and JSON, scans numbers and reads and writes whole
 * files with POSIX calls. The scanners accept a value only when the whole string parses. The file
 * helpers retry calls that a signal interrupts and leave errno from the failing step, so a caller
 * can report it after a false return. writeFileAtomically builds on writeAll, and makeDirectories
 * calls itself for each missing parent.
 */
#include "Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cohort::sweep {

// Always 16 lowercase, zero-padded hex digits, so 255 gives 00000000000000ff. The buffer holds
// those 16 digits and the terminating NUL.
std::string hex64(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Checksum::hex() const {
    return hex64(value);
}

std::string trim(std::string_view text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos) return "";
    size_t to = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(from, to - from + 1));
}

// Every separator marks a boundary, so empty fields survive: "a,,b" gives three parts, "a," gives
// "a" and "", and empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char at) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t to = text.find(at, from);
        parts.emplace_back(text.substr(from, to == std::string_view::npos ? to : to - from));
        if (to == std::string_view::npos) return parts;
        from = to + 1;
    }
}

std::string shellQuote(const std::string& word) {
    // A non-empty word made only of these characters passes bare. Anything else is wrapped in
    // single quotes, including the empty word, which becomes ''.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
                                                "VWXYZ0123456789-_=+./:,@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (char c : word) {
        // A single quote cannot appear inside single quotes, so it closes the quote, adds an
        // escaped quote and reopens: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string commandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words) {
        if (!line.empty()) line += ' ';
        line += shellQuote(w);
    }
    return line;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Inside a quoted field each double quote is doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

bool scanInteger(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    // from_chars takes no plus sign, so a leading one is skipped. A lone "+" is left in place and
    // fails.
    auto [ptr, ec] =
        std::from_chars(text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool scanUnsigned64(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    // Neither sign is accepted here, so "-1" fails rather than wrapping.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool scanReal(const std::string& text, double& value) {
    if (text.empty()) return false;
    // strtod only sets errno on overflow or underflow, so errno is cleared first.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

std::string realText(double value) {
    char text[32];
    // %.15g keeps at most 15 significant digits, so 0.30000000000000004 prints as 0.3 and 1e20 as
    // 1e+20.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool readFile(const std::string& path, std::string& contents) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    contents.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is retried. Other errors close the file but keep the
            // read's errno.
            if (errno == EINTR) continue;
            int saved = errno;
            close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the view is advanced past what was written and
        // the rest is retried.
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& contents) {
    // The temporary sits beside the target, so rename replaces the target in one step on the same
    // file system.
    std::string temporary = path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, contents);
    // close can report a late write error, so its result counts too. It runs even when writing
    // failed.
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return true;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return true;
    struct stat s;
    if (stat(path.c_str(), &s) == 0) {
        if (S_ISDIR(s.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = path.find_last_of('/');
    // Parents are made first: for a/b/c this makes a, then a/b, then a/b/c. The check slash > 0
    // stops at a leading slash, as in /x.
    if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash)))
        return false;
    // EEXIST still counts as success, which covers a directory made by another process between the
    // stat and the mkdir.
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return path;
    std::string base = here;
    std::string rest = path;
    // Leading ./ parts are dropped, so ././x becomes cwd/x, while "." or "./" gives the working
    // directory itself.
    while (rest.rfind("./", 0) == 0)
        rest = rest.substr(2);
    return rest.empty() || rest == "." ? base : base + "/" + rest;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace cohort::sweep
