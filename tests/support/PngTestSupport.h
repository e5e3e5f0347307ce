// Writing PNG files of any kind straight through libpng, and decoding
// files back to RGB, so that tests see what reached the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cohort::test {

struct PngLayout {
    unsigned width = 0, height = 0;
    int colorType = 2; // PNG colour type
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows; // packed as in the file
    std::vector<uint8_t> palette;           // r, g, b triples (colour type 3)
};

void writePngFile(const std::string& path, const PngLayout& layout);

// A decoded file: RGB triples, with the file's colour type.
struct Decoded {
    unsigned width = 0, height = 0;
    int colorType = -1;
    std::vector<uint8_t> rgb;
    uint32_t at(unsigned x, unsigned y) const {
        const uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
};
Decoded decodePngFile(const std::string& path);

// A fresh path in the test's scratch directory.
std::string scratchPath(const std::string& name);

} // namespace cohort::test
