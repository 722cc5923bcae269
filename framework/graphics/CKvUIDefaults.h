#pragma once
// Look-and-feel values by dotted key ("tooltip.timer.delay"), answered in order from the colour,
// font and bitmap caches, the values put at run time, the skin's "defaults" section, the system
// defaults, and four values made on request.

#include "framework/graphics/KvUIValue.h"

#include <memory>
#include <string>
#include <unordered_map>

class CKvUISystemDefaultsI;
class CKvImageIcon;

class CKvUIDefaults {
public:
    CKvUIDefaults();
    virtual ~CKvUIDefaults();
    CKvUIDefaults(const CKvUIDefaults&) = delete;
    CKvUIDefaults& operator=(const CKvUIDefaults&) = delete;

    // A colour or font comes with one reference for the caller; a "string:" text is valid until
    // the next "string:" read; an "icon:" icon is new and the caller's.
    KvUIValue Get(const WCHAR* key);
    // Into the values put at run time, or (toSystem) into the system defaults, which the skin's
    // "defaults" section overrides.
    void Put(const WCHAR* key, KvUIValue value, bool toSystem = false);
    // The typed value of the key in the "defaults" section of the configuration; false when there
    // is none. A value that cannot be read writes one diagnostic line.
    bool GetConfigDefault(const WCHAR* key, KvUIValue* value);
    // The text input cursor: the skin image "text_cursor", drawn inverted; made once.
    CKvImageIcon* GetInputCursor();
    void* GetListCellRenderer();
    void* GetTreeCellRenderer();

    CKvUISystemDefaultsI* GetSystemDefaults() const { return m_system.get(); }

private:
    std::unique_ptr<CKvUISystemDefaultsI> m_system;
    std::unique_ptr<CKvImageIcon> m_inputCursor;
    std::u16string m_lastString;
    std::unordered_map<std::u16string, KvUIValue> m_extra;
    void* m_listRenderer = nullptr;
    void* m_treeRenderer = nullptr;
};
