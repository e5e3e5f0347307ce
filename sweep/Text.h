// Small text and file helpers the sweep tool shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cohort::sweep {

// FNV-1a, 64 bits: the checksum of a run's files and blocks of rows.
class Checksum {
  public:
    void add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            value ^= c;
            value *= 0x100000001b3ULL;
        }
    }
    std::uint64_t get() const { return value; }
    std::string hex() const;

  private:
    std::uint64_t value = 0xcbf29ce484222325ULL;
};

std::string hex64(std::uint64_t value);
std::string trim(std::string_view text);
std::vector<std::string> split(std::string_view text, char at);
// `word` quoted for a POSIX shell when it needs to be.
std::string shellQuote(const std::string& word);
std::string commandLine(const std::vector<std::string>& words);
// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);
// `text` as a JSON string, quotes included.
std::string jsonText(const std::string& text);
// Whole-number and real scanning that refuse trailing text and overflow.
bool scanInteger(const std::string& text, long long& value);
bool scanUnsigned64(const std::string& text, std::uint64_t& value);
bool scanReal(const std::string& text, double& value);
// A real as the shortest text that reads back as the same value,
// with at most 15 significant digits (so 0.1 + 0.2 prints as 0.3).
std::string realText(double value);

// The whole file, or false (errno set).
bool readFile(const std::string& path, std::string& contents);
// Writes the file through a temporary file renamed over it.
bool writeFileAtomically(const std::string& path, const std::string& contents);
// Writes all of `bytes` to `fd`, retrying short writes.
bool writeAll(int fd, std::string_view bytes);
// Makes `path` and its parents where missing.
bool makeDirectories(const std::string& path);
std::string absolutePath(const std::string& path);
std::string directoryOf(const std::string& path);

} // namespace cohort::sweep
