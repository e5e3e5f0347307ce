// libFuzzer target: bytes through the PNG reader, and what it makes through
// the writer. Malformed files must end in a status, never a crash, and leave
// nothing allocated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "defobj/defobj.h"
#include "drawing/PngFile.h"

using namespace cohort;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    _obj_bootstrap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // fmemopen wants a buffer even for no bytes
    FILE* file = fmemopen(bytes.data(), size ? size : 1, "rb");
    if (!file) return 0;
    PngPicture picture;
    PngStatus status = readPng(file, &picture);
    std::fclose(file);
    if (status != PngStatus::Ok) return 0;
    uint32_t table[256];
    for (unsigned i = 0; i < picture.paletteSize; ++i)
        table[i] = uint32_t{picture.palette[i][0]} << 16 | uint32_t{picture.palette[i][1]} << 8 |
                   picture.palette[i][2];
    char* text = nullptr;
    size_t length = 0;
    if (FILE* out = open_memstream(&text, &length)) {
        writePng(out, picture.pixels, picture.width, picture.height, table, picture.paletteSize);
        std::fclose(out);
    }
    std::free(text);
    xfree(picture.pixels);
    return 0;
}
