// Pixmap: a picture loaded from a PNG file (or captured from a window by
// the window side), drawn into a raster's image and saved as PNG.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"

namespace cohort {

class RasterImage;

class Pixmap : public CreateDrop {
    COHORT_CLASS(Pixmap, CreateDrop)

    id raster = nullptr;
    char* directory = nullptr; // copies (xmalloc); no directory: "./"
    char* filename = nullptr;
    id widget = nullptr;
    bool decorationsFlag = false;
    RasterImage* pixmap = nullptr;
    unsigned palette_size = 0;       // 0: more than 256 colours, drawn in true colour
    uint8_t (*palette)[3] = nullptr; // palette_size red, green, blue triples
    unsigned width = 0, height = 0;

    void setDirectory(const char* aDirectory);
    void setFile(const char* aName);
    void setWidget(id aWidget);
    void setDecorationsFlag(bool flag);
    id createEnd() override;

    // The raster drawX:Y: draws into: a RasterImage, or any object that
    // answers getRasterImage with one.
    void setRaster(id aRaster);
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    void drawX_Y(int x, int y);
    void save(const char* path);
    RasterImage* getImage() const { return pixmap; }

    void drop() override;

  private:
    void loadFile();
    char* copyText(const char* text);
};

// Window capture, installed by the window side: makes `self`'s image from
// the widget's window (the whole screen without a widget). Until it is
// installed, a pixmap without a file is refused.
using PixmapCapture = void (*)(Pixmap* self);
void setPixmapCapture(PixmapCapture capture);

} // namespace cohort
