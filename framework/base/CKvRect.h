#pragma once
// A rectangle (the platform's RECT, right and bottom outside) with virtual operations.

#include "framework/base/CKvEnumeration.h"
#include "platform/gdi/GdiTypes.h"

class CKvRect : public CKvCloneable, public RECT {
public:
    CKvRect(LONG left = 0, LONG top = 0, LONG right = 0, LONG bottom = 0);

    CKvCloneable* Clone() const override;
    // Unless skip, copies the four coordinates of a CKvRect source.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;
    virtual void Set(LONG left, LONG top, LONG right, LONG bottom);
    // left += dl, top += dt, right -= dr, bottom -= db.
    virtual void Deflate(LONG dl, LONG dt, LONG dr, LONG db);
    // Inside when left <= x < right and top <= y < bottom.
    virtual bool PtInRect(LONG x, LONG y) const;
    virtual bool PtInRectPoint(POINT point) const;
    virtual bool Contains(LONG x, LONG y) const;
    virtual LONG Width() const;
    virtual LONG Height() const;
    // All four coordinates are 0.
    virtual bool IsNull() const;
};
