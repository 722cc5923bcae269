#pragma once
// The application's default list row: the selected row is a rounded band (corner ellipse 5 x 5)
// in the component's selected colours, any other row a plain fill in its normal colours; the text
// is drawn on one line, vertically centred, 5 pixels in from the left, and ends in "..." where
// it is longer than the row (the whole text is the row's tool tip). A row whose data is a
// `CListIconItem` with a picture (ListIcons.h) shows the icon there and its text after it.

#include "toolkit/cells/CKvListCellRenderer.h"

class CKvFont;
class IPicture;

class CListCellRenderer : public CKvListCellRenderer {
public:
    static constexpr INT kTextIndent = 5;
    static constexpr INT kCornerEllipse = 5;
    static constexpr INT kSelectedState = 2;
    // The name the list renderer registry knows it by.
    static constexpr const WCHAR* kName = u"CListCellRenderer";

    // With fontFromCache, rows are drawn in the font cache's equivalent of the component's font.
    explicit CListCellRenderer(bool fontFromCache = false);

    void PaintCell(CKvWndSettings* settings, CKvContainer* component, INT left, INT top, INT right,
        INT bottom, const WCHAR* text, CKvListDataItem* data, INT index, bool selected) override;
    // The whole text in the component's font.
    INT MeasureItem(HDC dc, CKvContainer* component, const WCHAR* text, CKvListDataItem* data,
        INT index, SIZE* size) override;
    // The extent of length units of text (-1: all of it) in font; returns the width.
    INT MeasureText(HDC dc, const WCHAR* text, INT length, CKvFont* font, SIZE* size) override;
    // The height of "Xj" in the component's font on its window's DC; -1 without a window.
    INT GetCellSize(CKvContainer* component, INT index, const WCHAR* text) override;

    bool IsFontFromCache() const { return m_fontFromCache; }
    void SetFontFromCache(bool on) { m_fontFromCache = on; }

protected:
    // The icon of a row's data; nullptr for none.
    static const IPicture* RowIcon(CKvListDataItem* data);
    // The font a row is drawn in, with one reference for the caller when it came from the cache
    // (then *release is set).
    CKvFont* RowFont(CKvContainer* component, bool* release) const;

private:
    bool m_fontFromCache;
};
