// Raster: a widget that shows an off-screen picture. Programs draw into the
// picture by colour index (points, filled rectangles, pen outlines, pixmaps)
// and nothing reaches the screen until drawSelf copies the whole picture
// into the window, which every expose does too. Per-pixel drawing is a
// store into memory, never a Tcl command or an X request.
//
// A raster made while Tk is not running (a batch run) has no window: it
// draws into memory only, drawSelf does nothing, and a Pixmap saves the
// picture as PNG.
#pragma once

#include <cstdint>

#include "tkwidgets/ArchivedGeometryWidget.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/RasterWindow.h"

namespace cohort {

class Colormap;
class Pixmap;

class Raster : public ArchivedGeometryWidget {
    COHORT_CLASS(Raster, ArchivedGeometryWidget)

    id button1Client = nullptr, button2Client = nullptr, button3Client = nullptr;
    Sel button1Sel = nullptr, button2Sel = nullptr, button3Sel = nullptr;
    const uint32_t* map = nullptr; // the colormap's pixel table (shown, never read)
    Colormap* colormap = nullptr;
    RasterImage* private_ = nullptr; // the off-screen picture
    int eraseColor = -1;             // -1: not chosen yet
    unsigned width = 100, height = 100;

    // Not reflected: who the held objects were when they were given, so a
    // dropped one is never reached; the X side; whether there is a window.
    uint64_t clientIdentity[3] = {};
    uint64_t colormapIdentity = 0;
    bool warnedNoColormap = false; // "colormap is nil" was reported
    RasterWindow xside;
    bool windowless = false;

    // ---- Creating ----------------------------------------------------------
    id createEnd() override;
    // Its picture is made by createEnd: begun from text, it has nothing to
    // draw on, measure or show until then.
    const char* unusableReason() const override {
        return private_ ? Superclass::unusableReason()
                        : "is still being created (send createEnd first)";
    }

    // ---- Colours -----------------------------------------------------------
    void setColormap(Colormap* aColormap);
    Colormap* getColormap() const;

    // ---- Size (screen pixels; a ZoomRaster's are logical) ------------------
    void setWidth_Height(unsigned w, unsigned h) override;
    virtual unsigned getWidth() const { return width; }
    virtual unsigned getHeight() const { return height; }

    // ---- Drawing -----------------------------------------------------------
    void erase();
    virtual void drawPointX_Y_Color(int x, int y, int color);
    virtual void fillRectangleX0_Y0_X1_Y1_Color(int x0, int y0, int x1, int y1, int color);
    virtual void ellipseX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                                int color);
    virtual void lineX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                             int color);
    virtual void rectangleX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                                  int color);
    virtual void draw_X_Y(Pixmap* pixmap, int x, int y);
    void drawSelf();

    // ---- Mouse -------------------------------------------------------------
    void setButton_Client_Message(int n, id client, Sel message);
    virtual void handleButton_X_Y(int n, int x, int y);

    // The picture drawing goes into (C++ only: a script could drop it).
    RasterImage* getRasterImage() const { return private_; }
    bool isWindowless() const { return windowless; }
    // Whether the last drawSelf went through shared memory.
    bool drewThroughSharedMemory() const { return xside.usedShm(); }

    void drop() override;

  protected:
    // The colormap while it lives, else null.
    Colormap* liveColormap() const;
    // Makes the erase colour once and gives the picture the colour table.
    void registerColormap();
    // Sets the screen size: a new picture with the old one's top-left.
    void resizeScreen(unsigned w, unsigned h);
    // The Tk window to draw into, or null (batch, or closed by the user).
    Tk_Window liveWindow() const;

  private:
    id* clientSlot(int n);
    Sel* selSlot(int n);
};

// Whether `m` takes exactly `n` arguments, all integers (the form of a
// click's or a point's coordinates).
bool takesIntegers(const Method* m, unsigned n);

// Coordinates scaled in 64 bits and brought back into int: far outside the
// picture either way, never an overflow.
int scaledCoordinate(int value, unsigned factor);

} // namespace cohort
