/*
 * Moves a raster's 0x00RRGGBB picture into its X window. put first prepares a GC and decides once
 * whether the visual takes the words as they are. If it does, the picture is copied through an
 * MIT-SHM segment that is kept between calls and replaced when too small, or else sent by
 * XPutImage straight from the picture's memory. If it does not, each pixel is converted through
 * the visual's channel masks. close frees the GC and the segment. readWindowPixels does the
 * reverse trip, reading a window's pixels back into 0x00RRGGBB words.
 */
#include "tkwidgets/RasterWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <tk.h>

#include <cstdlib>
#include <cstring>

#include "defobj/defobj.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

namespace {

// The first byte in memory of the 16-bit value 1 is 1 only on a little-endian host.
bool hostIsLittleEndian() {
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// An X error raised by one guarded request sets the flag instead of
// reaching Tk's default handler.
int noteFailure(ClientData flag, XErrorEvent*) {
    *static_cast<bool*>(flag) = true;
    return 0;
}

// Where a channel's bits sit in a pixel of the visual.
struct Channel {
    unsigned shift = 0, bits = 0;
    // shift counts the zero bits below the mask and bits counts the ones after them. For example,
    // mask 0xF800 gives shift 11 and bits 5. A zero mask leaves both at 0.
    explicit Channel(unsigned long mask) {
        if (!mask) return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    unsigned long put(unsigned value8) const {
        // Widens or narrows an 8-bit value to the channel. For example, 200 in 5 bits is 200 >> 3
        // = 25, which then moves up by shift.
        unsigned long v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
        return v << shift;
    }
    unsigned get(unsigned long pixel) const {
        unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
        if (bits >= 8) return static_cast<unsigned>(v >> (bits - 8));
        // Narrow channels are scaled up to the 0 to 255 range. For example, 25 in 5 bits gives 25
        // * 255 / 31 = 205. A zero-width channel gives 0.
        return bits ? static_cast<unsigned>(v * 255 / ((1ul << bits) - 1)) : 0;
    }
};

} // namespace

bool displayOffersSharedMemory() {
    // False when Tk has no main window.
    return tkMainWindow && XShmQueryExtension(Tk_Display(tkMainWindow));
}

unsigned long devicePixelFor(Tk_Window tkwin, uint32_t rgb) {
    Visual* visual = Tk_Visual(tkwin);
    // A zero red mask is taken as a visual without channel masks, and the colour is passed through
    // unchanged.
    if (!visual || !visual->red_mask) return rgb; // not a true-colour visual
    return Channel(visual->red_mask).put(rgb >> 16 & 0xFF) |
           Channel(visual->green_mask).put(rgb >> 8 & 0xFF) |
           Channel(visual->blue_mask).put(rgb & 0xFF);
}

bool RasterWindow::prepare(Tk_Window tkwin) {
    // False while the window has no X id: not yet made, or destroyed.
    if (!tkwin || Tk_WindowId(tkwin) == None) return false;
    // The GC is made once, from the first window seen, and reused until close.
    if (gc) return true;
    display = Tk_Display(tkwin);
    gc = XCreateGC(display, Tk_WindowId(tkwin), 0, nullptr);
    Visual* visual = Tk_Visual(tkwin);
    // Our words are the pixels themselves on the usual 24-bit visual stored
    // 32 bits a pixel.
    XImage* probe = XCreateImage(display, visual, static_cast<unsigned>(Tk_Depth(tkwin)), ZPixmap,
                                 0, nullptr, 1, 1, 32, 0);
    // True only for 32 bits a pixel with masks matching 0x00RRGGBB. Every other visual goes
    // through putConverted.
    directPixels = probe && probe->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 &&
                   visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    if (probe) XDestroyImage(probe);
    return true;
}

bool RasterWindow::attachShm(size_t bytes) {
    // A segment that is already big enough is reused. Once an attempt has failed, no further
    // attempt is made.
    if (shmUsable && shmBytes >= bytes) return true;
    if (shmTried && !shmUsable) return false;
    shmTried = true;
    // A segment that is too small is released before a bigger one is asked for.
    detachShm();
    // Only where the server shares our memory and byte order (a local
    // server); COHORT_RASTER_NO_SHM turns it off.
    if (std::getenv("COHORT_RASTER_NO_SHM") || !XShmQueryExtension(display) ||
        (ImageByteOrder(display) == LSBFirst) != hostIsLittleEndian())
        return false;
    // A private segment, readable and writable by this user only.
    int segment = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment < 0) return false;
    void* address = shmat(segment, nullptr, 0);
    // shmat reports failure as (void*)-1, and the unattached segment is removed at once.
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment, IPC_RMID, nullptr);
        return false;
    }
    XShmSegmentInfo info{};
    info.shmid = segment;
    info.shmaddr = static_cast<char*>(address);
    // The server only reads the picture from the segment.
    info.readOnly = True;
    bool failed = false;
    // XShmAttach may fail through an asynchronous X error. XSync makes any such error arrive while
    // the handler still sets `failed`.
    Tk_ErrorHandler trap = Tk_CreateErrorHandler(display, -1, -1, -1, &noteFailure, &failed);
    if (!XShmAttach(display, &info)) failed = true;
    XSync(display, False);
    Tk_DeleteErrorHandler(trap);
    // Gone from the system once both sides have let go of it.
    shmctl(segment, IPC_RMID, nullptr);
    if (failed) {
        // Only this process had attached, and the segment is already marked for removal, so
        // detaching frees it.
        shmdt(address);
        return false;
    }
    shmId = segment;
    shmAddress = address;
    shmSegment = info.shmseg;
    shmBytes = bytes;
    shmUsable = true;
    return true;
}

void RasterWindow::detachShm() {
    // Nothing to release when no segment was attached.
    if (!shmUsable) return;
    XShmSegmentInfo info{};
    info.shmseg = shmSegment;
    info.shmid = shmId;
    info.shmaddr = static_cast<char*>(shmAddress);
    // The server detaches first, and XSync waits for it before the memory is detached here.
    XShmDetach(display, &info);
    XSync(display, False);
    shmdt(shmAddress);
    shmUsable = false;
    shmAddress = nullptr;
    shmBytes = 0;
    shmId = -1;
}

void RasterWindow::put(Tk_Window tkwin, const RasterImage* image) {
    if (!image || !prepare(tkwin)) return;
    unsigned w = image->getWidth(), h = image->getHeight();
    // A zero-sized picture sends nothing.
    if (!w || !h) return;
    if (!directPixels) {
        putConverted(tkwin, image);
        return;
    }
    // Computed in size_t, so a large w * h does not overflow unsigned arithmetic.
    size_t bytes = size_t{w} * h * 4;
    Visual* visual = Tk_Visual(tkwin);
    auto depth = static_cast<unsigned>(Tk_Depth(tkwin));
    if (attachShm(bytes)) {
        // The picture is copied into the segment on each put.
        std::memcpy(shmAddress, image->getPixels(), bytes);
        XShmSegmentInfo info{};
        info.shmseg = shmSegment;
        info.shmid = shmId;
        info.shmaddr = static_cast<char*>(shmAddress);
        info.readOnly = True;
        XImage* x = XShmCreateImage(display, visual, depth, ZPixmap, info.shmaddr, &info, w, h);
        if (x) {
            XShmPutImage(display, Tk_WindowId(tkwin), gc, x, 0, 0, 0, 0, w, h, False);
            // The segment is written again only after the server has read it.
            XSync(display, False);
            // Cleared so that XDestroyImage frees only the XImage, not the shared memory or the
            // local segment info.
            x->data = nullptr;
            x->obdata = nullptr;
            XDestroyImage(x);
            return;
        }
    }
    // Fallback without shared memory: the image points into the picture's own memory at 4 bytes a
    // pixel, with no copy made.
    XImage* x = XCreateImage(display, visual, depth, ZPixmap, 0,
                             reinterpret_cast<char*>(const_cast<uint32_t*>(image->getPixels())), w,
                             h, 32, static_cast<int>(w * 4));
    if (!x) return;
    // Our words are in the host's order; Xlib swaps them for a server that
    // differs.
    x->byte_order = hostIsLittleEndian() ? LSBFirst : MSBFirst;
    XPutImage(display, Tk_WindowId(tkwin), gc, x, 0, 0, 0, 0, w, h);
    XFlush(display);
    // Cleared so that XDestroyImage does not free the picture's pixels.
    x->data = nullptr;
    XDestroyImage(x);
}

// Other visuals: each pixel converted to the visual's layout.
void RasterWindow::putConverted(Tk_Window tkwin, const RasterImage* image) {
    unsigned w = image->getWidth(), h = image->getHeight();
    // With null data Xlib works out bytes_per_line, which sizes the buffer allocated below.
    XImage* x = XCreateImage(display, Tk_Visual(tkwin), static_cast<unsigned>(Tk_Depth(tkwin)),
                             ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!x) return;
    x->data = static_cast<char*>(xmalloc(size_t{static_cast<unsigned>(x->bytes_per_line)} * h));
    const uint32_t* pixels = image->getPixels();
    for (unsigned y = 0; y < h; ++y)
        for (unsigned col = 0; col < w; ++col)
            XPutPixel(x, static_cast<int>(col), static_cast<int>(y),
                      devicePixelFor(tkwin, pixels[size_t{y} * w + col]));
    XPutImage(display, Tk_WindowId(tkwin), gc, x, 0, 0, 0, 0, w, h);
    XFlush(display);
    // The buffer came from xmalloc, so it is freed with xfree and cleared before XDestroyImage.
    xfree(x->data);
    x->data = nullptr;
    XDestroyImage(x);
}

void RasterWindow::fill(Tk_Window tkwin, int x, int y, unsigned w, unsigned h,
                        unsigned long pixel) {
    // A zero-sized rectangle, or a window with no X id, paints nothing.
    if (!w || !h || !prepare(tkwin)) return;
    XSetForeground(display, gc, pixel);
    XFillRectangle(display, Tk_WindowId(tkwin), gc, x, y, w, h);
    XFlush(display);
}

void RasterWindow::close() {
    // Nothing was prepared, so there is nothing to free. A later put makes a new GC.
    if (!display) return;
    detachShm();
    if (gc) XFreeGC(display, gc);
    gc = nullptr;
    display = nullptr;
}

uint32_t* readWindowPixels(Display* display, unsigned long window, unsigned width,
                           unsigned height) {
    // A zero-sized request returns null without a round trip.
    if (!width || !height) return nullptr;
    bool failed = false;
    // XGetImage fails for a window that is not viewable or not fully on screen. The trap and XSync
    // turn that error into `failed`.
    Tk_ErrorHandler trap = Tk_CreateErrorHandler(display, -1, -1, -1, &noteFailure, &failed);
    XImage* x = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    XSync(display, False);
    Tk_DeleteErrorHandler(trap);
    if (!x || failed) {
        if (x) XDestroyImage(x);
        return nullptr;
    }
    XWindowAttributes attributes;
    // If the attributes cannot be read, the 0x00RRGGBB masks are assumed.
    Visual* visual =
        XGetWindowAttributes(display, window, &attributes) ? attributes.visual : nullptr;
    Channel red(visual ? visual->red_mask : 0xFF0000), green(visual ? visual->green_mask : 0xFF00),
        blue(visual ? visual->blue_mask : 0xFF);
    // The caller owns this buffer and must free it with xfree.
    auto* pixels = static_cast<uint32_t*>(xmalloc(size_t{width} * height * sizeof(uint32_t)));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(x, static_cast<int>(col), static_cast<int>(y));
            pixels[size_t{y} * width + col] =
                uint32_t{red.get(p)} << 16 | uint32_t{green.get(p)} << 8 | blue.get(p);
        }
    XDestroyImage(x);
    return pixels;
}

} // namespace cohort
