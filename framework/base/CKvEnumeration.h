#pragma once
// The enumeration that every framework container is: Reset, then HasMoreElements and NextElement
// (or NextLongElement for CKvMapLongToPtr) in turn. An enumeration is valid until the container
// changes. The operations a container does not serve do nothing.

#include "platform/base/WinTypes.h"

class CKvEnumeration {
public:
    virtual ~CKvEnumeration() = default;

    // True while the next NextElement / NextLongElement call has another element to give.
    virtual bool HasMoreElements() = 0;
    // Next element of a map keyed by numbers (CKvMapLongToPtr).
    virtual void NextLongElement(LONG* key, void** value);
    // Next element of a map keyed by text: the key stored in the map (not a copy) and the value.
    virtual void NextElement(const WCHAR** key, void** value);
    // Next element of a list: its index and the element.
    virtual void NextElement(INT* index, void** value);
    // Starts the enumeration again; returns the container itself.
    virtual CKvEnumeration* Reset();
};

// Copying interface of the maps and rectangles.
class CKvCloneable {
public:
    virtual ~CKvCloneable() = default;
    // A new object of the same kind, owned by the caller (delete), or nullptr without memory.
    virtual CKvCloneable* Clone() const = 0;
    // Copies source into this object unless skip is set; source of another kind is ignored.
    virtual void CopyFrom(const CKvCloneable* source, bool deep, bool skip) = 0;
};
