/*
 * Keeps a bounded value and shows it twice: as a painted fill and as percentage text in a child
 * label. SetValue is the path for changes; it stores the clamped value, rewrites the label and
 * repaints. Fraction turns the value into a share that both the text and PaintComponent use.
 */
#include "toolkit/controls/CKvProgressBar.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvImage.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/core/CKvWndSettings.h"

#include <algorithm>
#include <string>

// The value starts one below the minimum, outside the range, so a first AddValue(1) lands exactly
// on the minimum.
CKvProgressBar::CKvProgressBar(INT id, INT minimum, INT maximum)
    : CKvWndSimple(id, nullptr)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(minimum - 1)
{
}

CKvProgressBar::~CKvProgressBar() = default;

BOOL CKvProgressBar::Create(const RECT& rect, CWnd* parent, DWORD style, INT_PTR settingsValue)
{
    if (CKvWndSettings* settings = GetSettings())
        settings->SetSecondValue(settingsValue);
    if (!CKvWndSimple::Create(rect, parent, kTypeName, kTypeName, style))
        return FALSE;
    auto* label = new CKvLabel(0, nullptr);
    CKvString empty(u"");
    label->SetString(&empty, false);
    label->SetDoubleBuffered(true);
    label->SetTransparent(true);
    RECT client {};
    GetClientRect(&client);
    if (!label->Create(client, this, WS_CHILD | WS_VISIBLE)) {
        delete label;
        return TRUE;
    }
    // Set only once the label has a window; without a label the bar still counts as created, so
    // users of this pointer test it for null.
    m_percentLabel = label;
    return TRUE;
}

void CKvProgressBar::SetFillImage(std::unique_ptr<CKvImage> image)
{
    m_fillImage = std::move(image);
}

void CKvProgressBar::SetValue(INT value)
{
    // The minimum is applied last and wins if the bounds are crossed. With bounds 0 and 200, a
    // value of 50 gives a fraction of 0.25 and the text "25 %".
    m_value = std::max(m_minimum, std::min(value, m_maximum));
    m_valueSet = true;
    const INT percent = static_cast<INT>(Fraction() * 100.0f);
    if (m_percentLabel && IsWindow(m_percentLabel->GetSafeHwnd())) {
        const std::string text = std::to_string(percent) + " %";
        m_percentLabel->SetText(std::u16string(text.begin(), text.end()).c_str(), true);
    }
    if (IsWindow(GetSafeHwnd())) {
        InvalidateWindow(true);
        ::UpdateWindow(GetSafeHwnd());
    }
}

double CKvProgressBar::Fraction() const
{
    if (!m_valueSet)
        return 0.0;
    if (m_maximum == m_minimum)
        return 1.0;
    const double fraction = double(m_value - m_minimum) / double(m_maximum - m_minimum);
    // The bounds can change after the value was clamped, so the share is limited again here.
    return std::clamp(fraction, 0.0, 1.0);
}

void CKvProgressBar::PaintComponent(CDC* dc)
{
    if (!dc || !m_fillImage)
        return;
    RECT content {};
    GetContentRect(&content, 0, dc);
    const bool vertical = m_orientation == kVertical;
    const INT length = vertical ? content.bottom - content.top : content.right - content.left;
    // A content length of 200 at fraction 0.25 fills 50 pixels. The upper limit is kept at 0 or
    // more because std::clamp needs ordered limits, and a content rectangle can come out negative.
    const INT filled = std::clamp(static_cast<INT>(Fraction() * length), 0, std::max(length, 0));
    if (filled == 0)
        return;
    m_fillImage->Draw(dc, content.left, content.top,
        vertical ? content.right - content.left : filled,
        vertical ? filled : content.bottom - content.top, 0, 0);
}

void CKvProgressBar::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    if (m_percentLabel && IsWindow(m_percentLabel->GetSafeHwnd()))
        ::SetWindowPos(m_percentLabel->GetSafeHwnd(), nullptr, 0, 0, std::max(1, width),
            std::max(1, height), SWP_NOZORDER | SWP_NOACTIVATE);
}
