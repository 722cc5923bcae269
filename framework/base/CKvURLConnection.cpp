/*
 * Shared defaults for the connection kinds: no MIME type, the loader found through the script
 * interface on each call, and empty texts in place of missing URL parts so that callers need no
 * null checks.
 */
#include "framework/base/CKvURLConnection.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvURL.h"

const WCHAR* CKvURLConnection::getContentType()
{
    return nullptr;
}

CKvLoader* CKvURLConnection::GetAppLoader()
{
    const CKvAppSI* script = CKvAppSI::Get();
    return script ? script->GetSkinLoader() : nullptr;
}

const WCHAR* CKvURLConnection::HostOrEmpty() const
{
    const WCHAR* host = m_url ? m_url->GetHost() : nullptr;
    return host ? host : u"";
}

const WCHAR* CKvURLConnection::FileOrEmpty() const
{
    const WCHAR* file = m_url ? m_url->GetFile() : nullptr;
    return file ? file : u"";
}
