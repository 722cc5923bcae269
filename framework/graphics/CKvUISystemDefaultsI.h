#pragma once
// The system's look-and-feel values: values put at start, then what the platform gives (system
// colours, the icon-title font, the double-click time).

#include "framework/graphics/KvUIValue.h"

#include <string>
#include <unordered_map>

class CKvUISystemDefaultsI {
public:
    CKvUISystemDefaultsI() = default;
    virtual ~CKvUISystemDefaultsI() = default;
    CKvUISystemDefaultsI(const CKvUISystemDefaultsI&) = delete;
    CKvUISystemDefaultsI& operator=(const CKvUISystemDefaultsI&) = delete;

    // The empty value for an unknown key.
    virtual KvUIValue Get(const WCHAR* key) = 0;
    virtual void Put(const WCHAR* key, KvUIValue value);
    virtual UINT GetDoubleClickTime() = 0;

protected:
    // The empty value when the key was not put.
    KvUIValue FindPut(const WCHAR* key) const;

private:
    std::unordered_map<std::u16string, KvUIValue> m_values;
};
