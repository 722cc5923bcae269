/*
 * Keeps named text settings in memory and lets both C++ callers and scripts read and change them.
 * Typed writes end in SetValueA, which joins section and name into one key, decodes entities and
 * stores an owned narrow copy. Typed reads go through Lookup and convert the text at each call. A
 * value map answers lookups while a parallel key list remembers the order of first storage.
 * Enumeration keeps its cursor inside the object, so StartEnumeration has to come before
 * NextElement or NextInSection. GetConfigFile creates the shared object on demand and retries
 * script registration until it succeeds.
 */
#include "framework/base/CKvConfigFile.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"
#include "framework/base/TextValues.h"
#include "platform/base/WideString.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::unique_ptr<CKvConfigFile> g_configFile;
// Kept apart from the pointer because the store can exist before a script interface does;
// DestroyConfigFile resets both together.
bool g_actionsRegistered = false;

// Callers pass data() where a terminated string is expected, so this view must keep covering a
// whole literal, not a slice of one.
constexpr std::u16string_view kApplication = u"application";
constexpr INT kNumberUnits = 32; // a stored number read as text: sign and digits fit
constexpr INT kWordUnits = 8;

// Joins the parts with "/", which cannot be undone: "a/b" with "c" and "a" with "b/c" both give
// "a/b/c" and share one value. A null part gives nullopt, but an empty name passes and yields
// "section/".
std::optional<std::u16string> MakeKey(const WCHAR* section, const WCHAR* name)
{
    if (!section || !name)
        return std::nullopt;
    std::u16string key(section);
    key += u'/';
    key += name;
    if (key.size() > CKvConfigFile::kMaxKeyLength)
        return std::nullopt;
    return key;
}

// Decodes "&quot;" and "&amp;" in one pass, left to right; every other "&" stays.
std::string DecodeEntities(std::string_view value)
{
    std::string decoded;
    decoded.reserve(value.size());
    // Output is never scanned again, so "&amp;quot;" becomes the text "&quot;" and not a quote.
    // For an "&" at the very end, substr starts at size(), which is allowed and yields an empty
    // view that matches neither entity.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '&' && value.substr(i + 1, 5) == "quot;") {
            decoded += '"';
            i += 5;
        } else if (value[i] == '&' && value.substr(i + 1, 4) == "amp;") {
            decoded += '&';
            i += 4;
        } else {
            decoded += value[i];
        }
    }
    return decoded;
}

// The leading decimal number of a stored text; 0 without one.
INT StoredNumber(const char* text)
{
    // Lets callers pass the result of Lookup straight in: an absent key arrives as null and counts
    // as 0.
    if (!text)
        return 0;
    WCHAR digits[kNumberUnits];
    NarrowToWide(text, digits, kNumberUnits, kEncodingEngine);
    return WideToInt(digits);
}

// One hexadecimal field of a colour: at least one digit, at most a byte's value.
bool ReadHexByte(std::string_view& text, DWORD& value)
{
    value = 0;
    std::size_t digits = 0;
    while (digits < text.size()) {
        const char c = text[digits];
        DWORD digit = 0;
        if (c >= '0' && c <= '9')
            digit = DWORD(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = DWORD(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = DWORD(c - 'A' + 10);
        else
            break;
        value = value * 16 + digit;
        // Testing after each digit keeps value from overflowing on long input. "1ff" runs 1, 31,
        // 511 and fails at the third digit, while leading zeros are harmless: "0080" gives 128.
        if (value > 0xFF)
            return false;
        ++digits;
    }
    // Only the digits are consumed, so the caller finds the separator, or whatever else stopped
    // the loop, at the front of text.
    text.remove_prefix(digits);
    return digits > 0;
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    // The carriage return is stripped at the end only, because ApplySettingsText splits at the
    // line feed and a CRLF line keeps its "\r" there.
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r'))
        text.remove_suffix(1);
    return text;
}

// Script operations. Each evaluates its parameters through the installed script interface.

struct ConfKey {
    KvWideText section;
    KvWideText name;
    bool IsComplete() const { return section && name; }
};

ConfKey EvaluateKey(CKvMapStringToPtr* params, void* context)
{
    // Braced initialisation evaluates left to right, so the section parameter is always evaluated
    // before the name.
    return {EvaluateActionParam(params, u"section", context),
        EvaluateActionParam(params, u"name", context)};
}

WCHAR* DecimalText(INT value)
{
    const std::string digits = std::to_string(value);
    return KvDuplicateWide(std::u16string(digits.begin(), digits.end()));
}

WCHAR* FlagText(bool value)
{
    return DuplicateWide(value ? u"1" : u"0");
}

WCHAR* ConfSetConfigStr(CKvMapStringToPtr* params, void* context)
{
    const ConfKey key = EvaluateKey(params, context);
    CKvConfigFile* store = GetConfigFile();
    if (!key.IsComplete() || !store)
        return nullptr;
    // A value that evaluates to null is stored as empty text. The key then exists, and
    // ConfGetConfigStr returns that text instead of its default.
    const KvWideText value = EvaluateActionParam(params, u"value", context);
    store->SetString(key.section.get(), key.name.get(), value ? value.get() : u"");
    return nullptr;
}

WCHAR* ConfGetConfigStr(CKvMapStringToPtr* params, void* context)
{
    const ConfKey key = EvaluateKey(params, context);
    CKvConfigFile* store = GetConfigFile();
    if (!key.IsComplete() || !store)
        return nullptr;
    if (const char* stored = store->Lookup(key.section.get(), key.name.get())) {
        WCHAR* result = nullptr;
        return NarrowToWideAlloc(stored, &result, kEncodingEngine);
    }
    // The default is evaluated only once the key is known to be absent; release() hands the text
    // to the caller, who has to free it.
    return EvaluateActionParam(params, u"defValue", context).release();
}

WCHAR* ConfSetConfigInt(CKvMapStringToPtr* params, void* context)
{
    const ConfKey key = EvaluateKey(params, context);
    CKvConfigFile* store = GetConfigFile();
    if (key.IsComplete() && store)
        store->SetInt(
            key.section.get(), key.name.get(), GetActionParamInt(-1, params, u"value", context));
    return nullptr;
}

WCHAR* ConfGetConfigInt(CKvMapStringToPtr* params, void* context)
{
    const ConfKey key = EvaluateKey(params, context);
    // Evaluated before the lookup, so any effect of evaluating the default happens even when a
    // stored value is returned.
    const INT defaultValue = GetActionParamInt(-1, params, u"defValue", context);
    CKvConfigFile* store = GetConfigFile();
    const char* stored
        = key.IsComplete() && store ? store->Lookup(key.section.get(), key.name.get()) : nullptr;
    return DecimalText(stored ? StoredNumber(stored) : defaultValue);
}

WCHAR* ConfSetConfigBool(CKvMapStringToPtr* params, void* context)
{
    const ConfKey key = EvaluateKey(params, context);
    CKvConfigFile* store = GetConfigFile();
    if (key.IsComplete() && store) {
        const bool value = GetActionParamBool(false, params, u"value", context);
        // "1" and "0" suit both readers: GetBool accepts "1" as true, and StoredNumber reads the
        // same texts as numbers.
        store->SetValueA(key.section.get(), key.name.get(), value ? "1" : "0");
    }
    return nullptr;
}

WCHAR* ConfGetConfigBool(CKvMapStringToPtr* params, void* context)
{
    const ConfKey key = EvaluateKey(params, context);
    const bool defaultValue = GetActionParamBool(false, params, u"defValue", context);
    CKvConfigFile* store = GetConfigFile();
    if (!key.IsComplete() || !store)
        return FlagText(defaultValue);
    return FlagText(store->GetBool(key.section.get(), key.name.get(), defaultValue));
}

// Shared by the three bit-mask operations: the stored number (0 when absent) and the mask.
struct BitOperands {
    ConfKey key;
    INT stored = 0;
    INT mask = -1;
    CKvConfigFile* store = nullptr;
};

std::optional<BitOperands> EvaluateBitOperands(CKvMapStringToPtr* params, void* context)
{
    BitOperands operands {EvaluateKey(params, context)};
    operands.store = GetConfigFile();
    if (!operands.key.IsComplete() || !operands.store)
        return std::nullopt;
    operands.mask = GetActionParamInt(-1, params, u"value", context);
    // An absent key supplies 0 here, so the add operation on it stores the mask itself and the
    // remove operation stores "0"; both create the key.
    operands.stored
        = StoredNumber(operands.store->Lookup(operands.key.section.get(), operands.key.name.get()));
    return operands;
}

WCHAR* ConfAddConfigInt(CKvMapStringToPtr* params, void* context)
{
    // Sets the mask's bits and keeps the others: stored 4 with mask 1 becomes 5, and repeating the
    // call changes nothing.
    if (const auto operands = EvaluateBitOperands(params, context)) {
        operands->store->SetInt(operands->key.section.get(), operands->key.name.get(),
            operands->stored | operands->mask);
    }
    return nullptr;
}

WCHAR* ConfRemoveConfigInt(CKvMapStringToPtr* params, void* context)
{
    // Clears only the mask's bits: stored 7 with mask 2 becomes 5.
    if (const auto operands = EvaluateBitOperands(params, context)) {
        operands->store->SetInt(operands->key.section.get(), operands->key.name.get(),
            operands->stored & ~operands->mask);
    }
    return nullptr;
}

WCHAR* ConfIsInConfigInt(CKvMapStringToPtr* params, void* context)
{
    const auto operands = EvaluateBitOperands(params, context);
    if (!operands)
        return nullptr;
    // Every bit of the mask has to be set, not just one. With 6 stored, mask 2 gives "1" and mask
    // 3 gives "0", since 6 & 3 is 2. A mask of 0 gives "1" for any stored number.
    return FlagText((operands->stored & operands->mask) == operands->mask);
}

struct NamedHandler {
    const WCHAR* name;
    ConfHandler handler;
};

// These names are what gets registered with the script interface, so renaming one breaks the
// scripts that call it.
constexpr NamedHandler kConfActions[] = {
    {u"ConfSetConfigStr", ConfSetConfigStr},
    {u"ConfGetConfigStr", ConfGetConfigStr},
    {u"ConfSetConfigInt", ConfSetConfigInt},
    {u"ConfGetConfigInt", ConfGetConfigInt},
    {u"ConfSetConfigBool", ConfSetConfigBool},
    {u"ConfGetConfigBool", ConfGetConfigBool},
    {u"ConfAddConfigInt", ConfAddConfigInt},
    {u"ConfRemoveConfigInt", ConfRemoveConfigInt},
    {u"ConfIsInConfigInt", ConfIsInConfigInt},
};

} // namespace

// The script handlers and StoredNumber pass kEncodingEngine directly instead of asking the store,
// so a different m_encoding here would make them misread its texts.
CKvConfigFile::CKvConfigFile()
    : m_values(kValueBuckets)
    , m_keys(true)
    , m_encoding(kEncodingEngine)
{
}

CKvConfigFile::~CKvConfigFile()
{
    // The map holds values as void pointers that SetValueA released to it, so each one is freed
    // here by hand. The key copies belong to m_keys.
    m_values.Reset();
    while (m_values.HasMoreElements()) {
        const WCHAR* key = nullptr;
        void* value = nullptr;
        m_values.NextElement(&key, &value);
        KvFree(value);
    }
}

bool CKvConfigFile::HasMoreElements()
{
    return m_source && m_source->HasMoreElements();
}

void CKvConfigFile::NextElement(const WCHAR** key, void** value)
{
    *key = nullptr;
    *value = nullptr;
    if (!m_source)
        return;
    if (!m_keysOnly) {
        m_source->NextElement(key, value);
        return;
    }
    // The key list yields an index and an element, where the element is the key text; the value
    // then comes from the map.
    INT index = 0;
    void* element = nullptr;
    m_source->NextElement(&index, &element);
    *key = static_cast<const WCHAR*>(element);
    m_values.Lookup(*key, value);
}

const char* CKvConfigFile::Lookup(const WCHAR* section, const WCHAR* name) const
{
    const auto key = MakeKey(section, name);
    void* value = nullptr;
    if (!key || !m_values.Lookup(key->c_str(), &value))
        return nullptr;
    return static_cast<const char*>(value);
}

bool CKvConfigFile::HasChildKeys(const WCHAR* key) const
{
    const INT index = m_keys.IndexOfText(key);
    if (index < 0)
        return false;
    // Only the immediate successor in storage order is examined. After storing "a/b" and then
    // "a/b/c", the answer for "a/b" is true; with another key stored between them it is false.
    const auto* next = static_cast<const WCHAR*>(m_keys.GetAt(index + 1, true));
    if (!next)
        return false;
    // The added "/" keeps a sibling such as "a/bc" from counting as a child of "a/b".
    const std::u16string prefix = std::u16string(key) + u'/';
    return std::u16string_view(next).starts_with(prefix);
}

INT CKvConfigFile::GetString(const WCHAR* section, const WCHAR* name, WCHAR* buffer, INT size) const
{
    const char* value = Lookup(section, name);
    if (!value)
        return -1;
    // Counts narrow units plus the terminator, so "abc" needs 4. Passing a null buffer asks for
    // the size alone.
    const auto needed = static_cast<INT>(std::strlen(value) + 1);
    if (needed > size || !buffer)
        return needed;
    NarrowToWide(value, buffer, size, m_encoding);
    return needed;
}

INT CKvConfigFile::GetRegKey(char* buffer) const
{
    const char* value = Lookup(kApplication.data(), u"reg_key");
    if (!value) {
        buffer[0] = 0;
        return -1;
    }
    const auto needed = static_cast<INT>(std::strlen(value) + 1);
    // A value of up to 259 characters fits. For a longer one the buffer keeps its old content, so
    // callers must compare the result with kRegKeySize before reading it.
    if (needed <= kRegKeySize)
        std::memcpy(buffer, value, static_cast<std::size_t>(needed));
    return needed;
}

WCHAR* CKvConfigFile::DupString(const WCHAR* section, const WCHAR* name) const
{
    const char* value = Lookup(section, name);
    WCHAR* copy = nullptr;
    return value ? NarrowToWideAlloc(value, &copy, m_encoding) : nullptr;
}

char* CKvConfigFile::DupRegKey() const
{
    const char* value = Lookup(kApplication.data(), u"reg_key");
    return value ? KvDuplicateNarrow(value) : nullptr;
}

bool CKvConfigFile::SetValueA(const WCHAR* section, const WCHAR* name, const char* value)
{
    // An empty section (a script's unset variable reads as an empty text) names no section.
    if (section && !*section)
        return false;
    const auto key = MakeKey(section, name);
    if (!key)
        return false;
    // The decoded copy is made before the old value is freed. A failed allocation here leaves the
    // previous value in place, and value may even point at the stored text being replaced.
    KvNarrowText decoded(KvDuplicateNarrow(DecodeEntities(value ? value : "")));
    if (!decoded)
        return false;
    void* old = nullptr;
    if (m_values.Lookup(key->c_str(), &old)) {
        KvFree(old);
    } else {
        // Only a new key enters the list, so replacing a value keeps the key's original place in
        // the enumeration order.
        KvWideText keyCopy(KvDuplicateWide(*key));
        if (!keyCopy || m_keys.Add(keyCopy.get()) < 0)
            return false;
        keyCopy.release(); // the key list owns it now
    }
    if (m_values.SetAt(key->c_str(), decoded.get()) == CKvMapStringToPtr::kOutOfMemory) {
        // The entry may still hold the old pointer freed above; removing it keeps lookups and the
        // destructor from touching that memory again.
        m_values.RemoveKey(key->c_str());
        return false;
    }
    decoded.release(); // the map owns it now
    return true;
}

bool CKvConfigFile::SetString(const WCHAR* section, const WCHAR* name, const WCHAR* value)
{
    char* converted = nullptr;
    // A null value is stored as empty text. Entities are decoded afterwards in SetValueA, on the
    // narrow form.
    const KvNarrowText narrow(WideToNarrowAlloc(value ? value : u"", &converted, m_encoding));
    return narrow && SetValueA(section, name, narrow.get());
}

bool CKvConfigFile::SetInt(const WCHAR* section, const WCHAR* name, INT value)
{
    return SetValueA(section, name, std::to_string(value).c_str());
}

bool CKvConfigFile::GetBool(const WCHAR* section, const WCHAR* name, bool defaultValue) const
{
    const char* value = Lookup(section, name);
    if (!value)
        return defaultValue;
    WCHAR word[kWordUnits]; // longer values are none of the words
    NarrowToWide(value, word, kWordUnits, m_encoding);
    // Any other stored text, such as "0" or "on", gives false; defaultValue serves only an absent
    // key.
    return _wcsicmp(word, u"true") == 0 || _wcsicmp(word, u"1") == 0 || _wcsicmp(word, u"yes") == 0;
}

COLORREF CKvConfigFile::GetColor(const WCHAR* name, COLORREF defaultValue) const
{
    const char* value = Lookup(u"colors", name);
    if (!value)
        return defaultValue;
    std::string_view text(value);
    DWORD channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (text.empty() || text.front() != '-')
                return defaultValue;
            text.remove_prefix(1);
        }
        if (!ReadHexByte(text, channels[i]))
            return defaultValue;
    }
    // The first field lands in the lowest byte, as COLORREF expects for red: "ff-80-00" gives 255,
    // 128, 0 and so 0x000080FF.
    return channels[0] | (channels[1] << 8) | (channels[2] << 16);
}

bool CKvConfigFile::GetAutoPronunciation(INT* language) const
{
    if (language)
        *language = -1;
    const char* automatic = Lookup(kApplication.data(), u"pronAuto");
    if (!automatic || StoredNumber(automatic) == 0)
        return false;
    // When "pronAuto" is on but "pronLng" is absent, language becomes 0 and not -1.
    if (language)
        *language = StoredNumber(Lookup(kApplication.data(), u"pronLng"));
    return true;
}

void CKvConfigFile::StartEnumeration(bool insertionOrder)
{
    if (insertionOrder) {
        m_keys.Reset();
        m_source = &m_keys;
        m_keysOnly = true;
    } else {
        // Reset rewinds the map and returns the enumeration to walk. Either branch restarts from
        // the beginning, which also disturbs a walk another caller has under way.
        m_source = m_values.Reset();
        m_keysOnly = false;
    }
}

void CKvConfigFile::NextInSection(const WCHAR* section, const WCHAR** key, const char** value)
{
    // The trailing "/" keeps section "colors" from matching "colors2/x". A null section gives an
    // empty prefix, which every key starts with.
    const std::u16string prefix = section ? std::u16string(section) + u'/' : std::u16string();
    while (HasMoreElements()) {
        void* found = nullptr;
        // Elements outside the section are consumed as they are skipped, so changing section
        // midway continues from the cursor; call StartEnumeration again to see earlier keys.
        NextElement(key, &found);
        if (*key && std::u16string_view(*key).starts_with(prefix)) {
            *value = static_cast<const char*>(found);
            return;
        }
    }
    *key = nullptr;
    *value = nullptr;
}

INT CKvConfigFile::ApplySettingsText(const WCHAR* text)
{
    std::u16string_view rest = WideView(text);
    std::optional<std::u16string> section;
    INT stored = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\n');
        const std::u16string_view line = Trim(rest.substr(0, end));
        // A last line without a line feed has end equal to npos, so the whole remainder is dropped
        // and the loop stops.
        rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
        if (line.empty() || line.front() == u'#' || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            // Cleared before the header is checked, so after a malformed line such as "[ui" the
            // following settings are ignored instead of landing in the previous section.
            section.reset();
            if (line.back() == u']' && line.size() > 2)
                section = std::u16string(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // Splits at the first "=", so "a=b=c" stores "b=c" under "a". Under "[ui]", the line
        // "width = 10" stores "10" as "ui/width".
        const std::size_t equals = line.find(u'=');
        if (!section || equals == line.npos)
            continue;
        const std::u16string name(Trim(line.substr(0, equals)));
        const std::u16string value(Trim(line.substr(equals + 1)));
        // Counts successful stores, not distinct keys: a name given twice counts twice and the
        // later value wins. "name=" stores an empty text and counts too.
        if (!name.empty() && SetString(section->c_str(), name.c_str(), value.c_str()))
            ++stored;
    }
    return stored;
}

bool CKvConfigFile::RegisterConfActions()
{
    CKvAppSI* script = CKvAppSI::Get();
    if (!script)
        return false;
    for (const NamedHandler& action : kConfActions)
        script->RegisterAction(action.name, action.handler);
    return true;
}

CKvConfigFile* GetConfigFile()
{
    if (!g_configFile) {
        g_configFile.reset(new (std::nothrow) CKvConfigFile());
        if (!g_configFile)
            return nullptr;
    }
    // Tried on each call until it succeeds, so a store created before the script interface still
    // gets its operations later.
    if (!g_actionsRegistered)
        g_actionsRegistered = CKvConfigFile::RegisterConfActions();
    return g_configFile.get();
}

void DestroyConfigFile()
{
    // Pointers obtained earlier from GetConfigFile or Lookup become invalid here. A later
    // GetConfigFile starts with an empty store and registers the operations again.
    g_configFile.reset();
    g_actionsRegistered = false;
}
