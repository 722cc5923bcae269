#pragma once
// What entry views forward their scrolling to: the toolkit's scroll panel (CKvScrollPanelI), not
// owned. Without a panel the operations do nothing and answer neutral values.

#include "platform/base/WinTypes.h"

// The five calls of the toolkit's scroll panel. Axis 0 is horizontal, 1 vertical.
class CKvScrollPanelI {
public:
    virtual ~CKvScrollPanelI() = default;
    // Clamps the value into minimum .. maximum - visible + 1 and moves only when it changed.
    virtual void SetScrollPosition(INT axis, INT value, bool notify) = 0;
    virtual INT GetScrollPosition(INT axis) const = 0;
    virtual void SetScrollRange(INT axis, INT minimum, INT maximum, INT visible) = 0;
    virtual void GetScrollRange(INT axis, INT* minimum, INT* maximum) const = 0;
    virtual INT GetScrollStep(INT axis) const = 0;
};

class CKvScrollableI {
public:
    virtual ~CKvScrollableI() = default;

    virtual void SetScrollTarget(CKvScrollPanelI* panel) { m_panel = panel; }
    virtual CKvScrollPanelI* GetScrollTarget() const { return m_panel; }
    virtual void SetScrollPosition(INT axis, INT value, bool notify);
    virtual INT GetScrollPosition(INT axis) const;
    virtual void SetScrollRange(INT axis, INT minimum, INT maximum, INT visible);
    virtual void GetScrollRange(INT axis, INT* minimum, INT* maximum) const;
    virtual INT GetScrollStep(INT axis) const;
    // The content and view sizes of both bars (horizontal, vertical) and the step.
    virtual void SetScrollSizes(
        INT contentWidth, INT viewWidth, INT contentHeight, INT viewHeight, INT step);
    // Entry views accept scrolling; other users do not.
    virtual bool AcceptsScroll(INT axis, INT amount, INT flags) const;

private:
    CKvScrollPanelI* m_panel = nullptr;
};
