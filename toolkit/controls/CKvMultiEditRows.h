#pragma once
// The multi-line edit's text: rows (logical lines; every row but the last ends with its LF) kept
// in a size map by characters, displayed lines and pixels, the replacement every change goes
// through, and the wrapping of rows into displayed lines. Text enters with CR LF and lone CRs
// turned into LF, and leaves (GetText) with CR LF line ends.

#include "platform/base/WinTypes.h"
#include "toolkit/controls/CKvSizeMapNode.h"
#include "toolkit/controls/CKvTextIndex.h"

#include <string>
#include <vector>

class CDC;
class CKvFont;

class CKvMultiEditRows {
public:
    struct CKvRow;
    using Map = CKvSizeMapNode<CKvTextIndex, CKvRow*, 4>;
    using Holder = CKvSizeMapHolder<CKvTextIndex, CKvRow*>;

    // One displayed line of a row: the characters start..end of the row.
    struct CKvRowView {
        const CKvRow* row = nullptr;
        int start = 0;
        int end = 0;
        int x = 0;
        int drawStart = 0; // the painted and measured columns, relative to start
        int drawEnd = 0;
        int width = 0;
        int height = 0;

        // The pixel width of the columns between drawStart and column (either order), less x.
        int MeasureTo(CKvFont* font, CDC* dc, int column) const;
        // How many columns of the draw range, a final line break left out, fit into x + this
        // line's x pixels: a point inside a character lands before it.
        int ColumnAt(CKvFont* font, CDC* dc, int pixels) const;
    };

    struct CKvRow {
        std::u16string text;
        std::vector<CKvRowView> views; // filled by the wrapping pass
        Holder* holder = nullptr; // the map's leaf that owns this row
    };

    static constexpr int kWrapNone = 0; // each row is one displayed line
    static constexpr int kWrapAtWidth = 1;

    CKvMultiEditRows() = default;
    CKvMultiEditRows(const CKvMultiEditRows&) = delete;
    CKvMultiEditRows& operator=(const CKvMultiEditRows&) = delete;

    // Replaces the characters from..to (either order, clamped to the text) with count characters
    // of text (-1: up to its terminator). Changed rows wait for the next wrapping pass.
    void Replace(int from, int to, const WCHAR* text, int count);

    // Wraps what changed since the last pass (everything after RewrapAll or at a new width) into
    // lines of at most width pixels in font. False when nothing needed wrapping.
    bool Wrap(CKvFont* font, CDC* dc, int width);
    void RewrapAll() { m_rewrapAll = true; }
    bool NeedsWrap() const { return m_rewrapAll || m_dirtyFirst >= 0; }
    void SetWrapMode(int mode);

    // With the limit on, text beyond length characters is dropped.
    void SetMaxLength(int length);
    int GetMaxLength() const { return m_maxLength; }

    int GetTotal() const { return m_rows.GetSize().chars; }
    // Displayed lines, plus the empty line after a final line break.
    int GetLineCount() const;
    // Room for the whole text as GetText exports it: characters plus one per row.
    int GetTextLength() const;
    // At most size - 1 characters and a terminator, line breaks as CR LF (never half a pair).
    WCHAR* GetText(WCHAR* buffer, int size) const;
    // The raw characters start..end (ordered, clamped), terminated; without a buffer into a new
    // one of end - start + 1 units, freed by the caller with KvFree.
    WCHAR* CopyText(int start, int end, WCHAR* buffer) const;

    Map& Rows() const { return m_rows; }

private:
    struct Position {
        int ordinal; // the row count when the position starts a row not made yet
        int offset;
    };

    Position Locate(int position);
    const std::u16string& RowText(int ordinal);
    CKvRow* RowAt(int ordinal);
    void ReplaceRows(int first, int last, const std::u16string& text);
    void WidenDirtyRange(int start, int end, int count);
    void WrapRow(CKvRow& row, CKvFont* font, CDC* dc, int width);

    mutable Map m_rows; // lookups do not change it
    int m_maxLength = -1;
    bool m_limited = false;
    bool m_rewrapAll = true;
    int m_dirtyFirst = -1;
    int m_dirtyEnd = -1;
    int m_wrapMode = kWrapAtWidth;
    int m_wrapWidth = -1;
};
