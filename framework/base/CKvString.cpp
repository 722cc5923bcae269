/*
 * Stores text in a buffer it owns, reloads it in the user's language and draws it. Both setters
 * end in StoreText, which manages the buffer, the capacity and the cached length.
 * LoadLocalizedText asks the installed localisation hooks for a replacement and stores it through
 * SetText. Draw and GetExtent go through the installed painter, choosing its plain or mark-up
 * functions by the render mode. The hooks and the painter are shared by all strings, so they must
 * be installed before localising, measuring or drawing has any effect.
 */
#include "framework/base/CKvString.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCollation.h"
#include "framework/base/TextEncoding.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A local static is built on first use, so hooks can be installed even during the start-up of
// other static objects.
KvLocalizationHooks& LocalizationHooks()
{
    static KvLocalizationHooks hooks;
    return hooks;
}

KvStringPainter& Painter()
{
    static KvStringPainter painter;
    return painter;
}

// Restores the DC's background mode when drawing ends.
class TransparentBackground {
public:
    explicit TransparentBackground(HDC dc)
        : m_dc(dc)
        , m_previous(SetBkMode(dc, TRANSPARENT))
    {
    }
    ~TransparentBackground()
    {
        // SetBkMode returns 0 on failure, and then there is no earlier mode to restore.
        if (m_previous)
            SetBkMode(m_dc, m_previous);
    }
    TransparentBackground(const TransparentBackground&) = delete;
    TransparentBackground& operator=(const TransparentBackground&) = delete;

private:
    HDC m_dc;
    int m_previous;
};

std::unique_ptr<WCHAR[]> CopyKey(std::u16string_view key)
{
    // A view need not be terminated, so room for the terminator is added and it is written by
    // hand.
    auto copy = std::make_unique<WCHAR[]>(key.size() + 1);
    std::memcpy(copy.get(), key.data(), key.size() * sizeof(WCHAR));
    copy[key.size()] = 0;
    return copy;
}

// "#n;text": the language string n (when not empty), else the text after ';'. Other values are
// the text themselves.
std::u16string ResolveLocalizedValue(std::u16string_view value)
{
    // For "#12;Open" the semicolon is at 3, the digits are "12" and the fallback is "Open".
    // "#Open" has no semicolon and is returned whole.
    const std::size_t semicolon = value.find(u';');
    if (value.empty() || value[0] != u'#' || semicolon == value.npos)
        return std::u16string(value);
    const std::u16string_view digits = value.substr(1, semicolon - 1);
    const std::u16string_view fallback = value.substr(semicolon + 1);
    INT number = digits.empty() ? -1 : 0;
    for (const WCHAR unit : digits) {
        // The limit is tested before multiplying, so number * 10 + 9 still fits an INT. A
        // non-digit or too large a number gives -1, which selects the fallback.
        if (unit < u'0' || unit > u'9' || number > (INT_MAX - 9) / 10) {
            number = -1;
            break;
        }
        number = number * 10 + (unit - u'0');
    }
    const KvLocalizationHooks& hooks = LocalizationHooks();
    if (number >= 1 && hooks.getLanguageString) {
        WCHAR text[CKvString::kLocalizedSize] = {};
        hooks.getLanguageString(number, text, CKvString::kLocalizedSize);
        text[CKvString::kLocalizedSize - 1] = 0;
        if (text[0])
            return text;
    }
    return std::u16string(fallback);
}

} // namespace

const KvLocalizationHooks& GetLocalizationHooks()
{
    return LocalizationHooks();
}

void SetLocalizationHooks(const KvLocalizationHooks& hooks)
{
    // Replaces both hooks at once; to change one, start from a copy of the current set.
    LocalizationHooks() = hooks;
}

const KvStringPainter& GetStringPainter()
{
    return Painter();
}

void SetStringPainter(const KvStringPainter& painter)
{
    Painter() = painter;
}

CKvString::CKvString(const WCHAR* text, INT stringNumber)
    : m_stringNumber(stringNumber)
{
    // Even nullptr allocates a buffer, so GetText gives a readable empty text after construction.
    SetText(text);
}

CKvString::~CKvString()
{
    FreeBuffers();
}

CKvString::CKvString(CKvString&& other) noexcept
{
    *this = std::move(other);
}

CKvString& CKvString::operator=(CKvString&& other) noexcept
{
    m_flags = other.m_flags;
    m_userWord = other.m_userWord;
    m_stringNumber = other.m_stringNumber;
    m_capacity = other.m_capacity;
    m_length = other.m_length;
    m_renderMode = other.m_renderMode;
    m_key = std::move(other.m_key);
    m_capitals = other.m_capitals;
    m_text = std::move(other.m_text);
    // The moved-from string has lost its buffer, so its capacity and cached length must go too.
    // Its GetText gives nullptr until a text is set again.
    other.m_capacity = 0;
    other.m_length = -1;
    return *this;
}

CKvString CKvString::CreateFromNarrow(const char* text, INT encoding, INT stringNumber)
{
    CKvString result(nullptr, stringNumber);
    result.SetNarrow(text, encoding);
    return result;
}

CKvString CKvString::CreateCopy(const CKvString& source)
{
    CKvString copy(source.GetText(), source.m_stringNumber);
    copy.m_flags = source.m_flags;
    copy.m_userWord = source.m_userWord;
    // A key needs the number -1, because LoadLocalizedText looks at the key only then.
    if (source.m_key && source.m_key[0]) {
        copy.m_key = CopyKey(source.m_key.get());
        copy.m_stringNumber = -1;
    }
    return copy;
}

std::unique_ptr<CKvString> CKvString::Clone() const
{
    return std::make_unique<CKvString>(CreateCopy(*this));
}

// Afterwards GetText gives nullptr, not the empty text, and GetLength gives 0. The string can be
// filled again.
void CKvString::FreeBuffers()
{
    m_text.reset();
    m_key.reset();
    m_capacity = 0;
    m_length = -1;
}

// Takes length units, which need not be terminated. The capacity leaves out the terminator, and
// the buffer is not shrunk: storing "Hi" over "Hello" keeps capacity 5, while "Goodbye" allocates
// 8 units and sets capacity 7.
void CKvString::StoreText(const WCHAR* text, std::size_t length)
{
    // Drops the cached length, so the next GetLength counts the new text.
    m_length = -1;
    // text may lie in the string's own buffer: copy before the old buffer goes, move in place.
    if (!m_text || length > static_cast<std::size_t>(m_capacity)) {
        auto fresh = std::make_unique<WCHAR[]>(length + 1);
        std::memcpy(fresh.get(), text, length * sizeof(WCHAR));
        m_text = std::move(fresh);
        m_capacity = static_cast<INT>(length);
    } else {
        std::memmove(m_text.get(), text, length * sizeof(WCHAR));
    }
    m_text[length] = 0;
    // Capitals are made while storing, so SetCapitals affects later assignments and not the text
    // already held.
    if (m_capitals)
        WideToUpper(m_text.get());
}

void CKvString::SetText(const WCHAR* text)
{
    const std::size_t length = WideLength(text);
    // Lengths and capacities are INTs, so a text too long for them is stored as the empty text,
    // like nullptr.
    if (!text || length >= INT_MAX) {
        if (!m_text) {
            m_text = std::make_unique<WCHAR[]>(kEmptyCapacity + 1);
            m_capacity = kEmptyCapacity;
        }
        return StoreText(u"", 0);
    }
    StoreText(text, length);
}

void CKvString::SetNarrow(const char* text, INT encoding)
{
    const std::size_t bytes = text ? std::strlen(text) : 0;
    if (bytes == 0 || bytes >= INT_MAX)
        return SetText(nullptr);
    // A byte never gives more than one UTF-16 unit in any of the encodings, except a four-byte
    // UTF-8 sequence, which gives two.
    std::vector<WCHAR> wide(bytes + 1);
    NarrowToWide(text, wide.data(), static_cast<INT>(wide.size()), encoding);
    // The length is counted after conversion, since it can be below the byte count: a two-byte
    // UTF-8 letter gives one unit.
    StoreText(wide.data(), WideLength(wide.data()));
}

INT CKvString::GetLength() const
{
    if (!m_text)
        return 0;
    // Counted once and kept until the text changes.
    if (m_length < 0)
        m_length = static_cast<INT>(WideLength(m_text.get()));
    return m_length;
}

void CKvString::CopyToWide(WCHAR* buffer, INT count) const
{
    if (!buffer)
        return;
    const INT length = GetLength();
    // A negative or too large count means the whole text. Without a buffer the length is 0, so
    // only the terminator is written.
    const INT copied = count < 0 || count > length ? length : count;
    if (copied > 0)
        std::memcpy(buffer, m_text.get(), static_cast<std::size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
}

void CKvString::CopyToBuffer(const CKvString* string, WCHAR* buffer, INT size)
{
    if (!buffer || size < 1)
        return;
    if (!string) {
        buffer[0] = 0;
        return;
    }
    // One unit is kept for the terminator: with size 4, "Hello" becomes "Hel".
    string->CopyToWide(buffer, std::min(string->GetLength(), size - 1));
}

void CKvString::CopyToNarrow(char* buffer, INT count, INT encoding, INT size) const
{
    if (!buffer || size <= 0)
        return;
    const INT length = GetLength();
    const INT copied = count < 0 || count > length ? length : count;
    // WideToNarrow gets terminated text, so the wanted units are first copied into a string of
    // their own.
    const std::u16string part(m_text ? m_text.get() : u"", static_cast<std::size_t>(copied));
    WideToNarrow(part.c_str(), buffer, size, encoding);
}

void CKvString::SetStringKey(const WCHAR* key)
{
    if (!key || !*key) {
        m_key.reset();
        return;
    }
    m_key = CopyKey(key);
    m_stringNumber = -1;
}

// The number selects the source: -1 uses the key, a positive number uses the language string, and
// 0 uses neither. Setting a number after a key therefore switches the key off without deleting it.
void CKvString::LoadLocalizedText()
{
    const KvLocalizationHooks& hooks = LocalizationHooks();
    if (m_stringNumber == -1 && m_key && m_key[0] && hooks.getConfigString) {
        WCHAR value[kLocalizedSize] = {};
        bool found = false;
        const EngineHooks& engine = GetEngineHooks();
        const std::string language = engine.getActLang ? engine.getActLang() : std::string();
        if (!language.empty()) {
            WCHAR wideLanguage[kLocalizedSize];
            NarrowToWide(language.c_str(), wideLanguage, kLocalizedSize, kEncodingEngine);
            // With key "Open" and language "de" this asks section "strings/Open" for "de". If that
            // fails, section "strings" is asked for "Open".
            const std::u16string section = u"strings/" + std::u16string(m_key.get());
            found = hooks.getConfigString(section.c_str(), wideLanguage, value, kLocalizedSize);
        }
        if (!found)
            found = hooks.getConfigString(u"strings", m_key.get(), value, kLocalizedSize);
        value[kLocalizedSize - 1] = 0;
        if (found) {
            // The configured value may itself point to a language string by number.
            const std::u16string text = ResolveLocalizedValue(value);
            SetText(text.c_str());
        }
    }
    if (m_stringNumber > 0 && hooks.getLanguageString) {
        WCHAR text[kLocalizedSize] = {};
        hooks.getLanguageString(m_stringNumber, text, kLocalizedSize);
        text[kLocalizedSize - 1] = 0;
        // An empty answer counts as not found, so the present text stays.
        if (text[0])
            SetText(text);
    }
}

void CKvString::GetExtent(CKvFont* font, INT* width, INT* height) const
{
    SIZE size {0, 0};
    const KvStringPainter& painter = Painter();
    if (GetLength() > 0) {
        // The modes do not stand in for each other: mark-up without its own measuring hook gives 0
        // by 0, even when plain measuring is installed.
        if (m_renderMode == kRenderMarkup && painter.measureFormattedText)
            size = painter.measureFormattedText(m_text.get(), font);
        else if (m_renderMode != kRenderMarkup && painter.measureText)
            size = painter.measureText(m_text.get(), -1, font);
    }
    if (width)
        *width = size.cx;
    if (height)
        *height = size.cy;
}

// kLeft and kTop add nothing, because DT_LEFT and DT_TOP are 0. kRight with kVCenter gives
// DT_SINGLELINE, DT_RIGHT and DT_VCENTER.
UINT CKvString::DrawingFlags() const
{
    UINT flags = DT_SINGLELINE;
    if (m_flags & kRight)
        flags |= DT_RIGHT;
    if (m_flags & kBottom)
        flags |= DT_BOTTOM;
    if (m_flags & kVCenter)
        flags |= DT_VCENTER;
    if (m_flags & kHCenter)
        flags |= DT_CENTER;
    if (m_flags & kEllipsis)
        flags |= DT_PATH_ELLIPSIS;
    // Word break needs several lines, so it takes back the single-line flag set at the start.
    if (m_flags & kWordBreak)
        flags = (flags & ~DT_SINGLELINE) | DT_WORDBREAK;
    return flags;
}

INT CKvString::Draw(HDC dc, RECT* rect, INT flags, CKvFont* font)
{
    // The guard must be a named object, so that the mode lasts until drawing has returned.
    const TransparentBackground background(dc);
    // The flags stay stored and apply to later calls that pass -1.
    if (flags != -1)
        m_flags = static_cast<UINT>(flags);
    const UINT drawing = DrawingFlags();
    return m_renderMode == kRenderMarkup ? DrawMarkup(dc, rect, drawing, font)
                                         : DrawPlain(dc, rect, drawing, font);
}

INT CKvString::DrawPlain(HDC dc, RECT* rect, UINT flags, CKvFont* font)
{
    const KvStringPainter& painter = Painter();
    if (!painter.drawText || !rect || !m_text)
        return 0;
    const std::u16string_view text(m_text.get());
    // Only the first TAB splits; further ones stay in the right part.
    const std::size_t tab = text.find(u'\t');
    if (tab == text.npos)
        return painter.drawText(dc, m_text.get(), -1, rect, flags, font);
    const std::u16string left(text.substr(0, tab));
    const std::u16string right(text.substr(tab + 1));
    const SIZE rightSize
        = painter.measureText ? painter.measureText(right.c_str(), -1, font) : SIZE {0, 0};
    // Each part gets its own copy, so a painter that changes its rectangle affects neither the
    // other part nor the caller. Without a TAB the caller's rectangle is passed directly.
    RECT rightRect = *rect;
    const INT result = painter.drawText(dc, right.c_str(), -1, &rightRect, flags | DT_RIGHT, font);
    RECT leftRect = *rect;
    // With a rectangle from 0 to 200 and a right part 60 wide, the left part gets 0 to 140.
    // Without a measuring hook the width is 0 and the left part keeps the full rectangle.
    leftRect.right -= rightSize.cx;
    painter.drawText(dc, left.c_str(), -1, &leftRect, flags, font);
    return result;
}

// Splits like DrawPlain but with the mark-up functions, which take no length. Each side of the TAB
// is passed as a separate line of mark-up.
INT CKvString::DrawMarkup(HDC dc, RECT* rect, UINT flags, CKvFont* font)
{
    const KvStringPainter& painter = Painter();
    if (!painter.drawFormattedText || !rect || !m_text)
        return 0;
    const std::u16string_view text(m_text.get());
    const std::size_t tab = text.find(u'\t');
    if (tab == text.npos)
        return painter.drawFormattedText(dc, m_text.get(), rect, flags, font);
    const std::u16string left(text.substr(0, tab));
    const std::u16string right(text.substr(tab + 1));
    const SIZE rightSize = painter.measureFormattedText
        ? painter.measureFormattedText(right.c_str(), font)
        : SIZE {0, 0};
    RECT rightRect = *rect;
    const INT result
        = painter.drawFormattedText(dc, right.c_str(), &rightRect, flags | DT_RIGHT, font);
    RECT leftRect = *rect;
    // Must use the mark-up measurement, as the plain one would count the mark-up itself as text.
    leftRect.right -= rightSize.cx;
    painter.drawFormattedText(dc, left.c_str(), &leftRect, flags, font);
    return result;
}
