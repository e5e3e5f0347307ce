// Reading and writing PNG files with libpng. Reading never trusts the file:
// sizes over RasterImage's limit are refused before anything is allocated,
// and a failure frees everything the read made.
#pragma once

#include <cstdint>
#include <cstdio>

namespace cohort {

enum class PngStatus {
    Ok,
    ShortRead,    // fewer than 8 bytes
    NotPng,       // no PNG signature
    NoReadStruct, // libpng could not make its reader
    NoInfoStruct,
    ReadFailed, // a malformed or truncated file
    TooLarge,   // over the size limit
    NoPalette,  // a palette image without a palette
    BadIndex,   // a pixel's index beyond the palette
};

// A picture read from a file. Pixels are device colours (0x00RRGGBB) from
// xmalloc, the caller's to free. The palette is the file's own for a palette
// image, else the distinct colours in order of first appearance;
// paletteSize 0 means more than 256 colours (the picture is true colour).
struct PngPicture {
    unsigned width = 0, height = 0;
    uint32_t* pixels = nullptr;
    unsigned paletteSize = 0;
    uint8_t palette[256][3] = {};
    unsigned badIndex = 0; // with BadIndex: the index found
};

// Reads a PNG file from its start. On any status but Ok, `out` holds no
// pixels.
PngStatus readPng(FILE* file, PngPicture* out);

// Writes the picture to `file`: palette PNG (8 bits) when the table has
// fewer than 256 entries and holds every pixel's colour, else RGB.
enum class PngWriteStatus { Ok, NoWriteStruct, NoInfoStruct, WriteFailed };
PngWriteStatus writePng(FILE* file, const uint32_t* pixels, unsigned width, unsigned height,
                        const uint32_t* table, unsigned tableSize);

// writePng to a new file at `path`, raising PixmapError with the report of
// each failure.
void savePngFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height,
                 const uint32_t* table, unsigned tableSize);

} // namespace cohort
