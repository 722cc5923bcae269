#pragma once
// The configuration store: the one process-wide table of textual settings that the skin and the
// application share. A key is section + "/" + name (UTF-16, compared exactly); a value is narrow
// text in the store's encoding, owned by the store. Sections exist only as key prefixes. Keys are
// also kept in the order in which they were first stored, for enumeration in that order.
//
// The store lives in memory only. On first use it registers its nine script operations
// ("ConfSetConfigStr" ... "ConfIsInConfigInt") on the application's script interface.

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvEnumeration.h"
#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/CKvPointerArray.h"
#include "platform/base/WinTypes.h"

#include <cstddef>

// The form of the nine configuration operations: the action's parameter map and context in, a
// new UTF-16 result (KvFree) or nullptr out.
using ConfHandler = KvActionHandler;

class CKvConfigFile : public CKvEnumeration {
public:
    static constexpr INT kValueBuckets = 200;
    // Longest key (section, "/" and name) in UTF-16 units; longer keys are refused.
    static constexpr std::size_t kMaxKeyLength = 511;
    // Size of the narrow buffer that GetRegKey fills.
    static constexpr INT kRegKeySize = 260;

    CKvConfigFile();
    ~CKvConfigFile() override;
    CKvConfigFile(const CKvConfigFile&) = delete;
    CKvConfigFile& operator=(const CKvConfigFile&) = delete;

    // Delegate to the enumeration chosen by StartEnumeration; false before it. In key order the
    // value of each key is looked up, so both forms yield key and value.
    bool HasMoreElements() override;
    using CKvEnumeration::NextElement;
    void NextElement(const WCHAR** key, void** value) override;

    // The stored text itself (not a copy), nullptr when absent.
    const char* Lookup(const WCHAR* section, const WCHAR* name) const;
    // True when key is stored and the key stored right after it lies below it (key + "/").
    bool HasChildKeys(const WCHAR* key) const;
    // -1 when absent; else n = narrow length + 1, and when n fits size the value converted into
    // buffer (nothing copied when it does not fit).
    INT GetString(const WCHAR* section, const WCHAR* name, WCHAR* buffer, INT size) const;
    // "application"/"reg_key" into buffer (kRegKeySize bytes): -1 and an empty buffer when
    // absent; length + 1, copied only when it fits.
    INT GetRegKey(char* buffer) const;
    // New copies (KvFree), nullptr when absent.
    WCHAR* DupString(const WCHAR* section, const WCHAR* name) const;
    char* DupRegKey() const;

    // Stores value under section/name, decoding "&quot;" and "&amp;". False (nothing stored) for
    // a missing or empty section, a missing name, a key longer than kMaxKeyLength, or no memory.
    bool SetValueA(const WCHAR* section, const WCHAR* name, const char* value);
    bool SetString(const WCHAR* section, const WCHAR* name, const WCHAR* value);
    bool SetInt(const WCHAR* section, const WCHAR* name, INT value);

    // Absent: the default; present: "true", "1" or "yes" in any case.
    bool GetBool(const WCHAR* section, const WCHAR* name, bool defaultValue) const;
    // "colors"/name as three hexadecimal bytes "r-g-b"; the default unless all three parse.
    COLORREF GetColor(const WCHAR* name, COLORREF defaultValue) const;
    // "application"/"pronAuto" set and not 0; language (when given) becomes -1 first, then
    // "application"/"pronLng" when the result is true.
    bool GetAutoPronunciation(INT* language) const;

    // Chooses the enumeration: the keys in the order first stored, or the value map's own order.
    // One enumeration at a time: the cursor is shared by every user of the store.
    void StartEnumeration(bool insertionOrder);
    // The next element whose key lies in section (key begins with section + "/"), or the next
    // element when section is nullptr. When none is left, key and value become nullptr.
    void NextInSection(const WCHAR* section, const WCHAR** key, const char** value);

    // Stores the settings of a "settings.cnf" text (format in docs/architecture.md): "[section]"
    // lines open a section, "name=value" lines store a value in it. Returns the values stored.
    INT ApplySettingsText(const WCHAR* text);

    // Registers the nine operations on the installed script interface; false when none is
    // installed yet (the store's creator tries again on its next use).
    static bool RegisterConfActions();

    INT GetEncoding() const { return m_encoding; }

private:
    CKvMapStringToPtr m_values; // key -> value (char*, KvFree)
    CKvPointerArray m_keys; // owned key copies (WCHAR*), in insertion order
    CKvEnumeration* m_source = nullptr;
    bool m_keysOnly = false;
    INT m_encoding;
};

// The process-wide store, created on first use (nullptr only when memory ran out). The nine
// operations are registered the first time a script interface exists when it is called.
CKvConfigFile* GetConfigFile();
// Destroys the store at exit (and between tests); the registration is forgotten with it.
void DestroyConfigFile();
