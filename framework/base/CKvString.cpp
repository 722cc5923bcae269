#include "framework/base/CKvString.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCollation.h"
#include "framework/base/TextHelpers.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

KvLocalizationHooks& LocalizationHooks()
{
    static KvLocalizationHooks hooks;
    return hooks;
}

std::unique_ptr<WCHAR[]> CopyKey(std::u16string_view key)
{
    auto copy = std::make_unique<WCHAR[]>(key.size() + 1);
    std::memcpy(copy.get(), key.data(), key.size() * sizeof(WCHAR));
    copy[key.size()] = 0;
    return copy;
}

// "#n;text": the language string n (when not empty), else the text after ';'. Other values are
// the text themselves.
std::u16string ResolveLocalizedValue(std::u16string_view value)
{
    const std::size_t semicolon = value.find(u';');
    if (value.empty() || value[0] != u'#' || semicolon == value.npos)
        return std::u16string(value);
    const std::u16string_view digits = value.substr(1, semicolon - 1);
    const std::u16string_view fallback = value.substr(semicolon + 1);
    INT number = digits.empty() ? -1 : 0;
    for (const WCHAR unit : digits) {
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
    LocalizationHooks() = hooks;
}

CKvString::CKvString(const WCHAR* text, INT stringNumber) : m_stringNumber(stringNumber)
{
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

void CKvString::FreeBuffers()
{
    m_text.reset();
    m_key.reset();
    m_capacity = 0;
    m_length = -1;
}

void CKvString::StoreText(const WCHAR* text, std::size_t length)
{
    m_length = -1;
    if (!m_text || length > static_cast<std::size_t>(m_capacity)) {
        m_text = std::make_unique<WCHAR[]>(length + 1);
        m_capacity = static_cast<INT>(length);
    }
    std::memcpy(m_text.get(), text, length * sizeof(WCHAR));
    m_text[length] = 0;
    if (m_capitals)
        WideToUpper(m_text.get());
}

void CKvString::SetText(const WCHAR* text)
{
    const std::size_t length = WideLength(text);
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
    StoreText(wide.data(), WideLength(wide.data()));
}

INT CKvString::GetLength() const
{
    if (!m_text)
        return 0;
    if (m_length < 0)
        m_length = static_cast<INT>(WideLength(m_text.get()));
    return m_length;
}

void CKvString::CopyToWide(WCHAR* buffer, INT count) const
{
    if (!buffer)
        return;
    const INT length = GetLength();
    const INT copied = count < 0 || count > length ? length : count;
    if (copied > 0)
        std::memcpy(buffer, m_text.get(), static_cast<std::size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
}

void CKvString::CopyToNarrow(char* buffer, INT count, INT encoding, INT size) const
{
    if (!buffer || size <= 0)
        return;
    const INT length = GetLength();
    const INT copied = count < 0 || count > length ? length : count;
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
            const std::u16string section = u"strings/" + std::u16string(m_key.get());
            found = hooks.getConfigString(section.c_str(), wideLanguage, value, kLocalizedSize);
        }
        if (!found)
            found = hooks.getConfigString(u"strings", m_key.get(), value, kLocalizedSize);
        value[kLocalizedSize - 1] = 0;
        if (found) {
            const std::u16string text = ResolveLocalizedValue(value);
            SetText(text.c_str());
        }
    }
    if (m_stringNumber > 0 && hooks.getLanguageString) {
        WCHAR text[kLocalizedSize] = {};
        hooks.getLanguageString(m_stringNumber, text, kLocalizedSize);
        text[kLocalizedSize - 1] = 0;
        if (text[0])
            SetText(text);
    }
}
