/*
 * Stores what a component is drawn with: text, colours, a background image and a table of image
 * parts by state, row and column. The owning members are raw pointers, and two flags tell whether
 * they are borrowed from another settings object; ReleaseOwned reads these flags before anything
 * is deleted. Init and CopySettings both release first and then fill the fields again. The image
 * setters all end in SetImagePart, which takes over the icon and finds its slot with PartIndex.
 */
#include "toolkit/core/CKvWndSettings.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvWndColor.h"

namespace {

// Makes the icon's image transparent in its corner colour, or opaque.
void ApplyTransparency(CKvImageIcon* icon, bool on)
{
    CKvBufferedImage* image = icon ? icon->GetImage() : nullptr;
    if (!image)
        return;
    if (on)
        image->SetTransparentFromPixel(0, 0);
    else
        image->SetTransparentColor(nullptr);
}

} // namespace

CKvWndSettings::CKvWndSettings(INT id)
{
    // Called from a constructor, this runs the Init and OnInit of this class, not a derived
    // class's overrides. The id comes after it because Init sets the id to 0.
    Init();
    m_id = id;
}

CKvWndSettings::~CKvWndSettings()
{
    ReleaseOwned();
}

// Frees what this object owns and just forgets what it borrows. Pointers and flags are cleared as
// well, so a second call does no harm and whatever is stored next counts as owned.
void CKvWndSettings::ReleaseOwned()
{
    if (!m_backgroundBorrowed)
        delete m_backgroundImage;
    m_backgroundImage = nullptr;
    m_backgroundBorrowed = false;
    if (!m_borrowed) {
        delete m_colors;
        delete m_text;
        for (CKvImageIcon* part : m_parts)
            delete part;
    }
    m_colors = nullptr;
    m_text = nullptr;
    m_parts.fill(nullptr);
    m_borrowed = false;
}

void CKvWndSettings::Init()
{
    ReleaseOwned();
    m_id = 0;
    m_second = 0;
    m_colors = new CKvWndColor();
    // OnInit finds the new colour set in place, but the mode, mask and flags are reset after it,
    // so values an override gives them do not last.
    OnInit();
    m_imageMode = 0;
    m_stateMask = 0;
    m_transparent = false;
    m_focusTraversable = false;
}

void CKvWndSettings::OnInit()
{
}

CKvCloneable* CKvWndSettings::Clone() const
{
    auto* copy = new CKvWndSettings(0);
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvWndSettings::CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly)
{
    // The source is not looked at here. Afterwards there is no colour set: the colour getters
    // answer nullptr and SetColors does nothing until Init or a full copy brings a set back.
    if (releaseOnly) {
        if (!m_borrowed)
            delete m_colors;
        m_colors = nullptr;
        return;
    }
    // Copying from itself must be kept out, because CopySettings frees the old contents before it
    // reads the source.
    if (const auto* other = dynamic_cast<const CKvWndSettings*>(source); other && other != this)
        CopySettings(*other, deep);
}

void CKvWndSettings::CopySettings(const CKvWndSettings& source, bool deep)
{
    ReleaseOwned();
    m_id = source.m_id;
    m_second = source.m_second;
    m_imageMode = source.m_imageMode;
    m_stateMask = source.m_stateMask;
    m_transparent = source.m_transparent;
    m_focusTraversable = source.m_focusTraversable;
    // The shallow copy shares the source's pointers, so the source must outlive it or at least
    // keep those objects. The background is marked as borrowed only if there is one.
    if (!deep) {
        m_text = source.m_text;
        m_parts = source.m_parts;
        m_colors = source.m_colors;
        m_borrowed = true;
        m_backgroundImage = source.m_backgroundImage;
        m_backgroundBorrowed = m_backgroundImage != nullptr;
        return;
    }
    m_backgroundImage = source.m_backgroundImage
        ? static_cast<CKvImageIcon*>(source.m_backgroundImage->Clone())
        : nullptr;
    m_second = 0;
    // Clone returns an owning smart pointer; release hands the string over to the raw member,
    // which ReleaseOwned deletes.
    m_text = source.m_text ? source.m_text->Clone().release() : nullptr;
    for (size_t i = 0; i < m_parts.size(); ++i)
        m_parts[i]
            = source.m_parts[i] ? static_cast<CKvImageIcon*>(source.m_parts[i]->Clone()) : nullptr;
    // A source without a colour set still leaves this copy with a new one.
    m_colors = new CKvWndColor();
    if (source.m_colors)
        m_colors->CopyFrom(*source.m_colors);
}

void CKvWndSettings::SetText(CKvString* text, bool take)
{
    if (take) {
        if (!m_borrowed)
            delete m_text;
        m_text = text;
        return;
    }
    // Without take, a null text leaves the present one alone; with take, it removes it.
    if (!text)
        return;
    if (!m_text || m_borrowed) {
        // A borrowed text stays with its owner; this one gets its own.
        m_text = new CKvString();
    }
    *m_text = CKvString::CreateCopy(*text);
}

void CKvWndSettings::SetTransparent(bool on)
{
    // The flag is kept so that SetImagePart can apply it to parts stored later.
    m_transparent = on;
    for (CKvImageIcon* part : m_parts)
        ApplyTransparency(part, on);
}

void CKvWndSettings::SetStateBit(INT state)
{
    // The mask has 16 bits, more than the five states of the image table, so a derived class can
    // record higher states. The range check keeps the shift inside the mask.
    if (state >= 0 && state < 16)
        m_stateMask = static_cast<WORD>(m_stateMask | (1u << state));
}

void CKvWndSettings::ClearStateBit(INT state)
{
    if (state >= 0 && state < 16)
        m_stateMask = static_cast<WORD>(m_stateMask & ~(1u << state));
}

bool CKvWndSettings::HasStateBit(INT state) const
{
    return state >= 0 && state < 16 && (m_stateMask & (1u << state)) != 0;
}

void CKvWndSettings::SetColors(INT state, CKvColor* foreground, CKvColor* background)
{
    if (m_colors)
        m_colors->SetColors(state, foreground, background);
}

CKvColor* CKvWndSettings::GetForeground(INT state) const
{
    return m_colors ? m_colors->GetForeground(state) : nullptr;
}

CKvColor* CKvWndSettings::GetBackground(INT state) const
{
    return m_colors ? m_colors->GetBackground(state) : nullptr;
}

INT CKvWndSettings::PartIndex(INT row, INT column, INT state)
{
    if (row == -1 && column == -1)
        row = column = 1;
    if (state < 0 || state >= kStates || row < 0 || row >= kRows || column < 0
        || column >= kColumns)
        return -1;
    // State 2, row 1, column 2 gives (2 * 3 + 1) * 3 + 2 = 23 in a table of 45. The checks above
    // keep the result within 0 to 44.
    return (state * kRows + row) * kColumns + column;
}

void CKvWndSettings::SetBackgroundImage(CKvImageIcon* icon)
{
    // Setting the same image again must not delete it, and a borrowed one stays borrowed.
    if (icon == m_backgroundImage)
        return;
    if (!m_backgroundBorrowed)
        delete m_backgroundImage;
    m_backgroundImage = icon;
    m_backgroundBorrowed = false;
}

bool CKvWndSettings::SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state)
{
    const INT index = PartIndex(row, column, state);
    if (index < 0) {
        delete icon;
        return false;
    }
    // Once the place is valid, the state bit is set, and the mode too for a whole image, even if
    // the icon is null or did not load. The slot is then left empty and the result is false.
    SetStateBit(state);
    if (row == -1 && column == -1)
        m_imageMode = kWholeImageMode;
    if (!m_borrowed)
        delete m_parts[index];
    m_parts[index] = nullptr;
    if (icon && !icon->IsValid()) {
        delete icon;
        return false;
    }
    if (icon && m_transparent)
        ApplyTransparency(icon, true);
    m_parts[index] = icon;
    return icon != nullptr;
}

bool CKvWndSettings::SetImagePartByName(const WCHAR* name, INT state, INT row, INT column)
{
    // SetImagePart takes the new icon and deletes it on failure. The state comes before row and
    // column here, but after them there.
    return name && SetImagePart(new CKvImageIcon(name), row, column, state);
}

bool CKvWndSettings::SetThreePartImages(
    const WCHAR* first, const WCHAR* second, const WCHAR* third, INT mode, INT state)
{
    // The names are indexed row by row: 3, 4 and 5 are the middle row, 1, 4 and 7 the middle
    // column. Entries left null do not touch their parts.
    std::array<const WCHAR*, 9> names {};
    if (mode == kThreeInRowMode) {
        names[3] = first;
        names[4] = second;
        names[5] = third;
    } else {
        names[1] = first;
        names[4] = second;
        names[7] = third;
    }
    return SetNinePartImages(names, mode, state);
}

bool CKvWndSettings::SetNinePartImages(
    const std::array<const WCHAR*, 9>& names, INT mode, INT state)
{
    m_imageMode = mode;
    bool all = true;
    for (INT i = 0; i < 9; ++i)
        if (names[i])
            all = SetImagePartByName(names[i], state, i / kColumns, i % kColumns) && all;
    // Written again so that the given mode wins over one stored by an override of the virtual part
    // setters.
    m_imageMode = mode;
    return all;
}

CKvImageIcon* CKvWndSettings::GetImagePart(INT row, INT column, INT state) const
{
    const INT index = PartIndex(row, column, state);
    return index < 0 ? nullptr : m_parts[index];
}

CKvImageIcon* CKvWndSettings::GetStateImage(INT state) const
{
    if (CKvImageIcon* centre = GetImagePart(1, 1, state))
        return centre;
    if (CKvImageIcon* left = GetImagePart(1, 0, state))
        return left;
    return GetImagePart(1, 2, state);
}

// Looks at the stored parts, not at the state mask, so a state whose images failed to load is not
// counted.
INT CKvWndSettings::CountImageStates() const
{
    INT count = 0;
    for (INT state = 0; state < kStates; ++state)
        for (INT i = 0; i < kRows * kColumns; ++i)
            if (m_parts[state * kRows * kColumns + i]) {
                ++count;
                // One part is enough; leaving the inner loop counts the state once.
                break;
            }
    return count;
}
