#pragma once
// URLs of skin resources: "skin" (a file of the loaded skin), "mbx" (an entry of a named skin or
// data container: mbx://container/entry) and "wbx" (an entry of a named sound container). The
// schemes "http", "file" and "pdksmb" are known by name but have no connection.

#include "framework/base/CKvURLConnection.h"
#include "framework/base/KvAlloc.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ContentType;

// The parts of a URL text; a part the text does not give is missing (not empty).
struct KvUrlParts {
    std::optional<std::u16string> protocol;
    std::optional<std::u16string> host;
    std::optional<std::u16string> file;
    INT port = -1;
};

// Longest URL text taken apart; a longer text has no parts at all.
inline constexpr std::size_t kMaxUrlUnits = 2048;

// "protocol://host:port/file": the protocol before "://"; the host up to the next "/" unless
// one follows "://" at once; one "/" skipped; the rest is the file. A text without "://" is a
// file only.
KvUrlParts ParseURL(std::u16string_view text);

class CKvURL {
public:
    explicit CKvURL(const WCHAR* text);
    // Parts the text lacks come from base: protocol, host and file as copies (host and file as
    // empty texts when base has none), the port when the text gives none. A file in the text
    // replaces the base's file.
    CKvURL(const CKvURL* base, const WCHAR* text);
    virtual ~CKvURL();
    CKvURL(const CKvURL&) = delete;
    CKvURL& operator=(const CKvURL&) = delete;

    // Stores copies; an "http" URL without a port gets port 80.
    void SetParts(const WCHAR* protocol, INT port, const WCHAR* host, const WCHAR* file);
    // The connection of the scheme's kind, made once and kept; nullptr for a missing or
    // unsupported scheme.
    CKvURLConnection* OpenConnection();
    // Deletes the kept connection.
    void CloseConnection();

    const WCHAR* GetProtocol() const { return m_protocol.get(); }
    const WCHAR* GetHost() const { return m_host.get(); }
    const WCHAR* GetFile() const { return m_file.get(); }
    INT GetPort() const { return m_port; }
    CKvURLConnection* GetConnection() const { return m_connection.get(); }

private:
    KvWideText m_protocol;
    KvWideText m_host;
    KvWideText m_file;
    INT m_port = -1;
    std::unique_ptr<CKvURLConnection> m_connection;
};

// Reads the whole resource into buffer (at most capacity bytes) and, when type is given, fills
// it with the resource's MIME type. The connection is made and deleted for this read. Returns
// the bytes read, or -1 without a buffer or a connection for the scheme, -2 for a missing
// entry, -3 for lost sound media that cannot be reopened.
INT ReadURL(CKvURL* url, BYTE* buffer, INT capacity, ContentType* type);
