// WindowGeometryRecord: a window's archived size and position, each
// optional. Stored in the application archiver by name and written as
// (make-instance 'WindowGeometryRecord  #:size '(w h) #:position '(x y)).
#pragma once

#include "defobj/Create.h"
#include "defobj/Symbol.h"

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

    // Archive forms: "size" and "position" keywords, each with a list of two
    // integers; a malformed record is a WindowGeometryRecordError.
    void lispIn(id expressionList);
    void lispOutShallow(id stream);
    void lispOutDeep(id stream);
};

// The widget layer's error for malformed records; made on first use, since
// the archive is read at start-up before the widget layer starts.
Error_c* windowGeometryRecordError();

} // namespace cohort
