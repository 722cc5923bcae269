#pragma once
// A connection reads one resource of a URL through the application's loader. It lives from
// CKvURL::OpenConnection to the end of ReadURL.

#include "platform/base/WinTypes.h"

class CKvLoader;
class CKvURL;

class CKvURLConnection {
public:
    explicit CKvURLConnection(CKvURL* url)
        : m_url(url)
    {
    }
    virtual ~CKvURLConnection() = default;
    CKvURLConnection(const CKvURLConnection&) = delete;
    CKvURLConnection& operator=(const CKvURLConnection&) = delete;

    virtual void connect(INT unused) = 0;
    virtual void disconnect() = 0;
    // The largest resource this connection reads, in bytes.
    virtual INT getMaxLength() = 0;
    // The MIME type of what was read (owned by the connection), nullptr when unknown.
    virtual const WCHAR* getContentType();
    // Reads the resource into buffer + offset, at most capacity bytes. The bytes read, or a
    // negative code (-1 container not open, -2 entry missing, -3 lost sound media).
    virtual INT read(BYTE* buffer, INT capacity, INT offset) = 0;

protected:
    CKvURL* GetURL() const { return m_url; }
    // The application's loader, nullptr without a script interface or a loader.
    static CKvLoader* GetAppLoader();
    // The URL's host and file, empty texts for missing parts.
    const WCHAR* HostOrEmpty() const;
    const WCHAR* FileOrEmpty() const;

private:
    CKvURL* m_url; // borrowed: the URL that opened this connection
};
