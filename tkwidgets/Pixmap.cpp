/*
 * Loads a picture into a RasterImage when created. If a file name was set it reads that PNG file;
 * otherwise it calls the capture hook the window side installs. The path joins the directory
 * (default "./") and the name, readPng decodes the file, and each failing status becomes a raised
 * error. drawX:Y: copies the image into the raster set with setRaster, save writes it out, and
 * drop frees the image, the palette and both name copies.
 */
#include "tkwidgets/Pixmap.h"

#include <cstring>
#include <string>

#include "defobj/ReadableFile.h"
#include "defobj/Zone.h"
#include "drawing/PngFile.h"
#include "tkwidgets/Raster.h"
#include "drawing/RasterImage.h"
#include "drawing/WidgetErrors.h"

namespace cohort {

COHORT_DEFINE_CLASS(Pixmap) {
    c.creating();
    c.method<&Pixmap::setDirectory>("setDirectory:");
    c.method<&Pixmap::setFile>("setFile:");
    c.method<&Pixmap::setWidget>("setWidget:");
    c.method<&Pixmap::setDecorationsFlag>("setDecorationsFlag:");
    c.method<&Pixmap::createEnd>("createEnd");
    c.using_();
    c.method<&Pixmap::setRaster>("setRaster:");
    c.method<&Pixmap::getWidth>("getWidth");
    c.method<&Pixmap::getHeight>("getHeight");
    c.method<&Pixmap::drawX_Y>("drawX:Y:");
    c.method<&Pixmap::save>("save:");
    c.method<&Pixmap::getImage>("getImage");
    c.method<&Pixmap::drop>("drop");
    c.ivar<&Pixmap::raster>("raster");
    c.ivar<&Pixmap::directory>("directory");
    c.ivar<&Pixmap::filename>("filename");
    c.ivar<&Pixmap::widget>("widget");
    c.ivar<&Pixmap::decorationsFlag>("decorationsFlag");
    c.ivar<&Pixmap::pixmap>("pixmap");
    c.ivar<&Pixmap::palette_size>("palette_size");
    c.ivar<&Pixmap::width>("width");
    c.ivar<&Pixmap::height>("height");
}

namespace {
// Null until setPixmapCapture is called; while it stays null, createEnd refuses a pixmap without a
// file.
PixmapCapture captureHook = nullptr;
} // namespace

void setPixmapCapture(PixmapCapture capture) {
    captureHook = capture;
}

// With the system allocator, as a probe stores the texts it sets: drop frees
// whichever of the two the variable holds.
char* Pixmap::copyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(xmalloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

void Pixmap::setDirectory(const char* aDirectory) {
    // A null directory keeps the one already set, unlike setFile, where null clears the name.
    if (!aDirectory) return;
    xfree(directory);
    directory = copyText(aDirectory);
}

void Pixmap::setFile(const char* aName) {
    xfree(filename);
    filename = aName ? copyText(aName) : nullptr;
}

void Pixmap::setWidget(id aWidget) {
    widget = aWidget;
}

void Pixmap::setDecorationsFlag(bool flag) {
    decorationsFlag = flag;
}

id Pixmap::createEnd() {
    // The error symbols are made before any RAISE below can use them.
    makeWidgetErrorSymbols();
    if (filename) {
        loadFile();
    } else {
        if (!captureHook) RAISE(PixmapError, "> capturing a window needs the GUI\n");
        captureHook(this);
    }
    return CreateDrop::createEnd();
}

void Pixmap::loadFile() {
    std::string path = directory ? directory : "./"; // none given: "./"
    // A slash is added only when missing, so "img" and "img/" both give "img/" plus the file name.
    if (path.empty() || path.back() != '/') path += '/';
    path += filename;
    FILE* file = openForReading(path.c_str(), "rb"); // a pipe without writer does not block
    if (!file) RAISE(MissingFiles, "Cannot open %s", path.c_str());
    PngPicture picture;
    PngStatus status = readPng(file, &picture);
    std::fclose(file);
    switch (status) {
    case PngStatus::Ok:
        break;
    case PngStatus::ShortRead:
        RAISE(MissingFiles, "Short read of %s", filename);
        break;
    case PngStatus::NotPng:
        RAISE(MissingFiles, "%s is not a PNG file", filename);
        break;
    case PngStatus::NoReadStruct:
        RAISE(PixmapError, "Could not create PNG read_struct");
        break;
    case PngStatus::NoInfoStruct:
        RAISE(PixmapError, "Could not create PNG info struct");
        break;
    case PngStatus::ReadFailed:
        RAISE(PixmapError, "Problem reading PNG file `%s'", filename);
        break;
    case PngStatus::TooLarge:
        RAISE(PixmapError, "> PNG file `%s' is larger than %u pixels a side or %lu pixels in all\n",
              filename, RasterImage::maxSide, static_cast<unsigned long>(RasterImage::maxPixels));
        break;
    case PngStatus::NoPalette:
        RAISE(PaletteError, "Cannot get palette from PNG file: %s\n", filename);
        break;
    case PngStatus::BadIndex:
        RAISE(PaletteError, "> PNG file `%s' has a pixel of index %u, beyond its palette\n",
              filename, picture.badIndex);
        break;
    }
    width = picture.width;
    height = picture.height;
    palette_size = picture.paletteSize;
    // Each palette entry becomes a 0xRRGGBB word for the image's colour table. With palette_size 0
    // the table is not filled and is passed with size 0.
    uint32_t table[256];
    if (palette_size) {
        // The palette is copied into the zone because picture, and the array inside it, lives only
        // in this stack frame.
        palette = static_cast<uint8_t(*)[3]>(getZone()->alloc(palette_size * 3));
        std::memcpy(palette, picture.palette, palette_size * 3);
        for (unsigned i = 0; i < palette_size; ++i)
            table[i] = uint32_t{palette[i][0]} << 16 | uint32_t{palette[i][1]} << 8 | palette[i][2];
    }
    pixmap = cohort::create<RasterImage>(getZone());
    // The pixel buffer readPng allocated goes to the image; loadFile keeps no pointer to it.
    pixmap->adoptPixels(picture.pixels, width, height);
    pixmap->setColorTable(table, palette_size);
}

void Pixmap::setRaster(id aRaster) {
    raster = aRaster;
}

void Pixmap::drawX_Y(int x, int y) {
    // The raster may have been dropped since it was set.
    id into = raster && isLiveObject(raster) ? raster : nullptr;
    // The target is tried in order: the object as a RasterImage, then a Raster's image, then any
    // object answering getRasterImage.
    auto* target = dynamic_cast<RasterImage*>(into);
    if (auto* r = dynamic_cast<Raster*>(into)) target = r->getRasterImage();
    if (!target && into && into->respondsTo(MSG("getRasterImage")))
        target =
            dynamic_cast<RasterImage*>(static_cast<Object*>(into->perform(MSG("getRasterImage"))));
    if (!target) RAISE(InvalidArgument, "> pixmap has no raster image to draw into\n");
    target->drawImage_X_Y(pixmap, x, y);
}

void Pixmap::save(const char* path) {
    // Raises when no image is held, as after drop.
    if (!pixmap) RAISE(PixmapError, "> pixmap has no image to save\n");
    pixmap->save(path);
}

void Pixmap::drop() {
    // Each block goes back the way it was allocated: the image is dropped, the palette returns to
    // the zone and the name copies go to xfree. All pointers are nulled before CreateDrop::drop.
    if (pixmap) pixmap->drop();
    pixmap = nullptr;
    if (palette) getZone()->free(palette);
    xfree(directory);
    xfree(filename);
    palette = nullptr;
    directory = filename = nullptr;
    CreateDrop::drop();
}

} // namespace cohort
