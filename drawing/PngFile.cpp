#include "drawing/PngFile.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "defobj/Zone.h"
#include "drawing/Colormap.h"
#include "drawing/RasterImage.h"
#include "drawing/WidgetErrors.h"

namespace cohort {

namespace {

// libpng's messages would reach standard error before our own report:
// errors unwind to the caller's setjmp, warnings are dropped.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Colour -> first index, for at most 256 colours (open addressing; a key
// holds the colour plus one so that 0 marks a free slot).
class ColorIndex {
  public:
    // The index of `colour`, or -1.
    int find(uint32_t colour) const {
        for (unsigned slot = hash(colour);; slot = (slot + 1) & (Slots - 1)) {
            if (keys_[slot] == 0) return -1;
            if (keys_[slot] == colour + 1) return values_[slot];
        }
    }
    // Adds `colour` with the next index unless present; false when 256
    // colours are already held.
    bool add(uint32_t colour) {
        unsigned slot = hash(colour);
        for (; keys_[slot] != 0; slot = (slot + 1) & (Slots - 1))
            if (keys_[slot] == colour + 1) return true;
        if (count_ == 256) return false;
        keys_[slot] = colour + 1;
        values_[slot] = static_cast<uint16_t>(count_++);
        return true;
    }
    unsigned count() const { return count_; }

  private:
    static constexpr unsigned Slots = 1024;
    static unsigned hash(uint32_t c) { return (c * 2654435761u) >> 22; }
    uint32_t keys_[Slots] = {};
    uint16_t values_[Slots] = {};
    unsigned count_ = 0;
};

// The index of pixel x in a packed row of `depth` bits per pixel, the
// leftmost pixel in the most significant bits.
unsigned packedIndex(const uint8_t* row, unsigned x, int depth) {
    if (depth == 8) return row[x];
    unsigned bit = x * static_cast<unsigned>(depth);
    unsigned shift = 8 - static_cast<unsigned>(depth) - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// What a read builds, row by row. The pixels grow as rows arrive, so that a
// file declaring a large picture and holding little costs little.
struct ReadState {
    PngPicture* out;
    bool palettized;
    int depth;
    uint32_t colours[256]; // of the file's palette
    ColorIndex seen;       // of the colours met, when there is no palette
    bool fits;             // no more than 256 colours so far
    uint8_t* rowBuffer = nullptr;
    uint8_t* rows = nullptr; // the whole picture, for interlaced files
    uint32_t* pixels = nullptr;
    unsigned rowsHeld = 0; // rows the pixel buffer has room for
    PngStatus status = PngStatus::ReadFailed;

    void release() {
        xfree(rowBuffer);
        xfree(rows);
        xfree(pixels);
        rowBuffer = rows = nullptr;
        pixels = nullptr;
    }

    void reserve(unsigned y) {
        if (y < rowsHeld) return;
        unsigned w = out->width, h = out->height;
        unsigned held = std::min(h, std::max(64u, rowsHeld * 2));
        auto* grown = static_cast<uint32_t*>(xmalloc(size_t{w} * held * sizeof(uint32_t)));
        if (pixels) std::memcpy(grown, pixels, size_t{w} * rowsHeld * sizeof(uint32_t));
        xfree(pixels);
        pixels = grown;
        rowsHeld = held;
    }

    // Turns row y into device colours; false for an index the palette does
    // not have (it names no colour).
    bool convert(const uint8_t* row, unsigned y) {
        reserve(y);
        unsigned w = out->width;
        uint32_t* target = pixels + size_t{y} * w;
        if (palettized) {
            for (unsigned x = 0; x < w; ++x) {
                unsigned index = packedIndex(row, x, depth);
                if (index >= out->paletteSize) {
                    out->badIndex = index;
                    return false;
                }
                target[x] = colours[index];
            }
            return true;
        }
        for (unsigned x = 0; x < w; ++x) {
            const uint8_t* rgb = row + size_t{x} * 3;
            uint32_t colour = pixelOf(rgb);
            target[x] = colour;
            // Colours get indices in order of first appearance; more than
            // 256 cannot be told apart by a byte, and the picture keeps its
            // true colours instead.
            if (fits && seen.find(colour) < 0) {
                if (seen.add(colour))
                    std::memcpy(out->palette[seen.count() - 1], rgb, 3);
                else
                    fits = false;
            }
        }
        return true;
    }
};

// Reads the picture's rows once the header is known (libpng's errors jump
// out of here).
void readRows(png_structp png, png_infop info, ReadState* state) {
    PngPicture* out = state->out;
    unsigned h = out->height;
    bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (!state->palettized) {
        int depth = state->depth, type = png_get_color_type(png, info);
        if (depth == 16) png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
        if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    size_t expected = state->palettized
                          ? (size_t{out->width} * static_cast<unsigned>(state->depth) + 7) / 8
                          : size_t{out->width} * 3;
    if (rowBytes != expected) return;
    if (interlaced) {
        // Every pass revisits rows: the whole picture is held until the end.
        state->rows = static_cast<uint8_t*>(xcalloc(h, rowBytes));
        for (int pass = 0; pass < passes; ++pass)
            for (unsigned y = 0; y < h; ++y)
                png_read_row(png, state->rows + rowBytes * y, nullptr);
        for (unsigned y = 0; y < h; ++y)
            if (!state->convert(state->rows + rowBytes * y, y)) {
                state->status = PngStatus::BadIndex;
                return;
            }
    } else {
        state->rowBuffer = static_cast<uint8_t*>(xmalloc(rowBytes));
        for (unsigned y = 0; y < h; ++y) {
            png_read_row(png, state->rowBuffer, nullptr);
            if (!state->convert(state->rowBuffer, y)) {
                state->status = PngStatus::BadIndex;
                return;
            }
        }
    }
    out->pixels = state->pixels;
    state->pixels = nullptr;
    if (!state->palettized) out->paletteSize = state->fits ? state->seen.count() : 0;
    state->status = PngStatus::Ok;
}

} // namespace

PngStatus readPng(FILE* file, PngPicture* out) {
    *out = PngPicture{};
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file) != 8) return PngStatus::ShortRead;
    if (png_sig_cmp(signature, 0, 8) != 0) return PngStatus::NotPng;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return PngStatus::NoReadStruct;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngStatus::NoInfoStruct;
    }
    // Large (a hash of colours): kept off the stack.
    auto* state = static_cast<ReadState*>(xmalloc(sizeof(ReadState)));
    new (state) ReadState{};
    state->out = out;
    state->fits = true;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_sig_bytes(png, 8);
        png_set_chunk_malloc_max(png, 8u << 20);
        // Only the chunks the picture is made of: libpng would allocate what
        // a text or profile chunk declares, gigabytes for a few bytes.
        static const png_byte used[] = "IHDR\0PLTE\0IDAT\0IEND";
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, used, 4);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        state->depth = png_get_bit_depth(png, info);
        state->palettized = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
        png_colorp filePalette = nullptr;
        int filePaletteSize = 0;
        if (!RasterImage::sizeAllowed(w, h)) {
            state->status = PngStatus::TooLarge;
        } else if (state->palettized &&
                   (!png_get_PLTE(png, info, &filePalette, &filePaletteSize) || !filePalette)) {
            state->status = PngStatus::NoPalette;
        } else {
            out->width = w;
            out->height = h;
            if (state->palettized) {
                out->paletteSize = static_cast<unsigned>(std::min(filePaletteSize, 256));
                for (unsigned i = 0; i < out->paletteSize; ++i) {
                    out->palette[i][0] = filePalette[i].red;
                    out->palette[i][1] = filePalette[i].green;
                    out->palette[i][2] = filePalette[i].blue;
                    state->colours[i] = pixelOf(out->palette[i]);
                }
            }
            readRows(png, info, state);
        }
    }
    PngStatus status = state->status;
    state->release();
    xfree(state);
    png_destroy_read_struct(&png, &info, nullptr);
    if (status != PngStatus::Ok) {
        xfree(out->pixels);
        unsigned badIndex = out->badIndex;
        *out = PngPicture{};
        out->badIndex = badIndex;
    }
    return status;
}

namespace {

// The rows of a picture through libpng (its errors jump out of here).
void writeRows(png_structp png, png_infop info, FILE* file, const uint32_t* pixels, unsigned width,
               unsigned height, const uint32_t* table, unsigned tableSize, const ColorIndex* index,
               uint8_t* row) {
    bool usePalette = index != nullptr;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8,
                 usePalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (usePalette) {
        png_color palette[256];
        for (unsigned i = 0; i < tableSize; ++i)
            palette[i] =
                png_color{static_cast<png_byte>(table[i] >> 16),
                          static_cast<png_byte>(table[i] >> 8), static_cast<png_byte>(table[i])};
        png_set_PLTE(png, info, palette, static_cast<int>(tableSize));
    }
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y) {
        const uint32_t* source = pixels + size_t{y} * width;
        for (unsigned x = 0; x < width; ++x) {
            uint32_t c = source[x];
            if (usePalette) {
                row[x] = static_cast<uint8_t>(index->find(c));
            } else {
                row[3 * x] = static_cast<uint8_t>(c >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(c);
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
}

} // namespace

PngWriteStatus writePng(FILE* file, const uint32_t* pixels, unsigned width, unsigned height,
                        const uint32_t* table, unsigned tableSize) {
    // A palette only when every pixel's colour is in the table: a colour
    // copied in from elsewhere must not turn into a wrong index.
    static ColorIndex index;
    index = ColorIndex{};
    bool usePalette = tableSize > 0 && tableSize < 256;
    for (unsigned i = 0; usePalette && i < tableSize; ++i)
        index.add(table[i]);
    for (size_t i = 0, n = size_t{width} * height; usePalette && i < n; ++i)
        usePalette = index.find(pixels[i]) >= 0;
    // Volatile: read again after setjmp.
    const ColorIndex* volatile paletteIndex = usePalette ? &index : nullptr;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return PngWriteStatus::NoWriteStruct;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return PngWriteStatus::NoInfoStruct;
    }
    uint8_t* volatile row = static_cast<uint8_t*>(xmalloc(size_t{width} * 3 + 1));
    volatile PngWriteStatus status = PngWriteStatus::WriteFailed;
    if (setjmp(png_jmpbuf(png)) == 0) {
        writeRows(png, info, file, pixels, width, height, table, tableSize, paletteIndex, row);
        status = PngWriteStatus::Ok;
    }
    xfree(row);
    png_destroy_write_struct(&png, &info);
    return status;
}

void savePngFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height,
                 const uint32_t* table, unsigned tableSize) {
    makeWidgetErrorSymbols();
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) RAISE(PixmapError, "Cannot open output pixmap file: %s\n", path ? path : "(null)");
    PngWriteStatus status = writePng(file, pixels, width, height, table, tableSize);
    // A full disk shows only when the buffered rest is written.
    bool closed = std::fclose(file) == 0;
    switch (status) {
    case PngWriteStatus::NoWriteStruct:
        RAISE(PixmapError, "Could not create PNG write struct\n");
        break;
    case PngWriteStatus::NoInfoStruct:
        RAISE(PixmapError, "Could not create PNG info struct\n");
        break;
    case PngWriteStatus::WriteFailed:
        RAISE(PixmapError, "Error during PNG write of %s\n", path);
        break;
    case PngWriteStatus::Ok:
        if (!closed) RAISE(PixmapError, "Error during PNG write of %s\n", path);
        break;
    }
}

} // namespace cohort
