// Window capture for Pixmap: the pixels of a widget's top-level window (its
// window-manager frame included when asked), or of the whole screen, read
// back from the X server after the window is shown, kept inside the screen
// and raised.
#include <X11/Xlib.h>
#include <tk.h>

#include <cstdio>
#include <string>

#include "tkwidgets/Pixmap.h"
#include "tkwidgets/Raster.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/RasterWindow.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/Widget.h"
#include "drawing/WidgetErrors.h"

namespace cohort {

namespace {

// Starts from the Tk window of the widget's top-level widget and climbs Tk parents until Tk marks
// one as top-level; answers null when there is no window or no such ancestor.
Tk_Window topLevelWindow(Widget* widget) {
    Tk_Window window = widget->getTopLevel()->tkWindow();
    while (window && !Tk_IsTopLevel(window))
        window = Tk_Parent(window);
    return window;
}

// Moves the top-level just enough for `target` to lie inside the screen.
void keepInsideScreen(TkInterp* t, Display* display, Window target, Window frame, Tk_Window top) {
    XWindowAttributes window, screen;
    if (!XGetWindowAttributes(display, target, &window))
        RAISE(PixmapError, "Cannot get geometry for window");
    Window root = window.root;
    if (!XGetWindowAttributes(display, root, &screen))
        RAISE(PixmapError, "Cannot get geometry for desktop");
    int x = 0, y = 0;
    Window child;
    // The target's origin in root coordinates decides the shift: a window at x 1800 and 300 wide
    // on a 1920-wide screen gets dx = 1920 - 2100 = -180.
    XTranslateCoordinates(display, target, root, 0, 0, &x, &y, &child);
    int dx = 0, dy = 0;
    if (x + window.width > screen.width) dx = screen.width - (x + window.width);
    if (y + window.height > screen.height) dy = screen.height - (y + window.height);
    // Checked after the right edge, so a window wider than the screen is pinned with its left edge
    // at 0, and its right side stays off screen.
    if (x + dx < 0) dx = -x;
    if (y + dy < 0) dy = -y;
    if (!dx && !dy) return;
    int fx = 0, fy = 0;
    // The shift is measured on the target but applied to the frame's root position, so the
    // decorated window and its contents move together.
    XTranslateCoordinates(display, frame, root, 0, 0, &fx, &fy, &child);
    Tk_MoveToplevelWindow(top, fx + dx, fy + dy);
    // Lets the move take effect before the caller reads the window's geometry and pixels.
    t->evalText("update");
}

// A raster without a window (a batch run) is captured from its picture:
// what it would show, in its own colours.
bool copyWindowlessRaster(Pixmap* self) {
    // isLiveObject is checked before the cast, so a dropped widget is never cast and the capture
    // goes on to the window path.
    auto* raster =
        self->widget && isLiveObject(self->widget) ? dynamic_cast<Raster*>(self->widget) : nullptr;
    if (!raster || !raster->isWindowless()) return false;
    RasterImage* picture = raster->getRasterImage();
    unsigned w = picture->getWidth(), h = picture->getHeight();
    self->pixmap = static_cast<RasterImage*>(RasterImage::create_setWidth_Height(
        creationClass(RasterImage::classRecord()), self->getZone(), w, h));
    // Both the pixels and the colour table are copied, so the copy shows the raster's colours
    // without sharing its picture.
    self->pixmap->drawImage_X_Y(picture, 0, 0);
    self->pixmap->setColorTable(picture->colorTable, picture->getTableSize());
    self->width = w;
    self->height = h;
    return true;
}

void captureWindow(Pixmap* self) {
    if (copyWindowlessRaster(self)) return;
    TkInterp* t = globalTkInterpWithTk();
    if (!t) RAISE(PixmapError, "> capturing a window needs the GUI\n");
    Display* display = Tk_Display(tkMainWindow);
    Window target;
    if (self->widget) {
        auto* widget = isLiveObject(self->widget) ? dynamic_cast<Widget*>(self->widget) : nullptr;
        if (!widget) RAISE(PixmapError, "> the pixmap's widget to capture is no widget\n");
        Tk_Window top = topLevelWindow(widget);
        if (!top) RAISE(PixmapError, "> the widget to capture has no window\n");
        std::string name = Tk_PathName(top);
        t->eval("wm frame %s", tclQuote(name.c_str()).c_str());
        unsigned long frame = 0;
        // The wm frame answer is parsed as a hex window id; when it is not of that form, the
        // top-level's own window serves as the frame.
        if (std::sscanf(t->result(), "0x%lx", &frame) != 1) frame = Tk_WindowId(top);
        // The window is deiconified and updated before its geometry is read, because an unmapped
        // window has no pixels to read.
        t->eval("wm deiconify %s", tclQuote(name.c_str()).c_str());
        t->evalText("update");
        target = self->decorationsFlag ? frame : Tk_WindowId(top);
        keepInsideScreen(t, display, target, frame, top);
        // Raised last, so no other window covers the area whose pixels are read next.
        t->eval("raise %s", tclQuote(name.c_str()).c_str());
        t->evalText("update");
    } else {
        // With no widget, the whole screen is captured through the root window.
        target = DefaultRootWindow(display);
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes))
        RAISE(PixmapError, "Cannot get geometry for window");
    auto w = static_cast<unsigned>(attributes.width), h = static_cast<unsigned>(attributes.height);
    // The size is checked before any pixels are read, so an oversized window is refused without
    // allocating them.
    if (!RasterImage::sizeAllowed(w, h)) RAISE(PixmapError, "> window too large to capture\n");
    uint32_t* pixels = readWindowPixels(display, target, w, h);
    if (!pixels) RAISE(PixmapError, "> the window's pixels could not be read\n");
    self->pixmap = create<RasterImage>(self->getZone());
    self->pixmap->adoptPixels(pixels, w, h); // true colour, no colour table
    self->width = w;
    self->height = h;
}

// Installs captureWindow as Pixmap's capture hook when this file's statics are initialized; the
// comma expression only gives the flag a value.
[[maybe_unused]] const bool captureInstalled = (setPixmapCapture(&captureWindow), true);

} // namespace

} // namespace cohort
