#pragma once
// The entry record of the dictionary's entry mark-up: lays the entry out through the entry
// layout, draws it into the view, measures it, answers what lies under a point, keeps the
// selected word and copies the selection or, where the dictionary allows, the whole entry.
// Drawing outside a paint (the selection a click changes) goes through a DC taken for the call
// and released after it; no DC is kept past its paint.

#include "entryview/document/CKvKelvorEntryListener.h"
#include "entryview/layout/EntryLayout.h"
#include "entryview/record/CKvBaseEntry.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CKvPDKIEntry : public CKvBaseEntry, public CKvKelvorEntryListener {
public:
    static constexpr INT kMarginLeft = 5;
    static constexpr INT kMarginTop = 0;
    static constexpr std::uint16_t kDrawFlags = 0x22;
    // The hit word and the selected text hold this many units with the terminator.
    static constexpr INT kWordUnits = 256;
    static constexpr std::size_t kCachedImages = 10;

    explicit CKvPDKIEntry(CKvContainer* owner);
    ~CKvPDKIEntry() override;

    void SetFont(CKvFont* font) override;
    void BeginPaint(CDC* dc, const RECT* rect) override;
    void EndPaint() override;
    INT GetWidth() const override { return m_state.width; }
    bool GetHeight(INT* height) const override;
    void SetMarkup(const WCHAR* text) override;
    INT Paint(INT scrollX, INT scrollY, INT bottom, bool* done) override;
    INT Measure() override;
    INT CopySelection(char* buffer, INT size, bool rangeGiven, INT range) override;
    INT CopySelectionNarrow(char* buffer, INT size, bool rangeGiven, INT range) override;
    INT CopySelectionWide(WCHAR* buffer, INT size, bool rangeGiven, INT range) override;
    void OnClick(UINT flags, POINT point) override;
    void OnMouseUp(UINT flags, POINT point) override;
    void OnDoubleClick(POINT point, bool act) override;
    bool SetCursorAt(POINT point) override;
    bool HitTest(INT x, INT y, WCHAR* word) override;
    bool GetSelectionInfo(INT* begin, INT* end, INT* number, bool* flag) const override;
    const WCHAR* GetSelectionText() const override;
    void ShowPrevious() override;
    void ShowNext() override;

    // Which part of the entry the record shows: all of it, the head (up to the short form's end
    // code "|Ix"; an entry without one has no head), or the rest after that code (all of the
    // entry when it has none). The head and body views of one entry window share one text.
    enum class Part { Whole, Head, AfterHead };
    void SetPart(Part part);
    Part GetPart() const { return m_part; }
    // Painting stops at the short form's end code.
    void SetShortForm(bool on) { m_shortForm = on; }
    bool IsShortForm() const { return m_shortForm; }
    const WCHAR* GetMarkup() const { return m_markup; }
    INT GetBodyOffset() const { return m_body; }
    INT GetLastHitKind() const { return m_hitKind; }
    INT GetLastHitData() const { return m_hitData; }
    const WCHAR* GetHitWord() const { return m_hitWord.data(); }
    EntryLayoutState& GetLayoutState() { return m_state; }

private:
    // Runs the layout's hit test with a DC of the view for its immediate redraw.
    INT RunHitTest(POINT point, std::uint32_t flags, WCHAR* word);
    // Keeps the kind, data and word of a hit; with select a word hit becomes the selected text.
    void StoreHit(INT kind, const WCHAR* word, bool select);
    // Keeps the layout's selection after a hit test at the point with the flags.
    void KeepSelection(POINT point, std::uint32_t flags);
    // Selects the kept word again after a paint recorded the items anew.
    void RestoreSelection();
    // The plain text of the selection (rangeGiven) or of the whole entry when its dictionary
    // allows it; empty when nothing may be copied.
    std::u16string CopyableText(bool rangeGiven) const;
    bool EntryMayBeCopied() const;
    void UseBaseFont(CKvFont* font);
    // Reads the header (the body offset) and answers where the layout of the record's part
    // begins; -1 when the part is an absent head.
    std::int32_t BeginLayout();
    // The layout's image source: the document's entry listener asked once per kind and name,
    // the picture kept with the record.
    static bool ImageFor(void* owner, int kind, const char* name, LayoutImage* image);

    struct CachedImage {
        INT kind = 0;
        std::string name;
        std::unique_ptr<CKvImage> image; // null: the listener had none
    };

    EntryLayoutState m_state;
    CDC* m_dc = nullptr; // the DC of the paint running now; cleared when it ends
    CKvFont* m_font = nullptr; // the font cache's
    const WCHAR* m_markup = nullptr; // the caller's
    INT m_body = 0;
    INT m_measured = -1;
    std::uint32_t m_nextFlags = 0;
    INT m_hitData = -1;
    INT m_hitKind = 0;
    INT m_lastData = 0; // the data of the last layout hit test
    // The selection as text offsets, and the word and flags that made it: a recording paint
    // starts without a selection, so each paint selects that word again.
    INT m_selectionBegin = -1;
    INT m_selectionEnd = -1;
    INT m_selectedWordOffset = -1;
    std::uint32_t m_selectedFlags = 0;
    POINT m_lastPoint {};
    std::uint32_t m_lastFlags = 0;
    bool m_shortForm = false;
    Part m_part = Part::Whole;
    HCURSOR m_hand = nullptr;
    std::array<WCHAR, kWordUnits> m_hitWord {};
    std::array<WCHAR, kWordUnits> m_selected {};
    std::vector<CachedImage> m_images; // at most kCachedImages
};
