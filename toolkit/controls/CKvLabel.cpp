/*
 * Shows one string and an optional icon, with the string kept in the control's settings rather
 * than in the label. SetString measures icon and text and can resize the window to fit, while
 * SetText changes the string and leaves the size alone. Painting reads the same string back, draws
 * it or hands it to a text painter, and puts the icon on last.
 */
#include "toolkit/controls/CKvLabel.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvIcon.h"
#include "platform/mfc/Dc.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/models/CKvTextPainter.h"

#include <algorithm>

CKvLabel::CKvLabel(INT id, const WCHAR* text)
    : CKvWndSimple(id, text)
{
}

CKvLabel::~CKvLabel() = default;

CKvCloneable* CKvLabel::Clone() const
{
    auto* copy = new CKvLabel(0, nullptr);
    // The first call has release set, so the label's own part of CopyFrom returns early; the icon
    // and the painter are dealt with in the second call.
    copy->CopyFrom(this, true, true);
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvLabel::CopyFrom(const CKvCloneable* source, bool deep, bool release)
{
    CKvWndSimple::CopyFrom(source, deep, release);
    const auto* other = dynamic_cast<const CKvLabel*>(source);
    if (release || !other || other == this)
        return;
    m_icon.reset();
    auto* painter = const_cast<CKvLabel*>(other)->GetTextPainter();
    // Passing null for a painter the source owns keeps two labels from holding one that is
    // destroyed with the source.
    SetTextPainter(other->OwnsTextPainter() ? nullptr : painter, false);
}

BOOL CKvLabel::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    return CKvWndSimple::Create(rect, parent, kTypeName, kWindowName, style);
}

CKvString* CKvLabel::GetString() const
{
    const CKvWndSettings* settings = GetSettings();
    return settings ? settings->GetText() : nullptr;
}

void CKvLabel::SetIcon(std::unique_ptr<CKvIcon> icon)
{
    m_icon = std::move(icon);
}

void CKvLabel::SetString(CKvString* string, bool autoSize)
{
    // The size starts from the icon alone: the preferred size already holds the last text.
    INT width = m_icon ? m_icon->GetWidth() : 0;
    INT height = m_icon ? m_icon->GetHeight() : 0;
    if (string) {
        if (CKvWndSettings* settings = GetSettings())
            settings->SetText(string, false);
        INT textWidth = 0;
        INT textHeight = 0;
        string->GetExtent(GetFont(-1), &textWidth, &textHeight);
        width += textWidth;
        height += textHeight;
    }
    // An unchanged size ends here, without touching the window.
    if (!autoSize || (width == GetPreferredWidth() && height == GetPreferredHeight()))
        return;
    // The window is kept at 1 by 1 or more, while the preferred size takes the measured value,
    // which may be 0.
    if (IsWindow(GetSafeHwnd()))
        ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, std::max(1, width), std::max(1, height),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetPreferredSize(width, height);
}

void CKvLabel::PaintComponent(CDC* dc)
{
    if (!dc)
        return;
    RECT content {};
    GetContentRect(&content, 0, dc);
    if (CKvString* string = GetString()) {
        const INT state = GetLookState();
        if (CKvTextPainter* painter = GetTextPainter()) {
            painter->PaintText(dc->GetSafeHdc(), string->GetText(), this);
        } else if (state != kNoImageLook) {
            const CKvColor* colour = GetForeground(state);
            // The 0 is a filler: the old colour is put back only if one was set here.
            const COLORREF previous = colour ? dc->SetTextColor(colour->GetColor()) : 0;
            // Draw gets a copy, so the icon's position below does not depend on what Draw does to
            // the rectangle.
            RECT area = content;
            string->Draw(dc->GetSafeHdc(), &area, -1, GetFont(state));
            if (colour)
                dc->SetTextColor(previous);
        }
    }
    if (m_icon)
        m_icon->Paint(dc, content.left, content.top, 0, 0, 0, 0);
}

void CKvLabel::GetText(WCHAR* buffer, INT size)
{
    CKvString::CopyToBuffer(GetString(), buffer, size);
}

INT CKvLabel::GetTextLength()
{
    const CKvString* string = GetString();
    return string ? string->GetLength() : 0;
}

void CKvLabel::SetText(const WCHAR* text, bool notify)
{
    if (CKvString* string = GetString()) {
        string->SetText(text);
    } else {
        // A local is enough, because SetString copies it into the settings.
        CKvString made(text);
        SetString(&made, false);
    }
    InvalidateWindow(true);
    if (notify)
        FireEvent(u"textSet", this, false);
}

void CKvLabel::AppendText(const WCHAR*, const WCHAR*)
{
}
