/*
 * Implements the raster widget. The class record exposes its creating, setting and using messages
 * to text. createEnd checks the size and makes the off-screen RasterImage, with a Tk frame or
 * without one. Drawing calls write straight into that image, and drawSelf hands it to the
 * RasterWindow for the X transfer. The colormap and the button clients are stored with a live
 * identity taken when they are set, so an object dropped since then is noticed rather than used.
 * Clicks bound in Tk arrive as handleButton:X:Y:. The client's method is checked before it is
 * sent.
 */
#include "tkwidgets/Raster.h"

#include <tk.h>

#include <algorithm>
#include <climits>
#include <string>

#include "defobj/ClassBuilder.h"
#include "defobj/TextCall.h"
#include "tclbridge/TclBridge.h"
#include "drawing/Colormap.h"
#include "tkwidgets/Pixmap.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"
#include "drawing/WidgetErrors.h"

namespace cohort {

COHORT_DEFINE_CLASS(Raster) {
    c.creating();
    c.method<&Raster::createEnd>("createEnd");
    c.setting();
    // setColormap: accepts nil, which clears the colormap and its pixel table.
    c.method<&Raster::setColormap>("setColormap:").nilOk();
    c.method<&Raster::setWidth_Height>("setWidth:Height:");
    c.using_();
    c.method<&Raster::getColormap>("getColormap");
    c.method<&Raster::getWidth>("getWidth");
    c.method<&Raster::getHeight>("getHeight");
    c.method<&Raster::erase>("erase");
    c.method<&Raster::drawPointX_Y_Color>("drawPointX:Y:Color:");
    c.method<&Raster::fillRectangleX0_Y0_X1_Y1_Color>("fillRectangleX0:Y0:X1:Y1:Color:");
    c.method<&Raster::ellipseX0_Y0_X1_Y1_Width_Color>("ellipseX0:Y0:X1:Y1:Width:Color:");
    c.method<&Raster::lineX0_Y0_X1_Y1_Width_Color>("lineX0:Y0:X1:Y1:Width:Color:");
    c.method<&Raster::rectangleX0_Y0_X1_Y1_Width_Color>("rectangleX0:Y0:X1:Y1:Width:Color:");
    c.method<&Raster::draw_X_Y>("draw:X:Y:");
    c.method<&Raster::drawSelf>("drawSelf");
    c.method<&Raster::setButton_Client_Message>("setButton:Client:Message:").nilOk(1);
    c.method<&Raster::handleButton_X_Y>("handleButton:X:Y:");
    c.method<&Raster::drop>("drop");
    c.readOnlyIvars(); // the picture's bookkeeping: probes show it, text cannot set it
    c.ivar<&Raster::button1Client>("button1Client");
    c.ivar<&Raster::button2Client>("button2Client");
    c.ivar<&Raster::button3Client>("button3Client");
    c.ivar<&Raster::button1Sel>("button1Sel");
    c.ivar<&Raster::button2Sel>("button2Sel");
    c.ivar<&Raster::button3Sel>("button3Sel");
    c.ivar<&Raster::colormap>("colormap");
    c.ivar<&Raster::private_>("private");
    c.ivar<&Raster::eraseColor>("eraseColor");
    c.ivar<&Raster::width>("width");
    c.ivar<&Raster::height>("height");
}

// Multiplies in 64 bits, then clamps to half the int range. For example, 2,000,000,000 times 4 is
// 8,000,000,000, which becomes INT_MAX / 2 = 1,073,741,823. Two results added together then still
// fit in an int.
int scaledCoordinate(int value, unsigned factor) {
    int64_t scaled = int64_t{value} * factor;
    return static_cast<int>(std::clamp<int64_t>(scaled, INT_MIN / 2, INT_MAX / 2));
}

// False for a null method or a wrong count. Each argument type code must be a single character
// from c, C, s, S, i, I, l, L, q, Q; any longer code fails.
bool takesIntegers(const Method* m, unsigned n) {
    if (!m || m->argCount != n) return false;
    for (const std::string& code : m->argTypes)
        if (code.size() != 1 ||
            std::string_view("cCsSiIlLqQ").find(code[0]) == std::string_view::npos)
            return false;
    return true;
}

namespace {

// A zero side is reported on its own, with the 1 x 1 minimum. Any other size goes to
// RasterImage::sizeAllowed, which checks both the per-side limit and the total pixel limit.
void checkScreenSize(uint64_t w, uint64_t h) {
    if (w == 0 || h == 0)
        RAISE(InvalidArgument, "> a raster is at least 1 x 1 pixels, not %llu x %llu\n",
              static_cast<unsigned long long>(w), static_cast<unsigned long long>(h));
    if (!RasterImage::sizeAllowed(w, h))
        RAISE(InvalidArgument,
              "> raster size %llu x %llu is beyond the limit of %u pixels a side and %lu in "
              "all\n",
              static_cast<unsigned long long>(w), static_cast<unsigned long long>(h),
              RasterImage::maxSide, static_cast<unsigned long>(RasterImage::maxPixels));
}

// Makes the picture in the given zone through the creation class of RasterImage's class record.
RasterImage* newImage(Zone_c* zone, unsigned w, unsigned h) {
    return static_cast<RasterImage*>(
        RasterImage::create_setWidth_Height(creationClass(RasterImage::classRecord()), zone, w, h));
}

} // namespace

// ---- Creating -------------------------------------------------------------------------

id Raster::createEnd() {
    // The widget error symbols are made first, because the checks and raises below use them.
    makeWidgetErrorSymbols();
    // The size is checked before any image, frame or binding exists.
    checkScreenSize(width, height);
    TkInterp* t = globalTkInterpWithTk();
    if (!t) {
        // No display: the picture lives in memory only. Copies of a
        // customized raster would share (and each drop) that picture.
        refuseCustomizing();
        windowless = true;
        private_ = newImage(getZone(), width, height);
        // setColormap skipped registration while private_ was null, so a colormap given before
        // createEnd is registered here.
        if (colormap) registerColormap();
        // Skips Widget::createEnd, so a windowless raster gets no Tk name or frame.
        return CreateDrop::createEnd();
    }
    Widget::createEnd(); // named (and given a shell frame) first
    // Made after Widget::createEnd so that the picture and the window share one width and height.
    private_ = newImage(getZone(), width, height);
    std::string name = word();
    // An empty background: Tk never paints over the picture.
    t->eval("frame %s -background \"\" -width %u -height %u", name.c_str(), width, height);
    Tk_Window window = tkWindow();
    // The frame's Tk window could not be found by name, so the interpreter's result is reported.
    if (!window) {
        RAISE(WindowCreation, "Error creating tkwin!\n%s", t->result());
        return this;
    }
    // RasterWindow::prepare refuses a window with no X id, so forcing it to exist lets drawSelf
    // draw before the frame is mapped.
    Tk_MakeWindowExist(window);
    // Quoted, so the object's Tcl name stays one word inside the binding scripts.
    std::string self = tclQuote(objectTclName(this));
    // Each expose redraws the whole picture from memory.
    t->eval("bind %s <Expose> {%s drawSelf}", name.c_str(), self.c_str());
    // Buttons 1 to 3 only: X reports the wheel as buttons 4 and 5, which
    // are no clicks.
    for (int n = 1; n <= 3; ++n)
        t->eval("bind %s <ButtonPress-%d> { %s handleButton: %d X: %%x Y: %%y }", name.c_str(), n,
                self.c_str(), n);
    if (colormap) registerColormap();
    registerAndLoad(); // an archived size applies to the made picture
    return this;
}

// ---- Colours --------------------------------------------------------------------------

Colormap* Raster::liveColormap() const {
    // A pointer whose object was dropped, or replaced at the same address, no longer matches
    // colormapIdentity and counts as no colormap.
    return colormap && isSameLiveObject(colormap, colormapIdentity) ? colormap : nullptr;
}

// The colormap, its identity and its pixel table are replaced together. Registration waits for the
// picture, which createEnd makes.
void Raster::setColormap(Colormap* aColormap) {
    colormap = aColormap;
    colormapIdentity = liveIdentity(aColormap);
    map = aColormap ? aColormap->getMap() : nullptr;
    if (private_) registerColormap();
}

Colormap* Raster::getColormap() const {
    return liveColormap();
}

void Raster::registerColormap() {
    Colormap* cm = liveColormap();
    // Also reached when no colormap was ever set, for example from resizeScreen.
    if (!cm) {
        // Once per raster: every resize and expose comes here.
        if (!warnedNoColormap) RAISE(WarningMessage, "colormap is nil");
        warnedNoColormap = true;
        return;
    }
    // Cleared on success, so a colormap that is lost later is warned about again.
    warnedNoColormap = false;
    // The erase colour is chosen on the first registration only. Later registrations, such as
    // those after a resize, keep that index.
    if (eraseColor == -1) {
        // The first free index of the program's colours becomes black.
        int index = cm->nextFreeColor();
        cm->setColor_ToName(index, "black");
        eraseColor = index;
    }
    private_->registerColormap(cm);
}

// ---- Size -----------------------------------------------------------------------------

void Raster::setWidth_Height(unsigned w, unsigned h) {
    // Only sizes that pass the check reach resizeScreen.
    checkScreenSize(w, h);
    resizeScreen(w, h);
}

void Raster::resizeScreen(unsigned w, unsigned h) {
    // Before createEnd only the numbers change, and createEnd makes the picture at this size.
    if (!private_) { // before createEnd: the size the picture is made with
        width = w;
        height = h;
        return;
    }
    RasterImage* old = private_;
    // Sizes are updated before registration and erasing, because erase reads them through getWidth
    // and getHeight.
    private_ = newImage(getZone(), w, h);
    width = w;
    height = h;
    registerColormap();
    if (!windowless) Widget::setWidth_Height(w, h);
    // The new picture is filled with the erase colour, then the old one is copied onto its
    // top-left. For example, going from 100 x 100 to 200 x 50 keeps the old top 100 x 50 and
    // leaves the right half in the erase colour.
    erase();
    private_->drawImage_X_Y(old, 0, 0);
    // The old picture is dropped only after its pixels have been copied.
    old->drop();
    drawSelf();
}

// ---- Drawing --------------------------------------------------------------------------

void Raster::erase() {
    // With no live colormap there is no erase colour, so the picture is left as it is.
    if (!liveColormap()) return;
    // Goes through the virtual getters and fill, so a subclass's overrides apply.
    fillRectangleX0_Y0_X1_Y1_Color(0, 0, static_cast<int>(getWidth()),
                                   static_cast<int>(getHeight()), eraseColor);
}

void Raster::drawPointX_Y_Color(int x, int y, int color) {
    // These drawing calls only store into the picture; nothing is visible until drawSelf. Text
    // cannot send them before createEnd, because unusableReason refuses it then.
    private_->drawPointX_Y_Color(x, y, color);
}

void Raster::fillRectangleX0_Y0_X1_Y1_Color(int x0, int y0, int x1, int y1, int color) {
    private_->fillRectangleX0_Y0_X1_Y1_Color(x0, y0, x1, y1, color);
}

void Raster::ellipseX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                            int color) {
    private_->ellipseX0_Y0_X1_Y1_Width_Color(x0, y0, x1, y1, penWidth, color);
}

void Raster::lineX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth, int color) {
    private_->lineX0_Y0_X1_Y1_Width_Color(x0, y0, x1, y1, penWidth, color);
}

void Raster::rectangleX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                              int color) {
    private_->rectangleX0_Y0_X1_Y1_Width_Color(x0, y0, x1, y1, penWidth, color);
}

void Raster::draw_X_Y(Pixmap* pixmap, int x, int y) {
    pixmap->drawX_Y(x, y); // into the pixmap's own raster, normally this one
}

Tk_Window Raster::liveWindow() const {
    // A windowless raster never asks Tk for a window.
    return windowless ? nullptr : tkWindow();
}

void Raster::drawSelf() {
    // Does nothing when there is no window; otherwise the whole picture is copied.
    if (Tk_Window window = liveWindow()) xside.put(window, private_);
}

// ---- Mouse ----------------------------------------------------------------------------

id* Raster::clientSlot(int n) {
    // Any n other than 1 or 2 selects button 3, so callers check the range first.
    return n == 1 ? &button1Client : n == 2 ? &button2Client : &button3Client;
}

Sel* Raster::selSlot(int n) {
    return n == 1 ? &button1Sel : n == 2 ? &button2Sel : &button3Sel;
}

namespace {

// The client answers the message with a method of two integers (the click's
// coordinates) that text may call; anything else would read the numbers as
// something they are not.
void checkClickMethod(int n, id client, Sel message) {
    // Looks the message up on the client; no send happens here.
    const Method* m = client->methodFor(message);
    if (!m) return; // not answered: the send reports it, as perform: does
    // For example, a method taking an object and an integer is rejected, because x would be read
    // as an object.
    if (!takesIntegers(m, 2))
        RAISE(InvalidArgument, "> button %d: %s %s does not take two integers (x and y)\n", n,
              client->name(), messageName(message));
}

} // namespace

void Raster::setButton_Client_Message(int n, id client, Sel message) {
    // An out-of-range button leaves every slot unchanged.
    if (n < 1 || n > 3) {
        RAISE(WarningMessage, "Don't know how to handle button %d, ignoring.\n", n);
        return;
    }
    // A nil client or message is stored without a check; it makes later clicks on this button do
    // nothing.
    if (client && message) checkClickMethod(n, client, message);
    *clientSlot(n) = client;
    *selSlot(n) = message;
    // Stored so that handleButton can tell whether the client was dropped after it was set.
    clientIdentity[n - 1] = liveIdentity(client);
}

void Raster::handleButton_X_Y(int n, int x, int y) {
    if (n < 1 || n > 3) {
        RAISE(SourceMessage, "Button %d out of range.\n", n);
        return;
    }
    id client = *clientSlot(n);
    Sel message = *selSlot(n);
    // A button that was never set, or was cleared, ignores clicks.
    if (!client || !message) return;
    // The client was dropped since it was set, so the slot is cleared and the click is ignored.
    if (!isSameLiveObject(client, clientIdentity[n - 1])) {
        *clientSlot(n) = nullptr; // dropped since: as if never set
        return;
    }
    checkClickMethod(n, client, message);
    if (const Method* m = client->methodFor(message)) {
        // The click is checked as two int arguments through checkTextCall, the same check that
        // text calls go through. A non-empty answer is the refusal, and the click is not sent.
        TypedValue args[2] = {TypedValue::of('i'), TypedValue::of('i')};
        args[0].v.i = x;
        args[1].v.i = y;
        if (std::string refused = checkTextCall(client, m, args); !refused.empty()) {
            RAISE(InvalidArgument, "> button %d: %s\n", n, refused.c_str());
            return;
        }
    }
    // Sent even when the client answers no such method, so that the send reports it.
    client->perform_with_with(message, toWord(x), toWord(y));
}

void Raster::drop() {
    // A raster inside a caller's frame leaves its window behind: events there
    // no longer reach it.
    if (TkInterp* t = windowless ? nullptr : globalTkInterpWithTk(); t && tkWindow()) {
        std::string name = word();
        t->eval("bind %s <Expose> {}", name.c_str());
        for (int n = 1; n <= 3; ++n)
            t->eval("bind %s <ButtonPress-%d> {}", name.c_str(), n);
    }
    // The X side is closed before the picture is dropped. The pointer is then cleared so nothing
    // reaches the dropped image.
    xside.close();
    if (private_) private_->drop();
    private_ = nullptr;
    ArchivedGeometryWidget::drop();
}

} // namespace cohort
