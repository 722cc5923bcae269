#pragma once
// A slider: a push-button thumb on a track, dragged with the mouse held, or jumping to a click on
// the track. Its value lies between a minimum and a maximum; every change tells the change
// listener, sets "nNewPos" and fires "changePos".

#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvBoundedRangeModel.h"

class CKvPushButton;
class CKvSlideBarListener;

class CKvSlideBar : public CKvWndSimple, public CKvButtonListener, public CKvBoundedRangeModel {
public:
    static constexpr INT kVertical = 1;

    // Any orientation other than kVertical is horizontal.
    CKvSlideBar(CKvWndSettings* settings, INT orientation);

    // Makes the thumb as a child named "o"; its length and breadth are the configured width and
    // height (swapped for a vertical bar); the track is the rectangle's length.
    BOOL Create(const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName,
        DWORD style) override;
    using CKvWndSimple::Create;

    INT GetMaximum() override { return m_maximum; }
    INT GetMinimum() override { return m_minimum; }
    INT GetValue() override { return m_value; }
    void SetMaximum(INT value) override;
    void SetMinimum(INT value) override;
    // Clamped first, so a value beyond the range changes (and tells) nothing the second time.
    void SetValue(INT value) override;
    void AddValue(INT delta) override;
    CKvBoundedRangeModel* AsBoundedRangeModel() override { return this; }

    // The value of a position along the track (pixels from its start) and back; a track no
    // longer than the thumb maps every value to position 0.
    INT ValueFromPosition(INT position) const;
    INT PositionFromValue(INT value) const;

    void SetSlideBarListener(CKvSlideBarListener* listener) { m_listener = listener; }
    void SetShowValue(bool on) { m_showValue = on; }
    void SetTrackLength(INT length) { m_trackLength = length; }
    void SetThumbLength(INT length) { m_thumbLength = length; }
    INT GetTrackLength() const { return m_trackLength; }
    INT GetThumbLength() const { return m_thumbLength; }
    CKvPushButton* GetThumb() const { return m_thumb; }
    bool IsDragging() const { return m_dragging; }

    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void ButtonPressed(INT id) override;
    // Puts the thumb where the value stands (the skin does it once the bar is configured).
    void PlaceThumb();

private:
    INT AlongAxis(POINT point) const { return m_orientation == kVertical ? point.y : point.x; }

    bool m_thumbPressed = false;
    bool m_dragging = false;
    INT m_dragOffset = 0;
    INT m_orientation;
    bool m_showValue = true;
    CKvSlideBarListener* m_listener = nullptr;
    INT m_value = 0;
    INT m_minimum = 0;
    INT m_maximum = 100;
    INT m_thumbBreadth = 0;
    INT m_trackLength = 0;
    INT m_thumbLength = 0;
    CKvPushButton* m_thumb = nullptr; // a child window: the window owns it
};
