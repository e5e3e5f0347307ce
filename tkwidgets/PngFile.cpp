/*
 * Reads and writes PNG files through libpng for pixmaps. readPng checks the signature and routes
 * libpng errors to a longjmp. It reduces non-palette images to 8-bit RGB rows and hands the rows
 * to convertRows, which yields 0xRRGGBB pixels plus a palette of at most 256 colours. writePng
 * stores the pixels as a palette image when a small colour table covers every pixel, and as RGB
 * otherwise. savePngFile opens the file, calls writePng and turns each status into a raised
 * PixmapError.
 */
#include "tkwidgets/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "defobj/Zone.h"
#include "tkwidgets/RasterImage.h"
#include "tkwidgets/WidgetErrors.h"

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
        // The table holds at most 256 entries in 1024 slots, so probing always reaches a free slot
        // and the loop ends. The mask wraps slot 1023 back to 0.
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
        // A colour already present returns true above even when the table is full, so only new
        // colours count against the 256.
        if (count_ == 256) return false;
        keys_[slot] = colour + 1;
        values_[slot] = static_cast<uint16_t>(count_++);
        return true;
    }
    unsigned count() const { return count_; }

  private:
    static constexpr unsigned Slots = 1024;
    // Multiplying spreads nearby colours apart, and the top 10 bits of the 32-bit product pick one
    // of the 1024 slots.
    static unsigned hash(uint32_t c) { return (c * 2654435761u) >> 22; }
    uint32_t keys_[Slots] = {};
    uint16_t values_[Slots] = {};
    unsigned count_ = 0;
};

// Packs three bytes as 0xRRGGBB, the same layout Pixmap uses for its colour table.
uint32_t pixelOf(const uint8_t* rgb) {
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// The index of pixel x in a packed row of `depth` bits per pixel, the
// leftmost pixel in the most significant bits.
unsigned packedIndex(const uint8_t* row, unsigned x, int depth) {
    if (depth == 8) return row[x];
    // Example: depth 2, x 5 gives bit 10, so byte 1 and shift 8 - 2 - 2 = 4; the mask 3 then keeps
    // the two bits.
    unsigned bit = x * static_cast<unsigned>(depth);
    unsigned shift = 8 - static_cast<unsigned>(depth) - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// Turns the rows read into device colours; the palette is the file's for
// a palette image, else made from the colours in order of appearance.
PngStatus convertRows(uint8_t* const* rows, bool palettized, int depth,
                      const png_color* filePalette, int filePaletteSize, PngPicture* out) {
    unsigned w = out->width, h = out->height;
    // w is widened to size_t before multiplying, so a large picture's pixel count does not wrap in
    // unsigned arithmetic.
    auto* pixels = static_cast<uint32_t*>(xmalloc(size_t{w} * h * sizeof(uint32_t)));
    if (palettized) {
        uint32_t colours[256];
        // The file's palette is copied entry by entry, and colours keeps each entry as a pixel
        // word so each pixel costs one table lookup.
        out->paletteSize = static_cast<unsigned>(filePaletteSize);
        for (int i = 0; i < filePaletteSize; ++i) {
            out->palette[i][0] = filePalette[i].red;
            out->palette[i][1] = filePalette[i].green;
            out->palette[i][2] = filePalette[i].blue;
            colours[i] = pixelOf(out->palette[i]);
        }
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                unsigned index = packedIndex(rows[y], x, depth);
                // An index the palette does not have names no colour.
                if (index >= out->paletteSize) {
                    // The partial pixel buffer is freed here. readPng then clears the rest of the
                    // picture but keeps badIndex for the message.
                    xfree(pixels);
                    out->badIndex = index;
                    return PngStatus::BadIndex;
                }
                pixels[size_t{y} * w + x] = colours[index];
            }
    } else {
        ColorIndex seen;
        bool fits = true;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                const uint8_t* rgb = rows[y] + size_t{x} * 3;
                uint32_t colour = pixelOf(rgb);
                pixels[size_t{y} * w + x] = colour;
                // Once fits is false the lookup stops, but pixels are still stored in true colour,
                // so no colour is lost. A new colour's bytes go to the palette slot matching the
                // index add gave it.
                if (fits && seen.find(colour) < 0) {
                    if (seen.add(colour))
                        std::memcpy(out->palette[seen.count() - 1], rgb, 3);
                    else
                        fits = false;
                }
            }
        // More than 256 colours cannot be indexed by a byte: the picture
        // keeps its true colours instead.
        out->paletteSize = fits ? seen.count() : 0;
    }
    out->pixels = pixels;
    return PngStatus::Ok;
}

} // namespace

PngStatus readPng(FILE* file, PngPicture* out) {
    *out = PngPicture{};
    png_byte signature[8];
    // Fewer than 8 bytes means an empty or truncated file. Both this check and the signature check
    // come before libpng allocates anything.
    if (std::fread(signature, 1, 8, file) != 8) return PngStatus::ShortRead;
    if (png_sig_cmp(signature, 0, 8) != 0) return PngStatus::NotPng;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return PngStatus::NoReadStruct;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngStatus::NoInfoStruct;
    }
    // Modified after setjmp, so volatile: a longjmp must see them.
    uint8_t* volatile buffer = nullptr;
    uint8_t** volatile rows = nullptr;
    volatile PngStatus status = PngStatus::ReadFailed;
    // setjmp returns 0 on the first pass. A libpng error longjmps back with 1 and skips to the
    // cleanup below, where status is still ReadFailed unless already set.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_sig_bytes(png, 8);
        // libpng refuses any single chunk allocation above 8 MiB (8 << 20 bytes).
        png_set_chunk_malloc_max(png, 8u << 20);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
        png_colorp filePalette = nullptr;
        int filePaletteSize = 0;
        bool palettized = type == PNG_COLOR_TYPE_PALETTE;
        // The size is checked before any row buffer is allocated, so an oversized header costs no
        // memory.
        if (!RasterImage::sizeAllowed(w, h)) {
            status = PngStatus::TooLarge;
        } else if (palettized &&
                   (!png_get_PLTE(png, info, &filePalette, &filePaletteSize) || !filePalette)) {
            status = PngStatus::NoPalette;
        } else {
            // The transforms cut 16 bits to 8, expand low-depth gray, drop alpha and widen gray to
            // RGB, so every non-palette row ends as w * 3 bytes. Palette images keep their packed
            // indices at the file's depth.
            if (!palettized) {
                if (depth == 16) png_set_strip_16(png);
                if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
                if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
                if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
            }
            // With interlace handling set, png_read_image runs every pass and fills the rows
            // deinterlaced.
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            size_t rowBytes = png_get_rowbytes(png, info);
            size_t expected =
                palettized ? (size_t{w} * static_cast<unsigned>(depth) + 7) / 8 : size_t{w} * 3;
            // Any other row size leaves status at ReadFailed. Example: a palette image of depth 4
            // and width 5 expects (20 + 7) / 8 = 3 bytes.
            if (rowBytes == expected) {
                buffer = static_cast<uint8_t*>(xmalloc(rowBytes * h));
                rows = static_cast<uint8_t**>(xmalloc(sizeof(uint8_t*) * h));
                for (png_uint_32 y = 0; y < h; ++y)
                    rows[y] = buffer + rowBytes * y;
                png_read_image(png, rows);
                out->width = w;
                out->height = h;
                status = convertRows(rows, palettized, depth, filePalette, filePaletteSize, out);
            }
        }
    }
    // The rows are freed on every path, success or longjmp, because convertRows copies out the
    // pixels it keeps.
    if (rows) xfree(rows);
    if (buffer) xfree(buffer);
    png_destroy_read_struct(&png, &info, nullptr);
    // On failure out is wiped so the caller sees no partial size or pixels; badIndex survives for
    // the BadIndex report.
    if (status != PngStatus::Ok) {
        unsigned badIndex = out->badIndex;
        *out = PngPicture{};
        out->badIndex = badIndex;
    }
    return status;
}

PngWriteStatus writePng(FILE* file, const uint32_t* pixels, unsigned width, unsigned height,
                        const uint32_t* table, unsigned tableSize) {
    // A palette only when every pixel's colour is in the table: a colour
    // copied in from elsewhere must not turn into a wrong index.
    static thread_local ColorIndex index;
    // The static index is reset on each call, so colours from an earlier call do not count.
    index = ColorIndex{};
    // A palette is tried only for a table of 1 to 255 colours, and every pixel must then be found
    // in it; otherwise RGB is written.
    bool usePalette = tableSize > 0 && tableSize < 256;
    for (unsigned i = 0; usePalette && i < tableSize; ++i)
        index.add(table[i]);
    for (size_t i = 0, n = size_t{width} * height; usePalette && i < n; ++i)
        usePalette = index.find(pixels[i]) >= 0;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return PngWriteStatus::NoWriteStruct;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return PngWriteStatus::NoInfoStruct;
    }
    // These are volatile like readPng's locals, since they change after setjmp.
    uint8_t* volatile row = nullptr;
    volatile PngWriteStatus status = PngWriteStatus::WriteFailed;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8,
                     usePalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (usePalette) {
            png_color palette[256];
            for (unsigned i = 0; i < tableSize; ++i)
                palette[i] = png_color{static_cast<png_byte>(table[i] >> 16),
                                       static_cast<png_byte>(table[i] >> 8),
                                       static_cast<png_byte>(table[i])};
            png_set_PLTE(png, info, palette, static_cast<int>(tableSize));
        }
        png_write_info(png, info);
        // One row holds width * 3 RGB bytes; palette rows use only the first width of them.
        row = static_cast<uint8_t*>(xmalloc(size_t{width} * 3 + 1));
        for (unsigned y = 0; y < height; ++y) {
            const uint32_t* source = pixels + size_t{y} * width;
            for (unsigned x = 0; x < width; ++x) {
                uint32_t c = source[x];
                if (usePalette) {
                    // find cannot return -1 here, because usePalette survived only if every pixel
                    // was found.
                    row[x] = static_cast<uint8_t>(index.find(c));
                } else {
                    row[3 * x] = static_cast<uint8_t>(c >> 16);
                    row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                    row[3 * x + 2] = static_cast<uint8_t>(c);
                }
            }
            png_write_row(png, row);
        }
        png_write_end(png, nullptr);
        status = PngWriteStatus::Ok;
    }
    if (row) xfree(row);
    png_destroy_write_struct(&png, &info);
    return status;
}

void savePngFile(const char* path, const uint32_t* pixels, unsigned width, unsigned height,
                 const uint32_t* table, unsigned tableSize) {
    makeWidgetErrorSymbols();
    // A null path raises the same error as a file that will not open, with "(null)" in the
    // message.
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) RAISE(PixmapError, "Cannot open output pixmap file: %s\n", path ? path : "(null)");
    PngWriteStatus status = writePng(file, pixels, width, height, table, tableSize);
    // A full disk shows only when the buffered rest is written.
    bool closed = std::fclose(file) == 0;
    // Each failing status maps to a PixmapError, and Ok still raises when fclose failed.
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
