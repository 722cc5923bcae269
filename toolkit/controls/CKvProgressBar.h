#pragma once
// Shows a bounded value as the filled part of its content rectangle, painted with its fill image
// (from the left, or from the top with the vertical orientation), and the percentage as text in
// a transparent label laid over it. The fraction is (value - minimum) / (maximum - minimum),
// nothing before the first value and the whole bar when minimum and maximum are equal.

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvBoundedRangeModel.h"

#include <memory>

class CKvImage;
class CKvLabel;

class CKvProgressBar : public CKvWndSimple, public CKvBoundedRangeModel {
public:
    static constexpr const WCHAR* kTypeName = u"ProgressBar";
    // The orientation that fills from the top down.
    static constexpr INT kVertical = 2;

    CKvProgressBar(INT id, INT minimum, INT maximum);
    ~CKvProgressBar() override;

    // Stores the value in the settings, creates the window, then the percentage label over
    // the client rectangle.
    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style, INT_PTR settingsValue);
    void SetOrientation(INT orientation) { m_orientation = orientation; }
    INT GetOrientation() const { return m_orientation; }
    void SetFillImage(std::unique_ptr<CKvImage> image);
    CKvLabel* GetPercentLabel() const { return m_percentLabel; }

    // Bounds are stored only; nothing is repainted.
    INT GetMaximum() override { return m_maximum; }
    INT GetMinimum() override { return m_minimum; }
    INT GetValue() override { return m_value; }
    void SetMaximum(INT value) override { m_maximum = value; }
    void SetMinimum(INT value) override { m_minimum = value; }
    // Clamps the value into the bounds, writes the percentage ("42 %") with events on and
    // repaints at once.
    void SetValue(INT value) override;
    void AddValue(INT delta) override { SetValue(m_value + delta); }
    CKvBoundedRangeModel* AsBoundedRangeModel() override { return this; }

    void PaintComponent(CDC* dc) override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;

private:
    // The filled share of the bar, 0 to 1.
    double Fraction() const;

    INT m_orientation = 0;
    INT m_minimum;
    INT m_maximum;
    INT m_value;
    bool m_valueSet = false;
    std::unique_ptr<CKvImage> m_fillImage;
    CKvLabel* m_percentLabel = nullptr; // its window owns it
};
