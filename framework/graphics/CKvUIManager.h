#pragma once
// The owner of the UI defaults, made once early in start-up (or by the first GetUIDefault); it
// adds the focus-mark defaults.

#include "framework/graphics/KvUIValue.h"

#include <memory>

class CKvUIDefaults;

class CKvUIManager {
public:
    CKvUIManager();
    // Deletes the UI defaults and the toolkit's default focus manager.
    ~CKvUIManager();
    CKvUIManager(const CKvUIManager&) = delete;
    CKvUIManager& operator=(const CKvUIManager&) = delete;

    CKvUIDefaults* GetDefaults() const { return m_defaults.get(); }

private:
    std::unique_ptr<CKvUIDefaults> m_defaults;
};

void CreateUIManager();
// Deletes the manager (at exit, and between tests).
void DestroyUIManager();
CKvUIManager* GetUIManager();
// The value of the key, making the UI manager first when there is none.
KvUIValue GetUIDefault(const WCHAR* key);
// The same without making the UI manager: empty before it exists.
KvUIValue FindUIDefault(const WCHAR* key);
