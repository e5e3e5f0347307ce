/*
 * Writes PNG files through libpng's low-level writer exactly as a PngLayout describes them, with
 * any colour type, bit depth, palette or interlacing. It reads them back through the simplified
 * reader as 8-bit RGB and makes scratch paths. The decoded colour type comes from the file's
 * header bytes, not from the decoder, so a test can check both the pixels and the stored format.
 */
#include "PngTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace cohort::test {

void writePngFile(const std::string& path, const PngLayout& layout) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by longjmp back to this point, and the error is turned into an
    // exception naming the file.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed on " + path);
    png_init_io(png, file);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette bytes are taken three at a time, and a trailing one or two bytes that complete no
    // triple are ignored. For example, 7 bytes give 2 entries, and an empty palette writes no PLTE
    // chunk.
    for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        palette.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& row : layout.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

Decoded decodePngFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot decode " + path);
    Decoded d;
    d.width = image.width;
    d.height = image.height;
    // Setting PNG_FORMAT_RGB after the header is read makes libpng convert any stored colour type
    // to 3 bytes per pixel. PNG_IMAGE_SIZE then sizes the buffer for that.
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr);
    // The colour type as stored.
    FILE* file = std::fopen(path.c_str(), "rb");
    uint8_t header[26] = {};
    if (file) {
        // The IHDR layout puts the colour type at byte 25: 8 signature bytes, 4 for length, 4 for
        // type, 4 each for width and height, then 1 for bit depth. A file shorter than 26 bytes
        // leaves colorType at -1.
        if (std::fread(header, 1, sizeof header, file) == sizeof header) d.colorType = header[25];
        std::fclose(file);
    }
    return d;
}

std::string scratchPath(const std::string& name) {
    // Each process id gets its own directory, so two test programs never share names. The same
    // name within one process gives the same path.
    auto dir =
        std::filesystem::temp_directory_path() / ("cohort_raster_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace cohort::test
