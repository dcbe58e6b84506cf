// One row of a bitmap's pixels as scripts see it ("ScanLine[y]"): its bytes
// in the bitmap's pixel format, read and written in place with bounds checks.
#pragma once

#include "objectmodel/reflection.h"

namespace objectmodel {

class BitmapObject;

// Made and owned by the bitmap (one per row asked for); every access finds
// the row again, so a bitmap made smaller refuses rows it no longer has.
class ScanLineObject : public Object {
public:
    TK_CLASS_INFO
    ScanLineObject(BitmapObject& bitmap, int row) : bitmap_(bitmap), row_(row) {}

    int row() const { return row_; }
    // Bytes of the row in the bitmap's current pixel format.
    int size() const;
    // GraphicsError "Scan line offset n out of range (0..m)" outside the row.
    int byte(int index) const;
    void setByte(int index, int value);

private:
    void checkIndex(int index) const;

    BitmapObject& bitmap_;
    int row_;
};

} // namespace objectmodel
