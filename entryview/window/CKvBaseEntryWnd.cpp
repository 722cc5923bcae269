/*
 * Keeps an entry window's text in one buffer of set capacity and passes changes on to the head and
 * body views. SetText, SetEngineText, AppendText and Replace each build the complete new text and
 * end in StoreText, which cuts it to the capacity, calls ShowText, marks the views' records
 * through OnNewEntry and may fire "textSet". The view getters may answer null, so callers check
 * before use. ShowText and several other hooks have empty bodies here.
 */
#include "entryview/window/CKvBaseEntryWnd.h"

#include "entryview/record/CKvBaseEntry.h"
#include "entryview/view/CKvEntryView.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/TextEncoding.h"

#include <algorithm>
#include <vector>

namespace {

// How many units of `text` fit into `room` without cutting a surrogate pair.
std::size_t WholeUnits(std::u16string_view text, std::size_t room)
{
    if (text.size() <= room)
        return text.size();
    // With room 5 and a high surrogate at index 4, the length becomes 4: its low half would not
    // fit, and half a pair is not a character.
    std::size_t length = room;
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    return length;
}

} // namespace

// The string's size is the capacity, terminator included; m_textLength tells how much of it is in
// use.
CKvBaseEntryWnd::CKvBaseEntryWnd(INT id, bool head, bool drawSplit, INT headHeight, bool multi)
    : CKvPanel(id)
    , m_text(std::size_t(kDefaultCapacity), u'\0')
    , m_hasHead(head)
    , m_drawSplit(drawSplit)
    , m_headHeight(head ? headHeight : -1)
    , m_multi(multi)
{
}

CKvBaseEntryWnd::~CKvBaseEntryWnd() = default;

void CKvBaseEntryWnd::SetEntryIndex(EntryId id)
{
    m_entryId = id;
}

// The value goes to ScrollToY unscaled, as a vertical position; negative ones become 0.
void CKvBaseEntryWnd::ScrollToLine(INT line)
{
    if (CKvEntryView* body = GetBodyView())
        body->ScrollToY(std::max(line, 0), true);
}

void CKvBaseEntryWnd::ScrollBy(INT amount)
{
    if (CKvEntryView* body = GetBodyView())
        body->ScrollToY(body->GetScrollY() + amount, true);
}

INT CKvBaseEntryWnd::GetScrollPos() const
{
    const CKvEntryView* body = GetBodyView();
    return body ? body->GetScrollY() : 0;
}

INT CKvBaseEntryWnd::GetDirection() const
{
    // Id 0 answers -1; any other id is shifted right by 31 bits, so 5 gives 0.
    return m_entryId == 0 ? -1 : INT(m_entryId >> 31);
}

void CKvBaseEntryWnd::Repaint(INT parts, bool erase)
{
    for (CKvEntryView* view : {(parts & kHeadPart) && m_hasHead ? GetHeadView() : nullptr,
             (parts & kBodyPart) ? GetBodyView() : nullptr})
        if (view && ::IsWindow(view->GetSafeHwnd()))
            ::InvalidateRect(view->GetSafeHwnd(), nullptr, erase ? TRUE : FALSE);
}

void CKvBaseEntryWnd::DisplayEntry(EntryId, INT)
{
}

void CKvBaseEntryWnd::ShowText()
{
}

void CKvBaseEntryWnd::Copy(char*, INT, char*, INT, WCHAR*, INT, bool)
{
}

void CKvBaseEntryWnd::FireWithVariables(
    const WCHAR* event, std::initializer_list<std::pair<const WCHAR*, INT>> variables)
{
    // A quiet window leaves the script variables untouched as well. Otherwise they are set before
    // the event, so its handlers can read them, and freed after it.
    if (IsQuiet())
        return;
    CKvActionClutch::UseScope keep(*this);
    if (CKvAppSI* script = CKvAppSI::Get())
        for (const auto& [name, value] : variables)
            script->SetVariableInt(name, value);
    FireEvent(event, this, false);
    if (CKvAppSI* script = CKvAppSI::Get())
        for (const auto& [name, value] : variables)
            script->FreeVariable(name);
}

void CKvBaseEntryWnd::OnNewEntry(INT parts, EntryId id, bool)
{
    for (CKvEntryView* view : {(parts & kHeadPart) ? GetHeadView() : nullptr,
             (parts & kBodyPart) ? GetBodyView() : nullptr}) {
        if (!view)
            continue;
        if (CKvBaseEntry* record = view->GetEntryObject(0)) {
            // Set before the repaint because CKvEntryView's paint reads them: a nonzero mode makes
            // it measure the text again, and the new-entry state starts it at the top unless a
            // target line is pending.
            record->SetValue(0);
            record->SetMode(CKvBaseEntry::kModeNewText);
            record->SetState(CKvBaseEntry::kStateNewEntry);
        }
    }
    Repaint(parts, true);
    FireWithVariables(u"newEntry", {{u"nIndex", INT(id)}, {u"nLang", m_languageFlag ? 1 : 0}});
}

INT CKvBaseEntryWnd::SetClickMode(INT parts, INT mode)
{
    INT previous = -1;
    if (CKvEntryView* head = (parts & kHeadPart) ? GetHeadView() : nullptr)
        previous = head->SetClickMode(mode);
    // With both parts given, the body's previous mode replaces the head's in the answer; -1 means
    // neither view exists.
    if (CKvEntryView* body = (parts & kBodyPart) ? GetBodyView() : nullptr)
        previous = body->SetClickMode(mode);
    return previous;
}

INT CKvBaseEntryWnd::GetClickMode(INT part) const
{
    const CKvEntryView* view = (part & kHeadPart) ? GetHeadView() : GetBodyView();
    return view ? view->GetClickMode() : -1;
}

void CKvBaseEntryWnd::SetEntryWord(const WCHAR* word)
{
    const std::u16string_view text = word ? std::u16string_view(word) : std::u16string_view();
    m_entryWord.assign(text.substr(0, WholeUnits(text, kHeadwordCapacity - 1)));
}

void CKvBaseEntryWnd::CreateChildren(INT, INT, INT)
{
}

void CKvBaseEntryWnd::SetTextCapacity(INT capacity)
{
    // At least one unit stays for the terminator, so StoreText's size minus one cannot wrap
    // around. The current text is dropped.
    std::u16string fresh(std::size_t(std::max(capacity, 1)), u'\0');
    m_text.swap(fresh);
    m_textLength = 0;
    // The records see the new, empty text before the old buffer goes with `fresh`.
    ShowText();
}

void CKvBaseEntryWnd::GetText(WCHAR* buffer, INT size)
{
    if (!buffer || size < 1)
        return;
    const std::u16string_view text(m_text.data(), std::size_t(m_textLength));
    // The size counts the terminator: size 4 copies "hou" from "house", and size 1 gives an empty
    // string.
    const std::size_t length = WholeUnits(text, std::size_t(size - 1));
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
}

void CKvBaseEntryWnd::StoreText(std::u16string_view text, bool notify)
{
    const std::size_t length = WholeUnits(text, m_text.size() - 1);
    // The text may lie in the buffer itself (an append or a replacement built from it).
    std::u16string copy(text.substr(0, length));
    std::copy(copy.begin(), copy.end(), m_text.begin());
    m_text[length] = 0;
    m_textLength = INT(length);
    // The handle is taken first because the calls below can run event handlers that destroy the
    // window; "textSet" is then skipped. A window that had no handle yet still fires it.
    const HWND window = GetSafeHwnd();
    ShowText();
    OnNewEntry(kBothParts, m_entryId, false);
    if (notify && (!window || ::IsWindow(window)))
        FireWithVariables(u"textSet", {});
}

void CKvBaseEntryWnd::SetText(const WCHAR* text, bool notify)
{
    StoreText(text ? std::u16string_view(text) : std::u16string_view(), notify);
}

void CKvBaseEntryWnd::SetEngineText(const char* text, bool notify, INT encoding)
{
    // The conversion writes at most the capacity.
    std::vector<WCHAR> wide(m_text.size(), 0);
    NarrowToWide(text, wide.data(), INT(wide.size()), encoding);
    // The view ends at the first zero, so the unused rest of the vector is not stored.
    StoreText(std::u16string_view(wide.data()), notify);
}

void CKvBaseEntryWnd::AppendText(const WCHAR* first, const WCHAR* second)
{
    std::u16string text(m_text.data(), std::size_t(m_textLength));
    if (first)
        text += first;
    if (second)
        text += second;
    // The full text is stored again, so even a short append counts as a new entry for the views.
    StoreText(text, true);
}

void CKvBaseEntryWnd::Replace(INT start, INT end, const WCHAR* text, INT length)
{
    const std::u16string_view current(m_text.data(), std::size_t(m_textLength));
    start = std::clamp(start, 0, m_textLength);
    // The end is never before the start, so a reversed range becomes a plain insertion at the
    // start.
    end = std::clamp(end, start, m_textLength);
    std::u16string_view inserted = text ? std::u16string_view(text) : std::u16string_view();
    // A negative length takes the whole insertion. Replacing 2 to 4 of "abcdef" with "XYZ" at
    // length 1 gives "abXef".
    if (length >= 0 && std::size_t(length) < inserted.size())
        inserted = inserted.substr(0, std::size_t(length));
    std::u16string result(current.substr(0, std::size_t(start)));
    result += inserted;
    result += current.substr(std::size_t(end));
    StoreText(result, true);
}

void CKvBaseEntryWnd::ViewPainted(INT, INT)
{
}
