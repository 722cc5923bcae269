#pragma once
// A loader gives the skin and the script engine their files by name. The read form shared by
// ReadFromAny, ReadFromContainer and ReadFromSoundContainer: container name (or nullptr), entry
// name, out type code, buffer, out size in bytes, buffer capacity in bytes. Success is judged by
// the size read, never by the data's first byte: an entry may begin with a zero byte.

#include "platform/base/WinTypes.h"

struct ContentType;

// The largest resource a loader or a URL connection hands out in one read, in bytes; also the
// buffer size the image readers of the skin allocate for one resource.
inline constexpr INT kMaxResourceBytes = 3000000;

class CKvLoader {
public:
    virtual ~CKvLoader() = default;

    // A name with a scheme is read through its URL; a plain name from the loader's containers.
    // True when something was read; type (when given) receives its MIME type.
    virtual bool ReadFile(
        const WCHAR* name, ContentType* type, BYTE* buffer, INT* size, INT capacity)
        = 0;
    // The entry from the first container that has it; true when something was read.
    virtual bool ReadFromAny(const WCHAR* container, const WCHAR* name, BYTE* typeCode,
        BYTE* buffer, INT* size, INT capacity)
        = 0;
    // 0 when something was read, -2 when the entry is missing or empty, -1 when no container of
    // that name is open; an empty or missing container name reads from any container.
    virtual INT ReadFromContainer(const WCHAR* container, const WCHAR* name, BYTE* typeCode,
        BYTE* buffer, INT* size, INT capacity)
        = 0;
    virtual INT ReadFromSoundContainer(const WCHAR* container, const WCHAR* name, BYTE* typeCode,
        BYTE* buffer, INT* size, INT capacity)
        = 0;
    // The settings text, decoded, in buffer (capacity units); readSize bounds the bytes read.
    virtual void GetSettingsText(WCHAR* buffer, INT capacity, INT readSize) = 0;
};
