/*
 * Shows one entry's mark-up by driving the layout functions over a single layout state, which
 * keeps the word items, the selection and the drawing context between calls. SetMarkup resets
 * everything for a new text, BeginPaint supplies the DC and font, and Paint lays out the visible
 * part and lets the DC go again, so each Paint needs its own BeginPaint. Mouse input runs a hit
 * test over the items the last layout recorded, and StoreHit keeps its result for later calls such
 * as a double click. The selection is also kept as offsets into the mark-up, which outlive a new
 * layout and serve copying. Links, pictures and cursors go to the document's listener, lookups and
 * neighbouring entries to the current document.
 */
#include "entryview/record/CKvPDKIEntry.h"

#include "engine/dict/DictionarySet.h"
#include "engine/text/TextSelection.h"
#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/record/CKvEntryRecordOwnerI.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "platform/mfc/Dc.h"
#include "platform/win/WinUser.h"
#include "toolkit/core/CKvContainer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

CKvEntryRecordOwnerI* OwnerInterface(CKvContainer* owner)
{
    // Gives nullptr for a null owner and for one that does not implement the interface, so callers
    // have to test the result.
    return dynamic_cast<CKvEntryRecordOwnerI*>(owner);
}

bool IsKeyHeld(int key)
{
    // The high bit of GetKeyState is set while the key is down; the low bit is the toggle state
    // and is masked out.
    return (GetKeyState(key) & 0x8000) != 0;
}

// Copies a word into a fixed buffer: cut before a surrogate pair that would not fit, terminated.
void CopyWord(std::span<WCHAR> out, const WCHAR* word)
{
    // out needs room for at least one unit, because the terminator is written in every case.
    std::size_t length = 0;
    if (word)
        while (word[length] && length + 1 < out.size())
            ++length;
    // With 4 units and the text "ab" plus a surrogate pair, the loop stops at length 3, between
    // the two halves. The high half is dropped and "ab" remains.
    if (length > 0 && length + 1 == out.size() && word[length] != 0 && word[length - 1] >= 0xD800
        && word[length - 1] <= 0xDBFF)
        --length; // a high surrogate whose partner was cut off
    std::copy_n(word ? word : u"", length, out.begin());
    out[length] = 0;
}

} // namespace

CKvPDKIEntry::CKvPDKIEntry(CKvContainer* owner)
    : CKvBaseEntry(owner)
{
    // m_state is the layout state here and hides the base's private INT of the same name. The
    // buffers are created once with fixed capacities; SetMarkup resets their counts without
    // replacing them, and other methods dereference them without a test.
    LayoutInitGdiCallbacks(&m_state, this);
    m_state.buffers = std::make_unique<EntryLayoutBuffers>(
        kEntryRestartCapacity, kEntryWordCapacity, kEntryObjectCapacity, kEntryHighlightCapacity);
    m_state.imageSource = &CKvPDKIEntry::ImageFor;
}

// Called back by the layout for a picture in the mark-up; owner must be the record itself, since
// the cast from void* checks nothing. It looks in the record's cache by kind and name, asks the
// document's listener on a miss, and fills image only when the picture turns out to be a buffered
// one with a bitmap.
bool CKvPDKIEntry::ImageFor(void* owner, int kind, const char* name, LayoutImage* image)
{
    auto* record = static_cast<CKvPDKIEntry*>(owner);
    if (!record || !name || !image)
        return false;
    auto found = std::ranges::find_if(record->m_images,
        [&](const CachedImage& cached) { return cached.kind == kind && cached.name == name; });
    if (found == record->m_images.end()) {
        CKvKelvorEntryListener* listener = GetDocumentListener();
        if (!listener)
            return false;
        std::u16string wideName(name, name + std::strlen(name));
        // The cache takes ownership of the returned picture. A null result is stored too, so the
        // listener is not asked again for the same kind and name while that entry stays in the
        // cache.
        CachedImage cached {kind, name,
            std::unique_ptr<CKvImage>(listener->GetItemImage(record, kind, wideName.c_str(), 0))};
        // A full cache gives up its oldest picture.
        if (record->m_images.size() == kCachedImages)
            record->m_images.erase(record->m_images.begin());
        record->m_images.push_back(std::move(cached));
        // Taken again after push_back, since inserting or erasing may invalidate the iterator
        // found above.
        found = record->m_images.end() - 1;
    }
    const auto* buffered = dynamic_cast<const CKvBufferedImage*>(found->image.get());
    if (!buffered || !buffered->GetBitmap())
        return false;
    image->bitmap = buffered->GetBitmap();
    image->origin = buffered->GetOrigin();
    image->size = SIZE {buffered->GetWidth(), buffered->GetHeight()};
    image->transparent = buffered->GetTransparentColor();
    return true;
}

CKvPDKIEntry::~CKvPDKIEntry()
{
    // Done in the destructor body, while the state, its buffers and the cached pictures still
    // exist; members are destroyed after it.
    LayoutReset(&m_state);
    LayoutFree(&m_state);
}

void CKvPDKIEntry::SetFont(CKvFont* font)
{
    m_font = font;
    LayoutReleaseFonts(&m_state);
    // With no base font noted, the next non-null font passes the comparison in UseBaseFont, even
    // if it is the same pointer as before.
    m_state.baseFont = nullptr;
}

void CKvPDKIEntry::UseBaseFont(CKvFont* font)
{
    // Fonts are cached by style key only, so a new base font drops the ones made from the old.
    if (font == m_state.baseFont)
        return;
    LayoutReleaseFonts(&m_state);
    m_state.baseFont = font;
}

void CKvPDKIEntry::BeginPaint(CDC* dc, const RECT* rect)
{
    m_state.drawFlags = kDrawFlags;
    LayoutBeginPaint(&m_state, rect, dc ? dc->GetSafeHdc() : nullptr);
    m_state.marginLeft = kMarginLeft;
    m_state.marginTop = kMarginTop;
    m_dc = dc;
    CKvFont* font = m_font;
    // The record's own font goes first, then the owner's; with neither, the layout gets nullptr as
    // its base font.
    if (!font)
        if (CKvEntryRecordOwnerI* owner = OwnerInterface(GetOwner()))
            font = owner->GetRecordFont();
    UseBaseFont(font);
}

bool CKvPDKIEntry::GetHeight(INT* height) const
{
    if (height)
        *height = m_measured;
    // True means that the record answers the question, not that a height is known: the value is
    // still -1 before Measure and after SetMarkup or a change of part.
    return true;
}

void CKvPDKIEntry::SetMarkup(const WCHAR* text)
{
    // Just the pointer is kept, so the text must stay alive and unchanged until the next
    // SetMarkup.
    m_markup = text;
    m_body = 0;
    // Assigned, not added: flags left over from the previous text must not reach the first paint
    // of the new one.
    m_nextFlags = kLayoutNewText;
    m_state.scrollX = 0;
    m_state.scrollY = 0;
    m_measured = -1;
    LayoutReset(&m_state);
    EntryLayoutBuffers& buffers = *m_state.buffers;
    buffers.restartCount = 0;
    buffers.wordCount = 0;
    buffers.objectCount = 0;
    buffers.highlightCount = 0;
    buffers.pendingWords = 0;
    buffers.selectionFirst = -1;
    buffers.selectionLast = -1;
    ClearSelection();
    m_hitKind = 0;
    m_hitData = -1;
    m_hitWord[0] = 0;
    m_selected[0] = 0;
    // A negative word offset also stops RestoreSelection from selecting something in the new text.
    m_selectionBegin = m_selectionEnd = m_selectedWordOffset = -1;
}

// Turns the layout's selection, a range of item indexes, into offsets in the mark-up. With a first
// word at offset 40 and a last one at 52 of length 5 the range is 40 to 57, end excluded. The word
// under the point is noted as well, with the flags of the hit test, so that RestoreSelection can
// repeat the same hit.
void CKvPDKIEntry::KeepSelection(POINT point, std::uint32_t flags)
{
    const EntryLayoutBuffers& buffers = *m_state.buffers;
    // The indexes must lie within the recorded items before they are used; otherwise the range
    // kept earlier stays.
    if (buffers.selectionFirst < 0 || buffers.selectionLast < buffers.selectionFirst
        || buffers.selectionLast >= buffers.wordCount)
        return;
    const LayoutWordItem& first = buffers.words[buffers.selectionFirst];
    const LayoutWordItem& last = buffers.words[buffers.selectionLast];
    m_selectionBegin = first.offset;
    m_selectionEnd = last.offset + last.length;
    m_selectedFlags = flags;
    // The first word serves when the point lies in none of the selected boxes.
    m_selectedWordOffset = first.offset;
    for (std::int32_t i = buffers.selectionFirst; i <= buffers.selectionLast; ++i) {
        const LayoutWordItem& item = buffers.words[i];
        if (point.x >= item.x && point.x < item.x + item.width && point.y >= item.y
            && point.y < item.y + item.height)
            m_selectedWordOffset = item.offset;
    }
}

// Selects the kept word again after a layout that has lost the selection, by repeating the hit
// test on it with the flags of the original one, so a selection grouped by style is grouped again.
void CKvPDKIEntry::RestoreSelection()
{
    const EntryLayoutBuffers& buffers = *m_state.buffers;
    if (m_selectedWordOffset < 0 || buffers.selectionFirst >= 0)
        return;
    for (std::int32_t i = 0; i < buffers.wordCount; ++i) {
        const LayoutWordItem& item = buffers.words[i];
        if (item.offset != m_selectedWordOffset)
            continue;
        std::uint32_t data = 0;
        // Aims at the middle of the word: an item at x 30 with width 24 is hit at 42. If the word
        // was not laid out this time, nothing happens and the offset is kept for a later paint.
        LayoutHitTest(&m_state, item.x + item.width / 2, item.y + item.height / 2, m_selectedFlags,
            nullptr, 0, &data);
        return;
    }
}

void CKvPDKIEntry::SetPart(Part part)
{
    if (part == m_part)
        return;
    m_part = part;
    m_shortForm = part == Part::Head;
    // The height belongs to the part, so it has to be measured again.
    m_measured = -1;
    // Added to the pending flags, so that one already set for the next paint is not lost.
    m_nextFlags |= kLayoutNewText;
}

// Reads the entry's header and returns the offset at which layout starts for the chosen part. -1
// means that a head was asked for and the entry has none; the remaining part then starts at the
// body, so no text is skipped. m_body is kept because CopyableText uses it to leave out the
// header.
std::int32_t CKvPDKIEntry::BeginLayout()
{
    m_body = LayoutReadEntryHeader(&m_state, m_markup);
    if (m_part == Part::Whole)
        return m_body;
    const std::int32_t headEnd = LayoutFindShortFormEnd(m_markup, m_body);
    if (m_part == Part::Head)
        return headEnd < 0 ? -1 : m_body;
    return headEnd < 0 ? m_body : headEnd;
}

INT CKvPDKIEntry::Measure()
{
    if (!m_markup || !m_markup[0]) {
        m_measured = -1;
        return -1;
    }
    // Reaches the layout with the next Paint, which hands over the pending flags and then clears
    // them.
    m_nextFlags |= kLayoutMeasured;
    LayoutReset(&m_state);
    const std::int32_t start = BeginLayout();
    if (start < 0) {
        // A missing head is a known height of 0, unlike the -1 for no text.
        m_measured = 0;
        return m_measured;
    }
    // Without kLayoutRecordItems, which Paint passes.
    const std::uint32_t flags = kLayoutFirstPass | (m_shortForm ? kLayoutStopAtShortForm : 0);
    const std::int32_t bottom = LayoutEntry(&m_state, m_markup, start, flags);
    // A head that lays out nothing before its end code takes no room: the line step is added
    // below the last line only when there is one.
    m_measured = m_part == Part::Head && bottom <= 0 ? 0 : bottom + m_state.lineHeight;
    return m_measured;
}

INT CKvPDKIEntry::Paint(INT scrollX, INT scrollY, INT bottom, bool* done)
{
    INT height = 0;
    if (m_markup && m_markup[0]) {
        m_state.scrollX = scrollX;
        m_state.scrollY = scrollY;
        std::uint32_t flags = m_nextFlags | kLayoutRecordItems;
        if (m_shortForm)
            flags |= kLayoutStopAtShortForm;
        const std::int32_t start = BeginLayout();
        if (start >= 0) {
            // Only down to the bottom of the visible part.
            const std::int32_t layoutHeight = m_state.height;
            // The layout's height is lowered for this call and put back after it. With bottom 500
            // and scrollY 120 it is 380; scrolled past the bottom it stays at 0 instead of going
            // negative.
            m_state.height = std::max(0, bottom - scrollY);
            height = LayoutEntry(&m_state, m_markup, start, flags);
            m_state.height = layoutHeight;
            // Must come before EndPaint, while the paint's DC is still set for drawing the
            // selection.
            RestoreSelection();
        }
    }
    if (done)
        *done = bottom <= m_measured;
    // The flags count for one paint, and they are used up even when there was nothing to lay out.
    m_nextFlags = 0;
    EndPaint();
    return height;
}

void CKvPDKIEntry::EndPaint()
{
    // The paint's DC ends with the paint.
    m_dc = nullptr;
    m_state.frame.dc = nullptr;
}

// Finds what lies at the point and leaves its data, the point and the flags in the m_last members,
// which StoreHit reads right afterwards. It does not touch the stored hit itself, so SetCursorAt
// can call it on mouse moves without disturbing what a double click will use.
INT CKvPDKIEntry::RunHitTest(POINT point, std::uint32_t flags, WCHAR* word)
{
    if (word)
        word[0] = 0;
    if (!m_markup || !m_markup[0])
        return kHitNothing;
    CKvEntryRecordOwnerI* owner = OwnerInterface(GetOwner());
    // The hit test redraws the old and the new selection at once: on a DC taken for the call,
    // with the paint's origin, scroll offsets and fonts, released before returning.
    CDC* dc = (flags & kHitObjectsOnly) == 0 && owner ? owner->GetRecordDC() : nullptr;
    // A DC implies an owner, since it was asked for through one.
    if (dc) {
        const RECT client = owner->GetRecordClientRect();
        // Saved because starting a paint also sets up the state; the hit test needs the offsets of
        // the last Paint.
        const std::int32_t scrollX = m_state.scrollX;
        const std::int32_t scrollY = m_state.scrollY;
        LayoutBeginPaint(&m_state, &client, dc->GetSafeHdc());
        m_state.scrollX = scrollX;
        m_state.scrollY = scrollY;
    } else {
        m_state.frame.dc = nullptr;
    }
    std::uint32_t data = 0;
    // The layout's items are relative to its origin, so left and top are taken off the point.
    const int kind = LayoutHitTest(&m_state, point.x - m_state.left, point.y - m_state.top, flags,
        word, word ? kWordUnits : 0, &data);
    // Cleared before the release, so the state does not keep a DC that has been given back.
    m_state.frame.dc = nullptr;
    if (dc)
        owner->ReleaseRecordDC(dc);
    m_lastData = INT(data);
    m_lastPoint = point;
    m_lastFlags = flags;
    return kind;
}

// Makes the last hit test the current hit. A word hit also updates the kept selection, and with
// select its text becomes the selected text; a miss clears the hit but leaves the kept range and
// m_selected as they are.
void CKvPDKIEntry::StoreHit(INT kind, const WCHAR* word, bool select)
{
    if (kind == kHitWordOfClass1 || kind == kHitWord)
        KeepSelection(m_lastPoint, m_lastFlags);
    m_hitKind = kind;
    m_hitData = kind == kHitNothing ? -1 : m_lastData;
    CopyWord(m_hitWord, kind == kHitNothing ? nullptr : word);
    if (select && (kind == kHitWordOfClass1 || kind == kHitWord))
        CopyWord(m_selected, word);
}

bool CKvPDKIEntry::HitTest(INT x, INT y, WCHAR* word)
{
    std::array<WCHAR, kWordUnits> hit {};
    // hit is filled by the time StoreHit runs, since arguments are evaluated before the call. The
    // word is not taken as the selected text, although a word hit does move the kept selection
    // range.
    StoreHit(RunHitTest(POINT {x, y}, kHitSingleWord, hit.data()), hit.data(), false);
    // The caller's buffer must hold kWordUnits units.
    if (word)
        CopyWord(std::span<WCHAR>(word, kWordUnits), m_hitWord.data());
    return m_hitKind != kHitNothing;
}

void CKvPDKIEntry::OnClick(UINT flags, POINT point)
{
    // Grouped by style unless Alt or Shift asks for the single word.
    const bool single = IsKeyHeld(VK_MENU) || IsKeyHeld(VK_SHIFT) || (flags & MK_SHIFT) != 0;
    std::array<WCHAR, kWordUnits> hit {};
    StoreHit(RunHitTest(point, single ? kHitSingleWord : 0, hit.data()), hit.data(), true);
    // Kinds above 20 are the ones treated as links, here and in SetCursorAt. The hit is stored
    // first, and nothing uses the record after the listener returns.
    if (m_hitKind > 20)
        if (CKvKelvorEntryListener* listener = GetDocumentListener())
            listener->OnLinkActivated(m_hitKind, m_hitData, this);
}

void CKvPDKIEntry::OnMouseUp(UINT, POINT point)
{
    std::array<WCHAR, kWordUnits> hit {};
    StoreHit(RunHitTest(point, kHitSingleWord, hit.data()), hit.data(), true);
}

void CKvPDKIEntry::OnDoubleClick(POINT, bool act)
{
    // Works on the hit and text stored by earlier calls and ignores the point, so a click has to
    // come first. Holding Alt prevents the lookup.
    if (!act || (m_hitKind != kHitWordOfClass1 && m_hitKind != kHitWord) || IsKeyHeld(VK_MENU)
        || !m_selected[0])
        return;
    if (CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent())
        document->LookupWord(m_selected.data(), m_hitKind, 1, 1, 0, 0, 0, 0);
}

bool CKvPDKIEntry::SetCursorAt(POINT point)
{
    CKvEntryRecordOwnerI* owner = OwnerInterface(GetOwner());
    // Asks for objects alone, so no DC is taken and nothing is redrawn on a mouse move.
    const INT kind = RunHitTest(point, kHitObjectsOnly, nullptr);
    if (kind <= 20) {
        if (owner)
            owner->RestoreCursor();
        return false;
    }
    HCURSOR cursor = nullptr;
    // The listener's cursor goes first; the system hand is loaded once and kept. It is a shared
    // cursor and must not be destroyed.
    if (CKvKelvorEntryListener* listener = GetDocumentListener())
        cursor = listener->GetItemCursor(0);
    if (!cursor) {
        if (!m_hand)
            m_hand = LoadCursorW(nullptr, IDC_HAND);
        cursor = m_hand;
    }
    ::SetCursor(cursor);
    return true;
}

bool CKvPDKIEntry::GetSelectionInfo(INT* begin, INT* end, INT* number, bool* flag) const
{
    // The end is exclusive, so equal offsets mean no selection.
    const bool selected = m_selectionBegin >= 0 && m_selectionEnd > m_selectionBegin;
    if (begin)
        *begin = selected ? m_selectionBegin : 0;
    if (end)
        *end = selected ? m_selectionEnd : 0;
    if (number)
        *number = -1;
    if (flag)
        *flag = false;
    return selected;
}

const WCHAR* CKvPDKIEntry::GetSelectionText() const
{
    // Gives an empty string, not nullptr as the base does, when no word has been selected.
    return m_selected.data();
}

// Tells whether the whole entry may be copied, judged by the dictionary it came from. Without a
// current document, a dictionary set or the slot the answer is no.
bool CKvPDKIEntry::EntryMayBeCopied() const
{
    const CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    DictionarySet* set = document ? DictGetSet(document->GetSlotTableIndex()) : nullptr;
    if (!set)
        return false;
    // "d=" holds the slot in the low seven bits of the top byte and the direction in its sign.
    const std::uint32_t code = m_state.dictionary >> 24;
    const DictionarySlot* slot = set->Slot((code & 0x80) ? 1 : 0, int(code & 0x7F));
    if (!slot)
        return false;
    if (slot->kind == kSlotUser)
        return true;
    // User dictionaries are allowed above; data dictionaries need the flag in their header, and
    // other kinds are refused.
    return slot->kind == kSlotData && (slot->headerFlags & kDataHeaderFlagged) != 0;
}

// Returns plain text for the selection or for the entry after its header. Empty stands for no
// text, no selection and a refusal alike, and the copy methods turn it into -1. The dictionary is
// asked just for the whole entry.
std::u16string CKvPDKIEntry::CopyableText(bool rangeGiven) const
{
    if (!m_markup || !m_markup[0])
        return {};
    std::u16string_view markup(m_markup);
    std::u16string_view part;
    if (rangeGiven) {
        INT begin = 0;
        INT end = 0;
        if (!GetSelectionInfo(&begin, &end, nullptr, nullptr))
            return {};
        // begin is clamped first, because end uses it as its lower limit; this way the length
        // cannot go negative.
        begin = std::clamp<INT>(begin, 0, INT(markup.size()));
        end = std::clamp<INT>(end, begin, INT(markup.size()));
        part = markup.substr(std::size_t(begin), std::size_t(end - begin));
    } else {
        // m_body is the offset found by the last layout. Limiting it to the text's size keeps
        // substr from throwing.
        if (!EntryMayBeCopied())
            return {};
        part
            = markup.substr(std::min<std::size_t>(std::size_t(std::max(m_body, 0)), markup.size()));
    }
    std::vector<char16_t> plain(part.size() * 2 + kSelectionReserve + 1);
    const std::size_t length = EntrSelectionToText(plain.data(), plain.size(), part, false);
    return std::u16string(plain.data(), length);
}

INT CKvPDKIEntry::CopySelection(char* buffer, INT size, bool rangeGiven, INT)
{
    // Two units are held back below, so 3 is the smallest size that leaves room for one.
    if (!buffer || size < 3)
        return -1;
    const std::u16string text = CopyableText(rangeGiven);
    if (text.empty())
        return -1;
    // The same text as in the other two copies; they differ just in the encoding written.
    WideToNarrow(text.c_str(), buffer, size - 2, kEncodingEngine);
    return 0;
}

INT CKvPDKIEntry::CopySelectionNarrow(char* buffer, INT size, bool rangeGiven, INT)
{
    if (!buffer || size < 3)
        return -1;
    const std::u16string text = CopyableText(rangeGiven);
    if (text.empty())
        return -1;
    WideToNarrow(text.c_str(), buffer, size - 2, kEncodingAnsi);
    return 0;
}

INT CKvPDKIEntry::CopySelectionWide(WCHAR* buffer, INT size, bool rangeGiven, INT)
{
    if (!buffer || size < 3)
        return -1;
    const std::u16string text = CopyableText(rangeGiven);
    if (text.empty())
        return -1;
    // With size 10 the span has 8 units: up to 7 of text and the terminator. Longer text is cut
    // without an error and 0 is still returned.
    CopyWord(std::span<WCHAR>(buffer, std::size_t(size - 2)), text.c_str());
    return 0;
}

void CKvPDKIEntry::ShowPrevious()
{
    CKvEntryRecordOwnerI* owner = OwnerInterface(GetOwner());
    // The document moves within the window that shows this record, so both the document and an
    // owner are needed; otherwise nothing happens.
    if (CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent(); document && owner)
        document->AlphaPrev(owner->GetRecordWindow());
}

void CKvPDKIEntry::ShowNext()
{
    CKvEntryRecordOwnerI* owner = OwnerInterface(GetOwner());
    if (CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent(); document && owner)
        document->AlphaNext(owner->GetRecordWindow());
}
