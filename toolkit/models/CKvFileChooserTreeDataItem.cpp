/*
 * Copies a network resource's four texts and lends them back as a NETRESOURCEW whose pointers last
 * only as long as the item.
 */
#include "toolkit/models/CKvFileChooserTreeDataItem.h"

#include "framework/base/TextCopies.h"

CKvFileChooserTreeDataItem::CKvFileChooserTreeDataItem(const NETRESOURCEW& resource)
    : m_scope(resource.dwScope)
    , m_type(resource.dwType)
    , m_displayType(resource.dwDisplayType)
    , m_usage(resource.dwUsage)
    , m_localName(DuplicateWide(resource.lpLocalName))
    , m_remoteName(DuplicateWide(resource.lpRemoteName))
    , m_comment(DuplicateWide(resource.lpComment))
    , m_provider(DuplicateWide(resource.lpProvider))
{
}

NETRESOURCEW CKvFileChooserTreeDataItem::Resource() const
{
    // The values follow the member order of NETRESOURCEW, as aggregate initialization needs.
    return {m_scope, m_type, m_displayType, m_usage, m_localName.get(), m_remoteName.get(),
        m_comment.get(), m_provider.get()};
}
