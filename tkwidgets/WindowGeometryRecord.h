// WindowGeometryRecord: a window's archived size and position, each
// optional. Stored in the application archiver by name and written as
// (make-instance 'WindowGeometryRecord  #:size '(w h) #:position '(x y)).
#pragma once

#include "defobj/Create.h"

namespace cohort {

class WindowGeometryRecord : public CreateDrop {
    COHORT_CLASS(WindowGeometryRecord, CreateDrop)

    bool positionFlag = false;
    bool sizeFlag = false;
    unsigned width = 0;
    unsigned height = 0;
    int x = 0;
    int y = 0;

    void setX_Y(int newX, int newY);
    void setWidth_Height(unsigned newWidth, unsigned newHeight);
    int getX() const { return x; }
    int getY() const { return y; }
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    bool getPositionFlag() const { return positionFlag; }
    bool getSizeFlag() const { return sizeFlag; }
};

} // namespace cohort
