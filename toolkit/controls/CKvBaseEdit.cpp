/*
 * Brings outside text into an edit and closes its text paint. Paste and OnDrop each fetch the
 * text, pass it through AdaptIncomingText, where a derived edit can trim it, and hand it to the
 * editing operations that the derived edit implements. The clipboard buffers and the dropped
 * memory block are owned by local objects, so they are freed on every way out.
 */
#include "toolkit/controls/CKvBaseEdit.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/system/Clipboard.h"
#include "platform/mfc/Dc.h"
#include "platform/shell/GlobalMemory.h"

#include <cstring>
#include <optional>

namespace {

// The text of a global block, never read past the block, whether or not it holds a terminator.
class LockedBlock {
public:
    // The initializers build on each other in member order: a null block or a failed lock leaves
    // m_bytes null and the size 0, so Wide returns an empty string.
    explicit LockedBlock(HGLOBAL block)
        : m_block(block)
        , m_bytes(block ? static_cast<const char*>(GlobalLock(block)) : nullptr)
        , m_size(m_bytes ? GlobalSize(block) : 0)
    {
    }
    // The block is owned here and freed even when locking it failed.
    ~LockedBlock()
    {
        if (m_bytes)
            GlobalUnlock(m_block);
        if (m_block)
            GlobalFree(m_block);
    }
    // A copy would free the same block twice.
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    std::u16string Wide() const
    {
        // A block of 7 bytes gives 3 characters and the odd byte is dropped. The copy is then cut
        // at the first terminator; without one, find returns npos and substr keeps everything.
        std::u16string text(m_size / sizeof(char16_t), u'\0');
        if (!text.empty())
            std::memcpy(text.data(), m_bytes, text.size() * sizeof(char16_t));
        return text.substr(0, text.find(u'\0'));
    }

private:
    HGLOBAL m_block;
    const char* m_bytes;
    SIZE_T m_size;
};

// The drop's text as UTF-16: 8-bit text is converted through the ANSI code page on the way.
std::optional<std::u16string> DroppedText(COleDataObject* data)
{
    const HGLOBAL block = data ? data->GetGlobalData(CF_UNICODETEXT) : nullptr;
    // No block differs from an empty text: OnDrop refuses the first but accepts the second, which
    // can replace the edit's text with nothing.
    if (!block)
        return std::nullopt;
    return LockedBlock(block).Wide();
}

} // namespace

CKvBaseEdit::CKvBaseEdit(INT id, const WCHAR* text)
    : CKvWndSimple(id, text)
{
}

CKvBaseEdit::CKvBaseEdit(CKvWndSettings* settings)
    : CKvWndSimple(settings)
{
}

CKvBaseEdit::~CKvBaseEdit() = default;

bool CKvBaseEdit::SetAppendOnDrop(bool append)
{
    m_appendOnDrop = append;
    return append;
}

void CKvBaseEdit::InsertTextA(const char* text)
{
    // Null skips the conversion, so InsertText itself decides what it means.
    if (!text) {
        InsertText(nullptr);
        return;
    }
    const KvWideText wide(NarrowToWideAlloc(text, nullptr, kEncodingEngine));
    InsertText(wide.get());
}

void CKvBaseEdit::Paste()
{
    WCHAR* fromAnsi = nullptr;
    WCHAR* wide = nullptr;
    GetClipboardText(&fromAnsi, &wide);
    // Both buffers get an owner before the choice between them, so the unused one is freed too.
    // The wide text wins when both are present.
    const KvWideText ownedAnsi(fromAnsi);
    const KvWideText ownedWide(wide);
    const WCHAR* text = wide ? wide : fromAnsi;
    if (!text)
        return;
    // The adapted string is a temporary that lives until the end of this statement, long enough
    // for the call.
    ReplaceSelection(AdaptIncomingText(text).c_str());
}

void CKvBaseEdit::ReplaceSelection(const WCHAR* text)
{
    InsertText(text);
}

INT CKvBaseEdit::OnCreate(CREATESTRUCTW* create)
{
    m_dropTarget.Register(this);
    return CKvWndSimple::OnCreate(create);
}

BOOL CKvBaseEdit::OnDrop(COleDataObject* data, DROPEFFECT effect, POINT point)
{
    // The base call's result is not used; the answer depends only on whether the data held text.
    CKvWndSimple::OnDrop(data, effect, point);
    const std::optional<std::u16string> dropped = DroppedText(data);
    if (!dropped)
        return FALSE;
    const std::u16string text = AdaptIncomingText(*dropped);
    if (m_appendOnDrop)
        AppendText(text.c_str(), u" ");
    else
        SetText(text.c_str(), true);
    return TRUE;
}

std::u16string CKvBaseEdit::AdaptIncomingText(std::u16string_view text) const
{
    return std::u16string(text);
}

CKvFont* CKvBaseEdit::TextFont() const
{
    // Measuring and painting must agree: without a font of its own the edit uses the window font.
    if (CKvFont* font = GetFont(-1))
        return font;
    // The default is looked up on each call, so a changed window font is picked up without any
    // stored copy here.
    return GetUIDefault(u"window.font").AsFont();
}

void CKvBaseEdit::FinishTextPaint(CDC* dc, CKvFont* previousFont, int savedDC, bool caretShown)
{
    if (previousFont) {
        // Two references end here: the one SelectFont returns for the font the paint had used, and
        // the one the caller held on previousFont.
        if (CKvFont* replaced = CKvGUIUtils::SelectFont(dc, previousFont))
            replaced->Release();
        previousFont->Release();
    }
    dc->RestoreDC(savedDC);
    // The caret inverts the pixels beneath it, so it comes after the text is finished and the DC
    // has its saved state back.
    if (caretShown)
        DrawCaret(dc);
}
