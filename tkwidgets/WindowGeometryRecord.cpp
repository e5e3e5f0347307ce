#include "tkwidgets/WindowGeometryRecord.h"

#include "defobj/ClassBuilder.h"

namespace cohort {

COHORT_DEFINE_CLASS(WindowGeometryRecord) {
    c.using_();
    c.method<&WindowGeometryRecord::setX_Y>("setX:Y:");
    c.method<&WindowGeometryRecord::setWidth_Height>("setWidth:Height:");
    c.method<&WindowGeometryRecord::getX>("getX");
    c.method<&WindowGeometryRecord::getY>("getY");
    c.method<&WindowGeometryRecord::getWidth>("getWidth");
    c.method<&WindowGeometryRecord::getHeight>("getHeight");
    c.method<&WindowGeometryRecord::getPositionFlag>("getPositionFlag");
    c.method<&WindowGeometryRecord::getSizeFlag>("getSizeFlag");
    c.ivar<&WindowGeometryRecord::positionFlag>("positionFlag");
    c.ivar<&WindowGeometryRecord::sizeFlag>("sizeFlag");
    c.ivar<&WindowGeometryRecord::width>("width");
    c.ivar<&WindowGeometryRecord::height>("height");
    c.ivar<&WindowGeometryRecord::x>("x");
    c.ivar<&WindowGeometryRecord::y>("y");
}

void WindowGeometryRecord::setX_Y(int newX, int newY) {
    x = newX;
    y = newY;
    positionFlag = true;
}

void WindowGeometryRecord::setWidth_Height(unsigned newWidth, unsigned newHeight) {
    width = newWidth;
    height = newHeight;
    sizeFlag = true;
}

} // namespace cohort
