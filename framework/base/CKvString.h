#pragma once
// The text value that components, renderers, skin settings and actions hold for anything shown:
// the text (UTF-16, readable directly after any assignment), how it is aligned when drawn,
// whether it is plain text or entry mark-up, and a reference to a localised string (a language
// string number or a configuration key) from which it is reloaded when the language changes.

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>

class CKvFont;

class CKvString {
public:
    // Alignment and format flags.
    static constexpr UINT kLeft = 0x01;
    static constexpr UINT kRight = 0x02;
    static constexpr UINT kBottom = 0x08;
    static constexpr UINT kVCenter = 0x10;
    static constexpr UINT kHCenter = 0x20;
    static constexpr UINT kTop = 0x40;
    static constexpr UINT kEllipsis = 0x80;
    static constexpr UINT kWordBreak = 0x100;
    static constexpr UINT kDefaultFlags = kLeft | kTop;
    static constexpr INT kEmptyCapacity = 32;
    static constexpr INT kRenderPlain = 0;
    static constexpr INT kRenderMarkup = 1;
    // Localised texts are cut to this many units (terminator included).
    static constexpr INT kLocalizedSize = 256;

    // A copy of text (the empty text for nullptr); capacity its length, 32 for nullptr.
    explicit CKvString(const WCHAR* text = nullptr, INT stringNumber = -1);
    ~CKvString();
    CKvString(CKvString&& other) noexcept;
    CKvString& operator=(CKvString&& other) noexcept;
    CKvString(const CKvString&) = delete;
    CKvString& operator=(const CKvString&) = delete;

    static CKvString CreateFromNarrow(const char* text, INT encoding, INT stringNumber);
    // Copies flags, string number, key (the number becomes -1 when the key is not empty) and
    // text; render mode and capitals are not copied.
    static CKvString CreateCopy(const CKvString& source);
    std::unique_ptr<CKvString> Clone() const;
    void FreeBuffers();

    void SetText(const WCHAR* text);
    void SetNarrow(const char* text, INT encoding);
    INT GetLength() const;
    // count -1: the whole text and its terminator; otherwise the first count units (at most the
    // text) and a terminator. The buffer must hold them.
    void CopyToWide(WCHAR* buffer, INT count) const;
    // The text of string (nothing when string is null) into buffer of size units, cut to fit and
    // terminated; nothing is written when buffer is null or size below 1.
    static void CopyToBuffer(const CKvString* string, WCHAR* buffer, INT size);
    // The first count units (-1: all) converted by the encoding into buffer of size bytes, cut
    // at a whole character and terminated after the bytes written.
    void CopyToNarrow(char* buffer, INT count, INT encoding, INT size) const;
    // A copy of key, the string number -1; nullptr or empty clears the key (the number stays).
    void SetStringKey(const WCHAR* key);
    // Replaces the text by its localised form; leaves it alone when nothing is found.
    void LoadLocalizedText();
    // The size of the text drawn with font; 0 by 0 without text. Either out-pointer may be null.
    void GetExtent(CKvFont* font, INT* width, INT* height) const;
    // Draws the text into rect with a transparent background; flags other than -1 are stored
    // first. A TAB splits the text: the part after it goes against the right edge, the part
    // before it into the rest. Returns what drawing (the right part) returns.
    INT Draw(HDC dc, RECT* rect, INT flags, CKvFont* font);
    // The drawing flags of the string's alignment and format flags.
    UINT DrawingFlags() const;

    const WCHAR* GetText() const { return m_text.get(); }
    const WCHAR* GetStringKey() const { return m_key.get(); }
    INT GetStringNumber() const { return m_stringNumber; }
    void SetStringNumber(INT number) { m_stringNumber = number; }
    UINT GetFlags() const { return m_flags; }
    void SetFlags(UINT flags) { m_flags = flags; }
    INT GetCapacity() const { return m_capacity; }
    INT GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(INT mode) { m_renderMode = mode; }
    bool GetCapitals() const { return m_capitals; }
    void SetCapitals(bool capitals) { m_capitals = capitals; }
    // A word that the string itself never touches; its users give it a meaning.
    UINT GetUserWord() const { return m_userWord; }
    void SetUserWord(UINT word) { m_userWord = word; }

private:
    void StoreText(const WCHAR* text, std::size_t length);
    INT DrawPlain(HDC dc, RECT* rect, UINT flags, CKvFont* font);
    INT DrawMarkup(HDC dc, RECT* rect, UINT flags, CKvFont* font);

    UINT m_flags = kDefaultFlags;
    UINT m_userWord = 0;
    INT m_stringNumber = -1;
    INT m_capacity = 0;
    mutable INT m_length = -1;
    INT m_renderMode = kRenderPlain;
    std::unique_ptr<WCHAR[]> m_key;
    bool m_capitals = false;
    std::unique_ptr<WCHAR[]> m_text;
};

// Where localised texts and configuration macros (CKvAppSI::ResolveConfMacro) come from: the
// configuration store and the user interface's language strings. Both write at most size units,
// terminator included, and give false (or an empty text) when they have nothing. Unset hooks find
// nothing.
struct KvLocalizationHooks {
    bool (*getConfigString)(const WCHAR* section, const WCHAR* name, WCHAR* buffer, INT size)
        = nullptr;
    void (*getLanguageString)(INT number, WCHAR* buffer, INT size) = nullptr;
};
const KvLocalizationHooks& GetLocalizationHooks();
void SetLocalizationHooks(const KvLocalizationHooks& hooks);

// How strings are drawn and measured: the GUI utilities install their text drawing, text
// measuring and entry mark-up line drawing here. Unset hooks draw nothing and measure 0 by 0.
struct KvStringPainter {
    // Draws length units of text (-1: to the terminator) into rect; the y below the last line.
    INT(*drawText)
    (HDC dc, const WCHAR* text, INT length, RECT* rect, UINT flags, CKvFont* font) = nullptr;
    // The size of length units of text (-1: to the terminator) in font.
    SIZE (*measureText)(const WCHAR* text, INT length, CKvFont* font) = nullptr;
    // Draws one line of entry mark-up into rect; the line's height.
    INT(*drawFormattedText)
    (HDC dc, const WCHAR* markup, RECT* rect, UINT flags, CKvFont* font) = nullptr;
    // The width and height of one line of entry mark-up.
    SIZE (*measureFormattedText)(const WCHAR* markup, CKvFont* font) = nullptr;
};
const KvStringPainter& GetStringPainter();
void SetStringPainter(const KvStringPainter& painter);

// A copy of text in the global string pool, never freed on its own; nullptr for nullptr.
const WCHAR* PoolStringDup(const WCHAR* text);
// The capacity, in units, of the pool chunk that holds the text that PoolStringDup returned.
std::size_t PoolChunkCapacityOf(const WCHAR* pooled);
