// RasterWindow: the X side of a raster. It copies the off-screen picture
// into the raster's Tk window in one image transfer per copy (through a
// shared-memory segment when the server offers MIT-SHM, by XPutImage
// otherwise) and paints window margins. Plain data, embedded in the raster.
//
// The Tk window is passed to every call, looked up by name by the caller:
// a window the user closed is then simply not drawn into.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct Tk_Window_* Tk_Window;
typedef struct _XDisplay Display;
typedef struct _XGC* GC;

namespace cohort {

class RasterImage;

struct RasterWindow {
    Display* display = nullptr;
    GC gc = nullptr;
    bool directPixels = false; // the visual takes our 0x00RRGGBB words as they are
    bool shmTried = false;     // MIT-SHM was asked for (once per raster)
    bool shmUsable = false;
    int shmId = -1;
    void* shmAddress = nullptr;
    unsigned long shmSegment = 0; // the server's handle of the segment
    size_t shmBytes = 0;

    // Copies the whole picture to the window's top-left corner.
    void put(Tk_Window tkwin, const RasterImage* image);
    // Fills a rectangle of the window with a device pixel.
    void fill(Tk_Window tkwin, int x, int y, unsigned w, unsigned h, unsigned long pixel);
    // Frees the server and shared-memory resources.
    void close();
    // Whether the last put went through shared memory.
    bool usedShm() const { return shmUsable; }

  private:
    bool prepare(Tk_Window tkwin);
    bool attachShm(size_t bytes);
    void detachShm();
    void putConverted(Tk_Window tkwin, const RasterImage* image);
};

// Whether the X server of Tk's main window offers MIT-SHM.
bool displayOffersSharedMemory();

// The device pixel of a 0x00RRGGBB colour for the visual of `tkwin`.
unsigned long devicePixelFor(Tk_Window tkwin, uint32_t rgb);

// The window's pixels as 0x00RRGGBB colours (xmalloc, the caller's), read
// from the server; null when the server refuses (the window is not fully
// on the screen, or not viewable).
uint32_t* readWindowPixels(Display* display, unsigned long window, unsigned width, unsigned height);

} // namespace cohort
