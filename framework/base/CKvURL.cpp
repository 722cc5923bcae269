/*
 * Takes a URL text apart, fills its gaps from a base URL and reads the resource it names. ParseURL
 * gives optional parts, the constructor merges them with the base and SetParts stores copies. The
 * protocol then picks the connection kind in OpenConnection, and ReadURL drives the whole cycle:
 * open, connect, read, take the MIME type, disconnect, delete.
 */
#include "framework/base/CKvURL.h"

#include "framework/base/CKvMBXURLConnection.h"
#include "framework/base/CKvSkinURLConnection.h"
#include "framework/base/CKvWBXURLConnection.h"
#include "framework/base/ContentType.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextValues.h"

#include <climits>

namespace {

// The schemes in the order that chooses the connection; the last three have none.
constexpr const WCHAR* kSchemes = u"skin,mbx,wbx,http,file,pdksmb";
// These numbers are positions in kSchemes, so a change in that list's order needs the same change
// here.
constexpr INT kSchemeSkin = 0;
constexpr INT kSchemeMbx = 1;
constexpr INT kSchemeWbx = 2;
constexpr INT kHttpPort = 80;

INT ParsePort(std::u16string_view digits)
{
    INT port = 0;
    for (const WCHAR c : digits) {
        if (c < u'0' || c > u'9')
            break;
        const INT digit = c - u'0';
        // Tested before multiplying, so the sum cannot overflow: 214748364 followed by 8 gives
        // INT_MAX, followed by 7 it still fits.
        if (port > (INT_MAX - digit) / 10)
            return INT_MAX;
        port = port * 10 + digit;
    }
    return port;
}

WCHAR* CopyOf(const std::optional<std::u16string>& part)
{
    return part ? KvDuplicateWide(*part) : nullptr;
}

} // namespace

KvUrlParts ParseURL(std::u16string_view text)
{
    KvUrlParts parts;
    if (text.size() > kMaxUrlUnits)
        return parts;
    std::size_t position = 0;
    const std::size_t schemeEnd = text.find(u"://");
    if (schemeEnd != text.npos) {
        parts.protocol = std::u16string(text.substr(0, schemeEnd));
        position = schemeEnd + 3;
        if (position < text.size() && text[position] != u'/') {
            const std::size_t hostEnd = std::min(text.find(u'/', position), text.size());
            parts.host = std::u16string(text.substr(position, hostEnd - position));
            position = hostEnd;
        }
    }
    if (position < text.size() && text[position] == u'/')
        ++position;
    if (position < text.size())
        parts.file = std::u16string(text.substr(position));
    if (parts.host) {
        // The port is cut off the host here; a colon without digits gives port 0, not the -1 that
        // stands for no port.
        const std::size_t colon = parts.host->find(u':');
        if (colon != std::u16string::npos) {
            parts.port = ParsePort(std::u16string_view(*parts.host).substr(colon + 1));
            parts.host->resize(colon);
        }
    }
    return parts;
}

CKvURL::CKvURL(const WCHAR* text)
    : CKvURL(nullptr, text)
{
}

CKvURL::CKvURL(const CKvURL* base, const WCHAR* text)
{
    KvUrlParts parts = ParseURL(WideView(text));
    if (base) {
        if (!parts.protocol && base->GetProtocol())
            parts.protocol = std::u16string(base->GetProtocol());
        if (!parts.host)
            parts.host = std::u16string(WideView(base->GetHost()));
        if (!parts.file)
            parts.file = std::u16string(WideView(base->GetFile()));
        if (parts.port == -1)
            parts.port = base->GetPort();
    }
    const KvWideText protocol(CopyOf(parts.protocol));
    const KvWideText host(CopyOf(parts.host));
    const KvWideText file(CopyOf(parts.file));
    SetParts(protocol.get(), parts.port, host.get(), file.get());
}

CKvURL::~CKvURL() = default;

void CKvURL::SetParts(const WCHAR* protocol, INT port, const WCHAR* host, const WCHAR* file)
{
    // The parts may be this URL's own texts: copy all before replacing any.
    KvWideText protocolCopy(DuplicateWide(protocol));
    KvWideText hostCopy(DuplicateWide(host));
    KvWideText fileCopy(DuplicateWide(file));
    m_port = (port == -1 && WideView(protocol) == u"http") ? kHttpPort : port;
    m_protocol = std::move(protocolCopy);
    m_host = std::move(hostCopy);
    m_file = std::move(fileCopy);
}

CKvURLConnection* CKvURL::OpenConnection()
{
    // A kept connection is returned as it is, even if SetParts has changed the protocol since.
    if (m_connection || !m_protocol)
        return m_connection.get();
    switch (FindListWord(m_protocol.get(), kSchemes, u',', -1)) {
    case kSchemeSkin:
        m_connection = std::make_unique<CKvSkinURLConnection>(this);
        break;
    case kSchemeMbx:
        m_connection = std::make_unique<CKvMBXURLConnection>(this);
        break;
    case kSchemeWbx:
        m_connection = std::make_unique<CKvWBXURLConnection>(this);
        break;
    default:
        break;
    }
    return m_connection.get();
}

void CKvURL::CloseConnection()
{
    m_connection.reset();
}

INT ReadURL(CKvURL* url, BYTE* buffer, INT capacity, ContentType* type)
{
    if (!url || !buffer)
        return -1;
    CKvURLConnection* connection = url->OpenConnection();
    if (!connection)
        return -1;
    connection->connect(0);
    const INT result = connection->read(buffer, capacity, 0);
    // The type text belongs to the connection, so it is taken before disconnect and
    // CloseConnection can free it.
    if (type)
        SetContentType(type, connection->getContentType());
    connection->disconnect();
    // This also deletes a connection that was open before the call.
    url->CloseConnection();
    return result;
}
