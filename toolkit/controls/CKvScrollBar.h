#pragma once
// The toolkit's scroll bar: five push-button parts (two arrows, the thumb and the track before
// and after it) laid out along its axis over an integer range with a page and a value, which
// always lies in minimum .. maximum - page + 1. It steps by line, page, wheel and thumb drag,
// repeats arrow and track presses while they are held, can hide itself while everything fits
// and tells its followers of every change. The range exists once the window does: before that
// every operation on it does nothing.

#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/core/CKvWndSimple.h"

#include <array>
#include <optional>
#include <vector>

class CKvScrollListener;
class CKvToolTip;

class CKvScrollBar : public CKvWndSimple, public CKvButtonListener {
public:
    static constexpr const WCHAR* kTypeName = u"CKvScrollBar";
    // Orientations.
    static constexpr INT kHorizontal = 0;
    static constexpr INT kVertical = 1;
    // Part ids.
    static constexpr INT kFirstArrow = 1;
    static constexpr INT kSecondArrow = 2;
    static constexpr INT kThumb = 3;
    static constexpr INT kTrackBefore = 4;
    static constexpr INT kTrackAfter = 5;
    // Timers: the wait before a press repeats, the repetition, the settling of a drag.
    static constexpr UINT_PTR kPressDelayTimer = 1001;
    static constexpr UINT_PTR kRepeatTimer = 1002;
    static constexpr UINT_PTR kSettleTimer = 1003;
    static constexpr UINT kPressDelay = 150;
    static constexpr UINT kRepeatPeriod = 100;
    static constexpr UINT kSettleDelay = 50;

    CKvScrollBar(INT id, INT orientation);
    ~CKvScrollBar() override;

    // The part takes the id (1 to 5) and this bar as its button listener; a part of the same id
    // is destroyed. Arrows and thumb give their lengths along the axis, the thumb its breadth,
    // which becomes the bar's preferred breadth. Answers the id, or -1 outside 1 to 5.
    INT AddChild(CKvWndSimple* part, INT id, bool relayout) override;
    CKvWndSimple* GetPart(INT id) const;
    void AddScrollListener(CKvScrollListener* listener);
    void RemoveScrollListener(CKvScrollListener* listener);

    void SetRange(INT minimum, INT maximum, bool relayout);
    // False (and 0, 0) before the window exists.
    bool GetRange(INT* minimum, INT* maximum) const;
    void SetValue(INT value, bool relayout);
    INT GetValue() const { return m_range ? m_range->value : 0; }
    void SetPage(INT page, bool relayout);
    // -1 before the window exists.
    INT GetPage() const { return m_range ? m_range->page : -1; }
    void SetLineStep(INT step) { m_lineStep = step; }
    INT GetLineStep() const { return m_lineStep; }
    void SetProportionalThumb(bool on) { m_proportionalThumb = on; }
    void SetAutoHide(bool on) { m_autoHide = on; }
    void SetSnapStep(INT step) { m_snapStep = step; }
    void SetContinuous(bool on) { m_continuous = on; }
    // A flag the bar keeps for its owner and never reads.
    void SetOwnerFlag(bool on) { m_ownerFlag = on; }
    bool GetOwnerFlag() const { return m_ownerFlag; }
    INT GetOrientation() const { return m_orientation; }
    // WM_VSCROLL or WM_HSCROLL.
    UINT GetMessageCode() const;

    // One line up (true) or down; down stops one below the last value.
    void LineStep(bool up);
    // SB_PAGEUP, or a page down (stopping one below the last value).
    void PageStep(INT code);
    // Three lines per notch against the delta's sign; a bar whose page covers the range goes
    // to the minimum. Answers whether the value changed.
    bool WheelStep(INT delta);
    // Shows the text in the bar's own tooltip at the thumb (at the cursor without a thumb),
    // moved by the UI defaults "scrollBar.scrollInfo.position.plus_x" and "plus_y".
    void ShowPositionTip(const WCHAR* text);
    // nullptr until the first ShowPositionTip.
    CKvToolTip* GetPositionTip() const;

    // Geometry along the axis (0 before the window exists): the track's length between the
    // arrows, the thumb's length, the thumb's start in the track for a value, and the value
    // under a track pixel.
    INT GetTrackLength() const { return m_trackLength; }
    INT ThumbLength() const;
    INT ValueToPixel(INT value) const;
    INT PixelToValue(INT pixel) const;
    bool IsDragging() const { return m_dragging; }

    INT OnCreate(CREATESTRUCTW* create) override;
    void OnDestroy() override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    // Each part gets the colours too, one reference more each.
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseWheel(UINT flags, INT delta, POINT screenPoint) override;
    bool ScrollsByWheel() const override { return true; }
    void OnTimer(UINT_PTR id) override;

    void ButtonPressed(INT id) override;
    void ButtonReleased(INT id) override;
    void ButtonDoubleClicked(INT id) override;
    void ButtonMouseLeft(INT id) override;

private:
    struct Range {
        INT minimum = 0;
        INT maximum = 100;
        INT page = 10;
        INT value = 0;
        INT trackValue = 0; // the value under the dragged thumb, less the minimum
    };

    INT LastValue() const;
    INT Clamp(INT value) const;
    INT AlongAxis(POINT point) const;
    INT Length() const;
    void UpdateTrackLength();
    // Lays the parts out and, with auto-hide, shows or hides the bar.
    void LayOut();
    void StepPart(INT part);
    // Stores a stepped value (laying out when it changed) and tells the followers.
    void FinishStep(INT value, INT code);
    void StartDrag();
    void EndPress();
    void Tell(const auto& call);

    INT m_orientation;
    std::optional<Range> m_range;
    INT m_lineStep = 1;
    bool m_proportionalThumb = true;
    bool m_autoHide = false;
    INT m_snapStep = 0;
    bool m_continuous = false;
    bool m_ownerFlag = false;
    std::array<HWND, 6> m_parts {}; // by id; windows, so a part destroyed elsewhere is seen
    INT m_arrowSize1 = 0;
    INT m_arrowSize2 = 0;
    INT m_thumbMinimum = 0;
    INT m_thumbBreadth = 0;
    INT m_trackLength = 0;
    INT m_pressedPart = 0;
    bool m_dragging = false;
    INT m_grabOffset = 0;
    INT m_dragPixel = 0;
    std::vector<CKvScrollListener*> m_followers;
    HWND m_positionTip = nullptr; // its window owns it; destroyed with the bar
};
