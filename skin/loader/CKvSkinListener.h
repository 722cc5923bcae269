#pragma once
// What the skin builder tells the application shell (CKvSkinListener: the skin's texts are to be
// localised at the end of "configuration"; the skin's main frame is built) and what it asks of
// callers that take over single elements (CKvSkinElementListener, by element name).

#include "platform/base/WinTypes.h"

class CKvMapStringToString;

class CKvSkinListener {
public:
    virtual ~CKvSkinListener() = default;
    virtual void applyLocalization() = 0;
    virtual void bindMainFrame() = 0;
};

class CKvSkinElementListener {
public:
    virtual ~CKvSkinElementListener() = default;
    // Nonzero: the element is handled, the builder does nothing more with it.
    virtual INT StartElement(const WCHAR* name, CKvMapStringToString* attributes) = 0;
    virtual INT EndElement(const WCHAR* name) = 0;
};
