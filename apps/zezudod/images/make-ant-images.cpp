// Draws zezudod's two ant pictures, "ant.png" (an ant) and "antcarry.png"
// (an ant holding an object over its head), as 8 x 8 RGB PNG files: one
// cell of the world at the window's zoom of 8. They are drawn here, pixel
// by pixel, so the program needs no picture from anywhere else.
//
// Usage: make-ant-images OUTPUT_DIRECTORY
#include <png.h>

#include <cstdio>
#include <string>

namespace {

constexpr int side = 8;

// '.' background (black, the world's erase colour), 'a' body, 'l' legs
// and feelers, 'o' the carried object.
const char* const ant[side] = {
    "l......l", //
    ".l....l.", //
    "..aaaa..", //
    "l.aaaa.l", //
    ".laaaal.", //
    "..aaaa..", //
    "l.aaaa.l", //
    "........", //
};
const char* const antCarry[side] = {
    "..oooo..", //
    ".loooo..", //
    "l.aaaa.l", //
    "..aaaa..", //
    ".laaaal.", //
    "..aaaa..", //
    "l.aaaa.l", //
    "........", //
};

void colourOf(char c, png_byte rgb[3]) {
    switch (c) {
    case 'a':
        rgb[0] = 0xD0, rgb[1] = 0x40, rgb[2] = 0x20;
        break; // red-brown body
    case 'l':
        rgb[0] = 0xE0, rgb[1] = 0xA0, rgb[2] = 0x60;
        break; // lighter legs
    case 'o':
        rgb[0] = 0xF0, rgb[1] = 0xF0, rgb[2] = 0xF0;
        break; // a white load
    default:
        rgb[0] = rgb[1] = rgb[2] = 0;
        break;
    }
}

bool write(const std::string& path, const char* const rows[side]) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[side * 3];
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            colourOf(rows[y][x], row + 3 * x);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-ant-images OUTPUT_DIRECTORY\n", stderr);
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    if (!write(dir + "ant.png", ant) || !write(dir + "antcarry.png", antCarry)) {
        std::fprintf(stderr, "make-ant-images: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
