/*
 * Keeps one process-wide list that owns the extensions and passes each start or end step through a
 * single member-pointer loop; exit destroys the list, which turns later steps into no-ops.
 */
#include "skin/script/CKvExtension.h"

namespace {

using ExtensionList = std::vector<std::unique_ptr<CKvExtension>>;

std::unique_ptr<ExtensionList>& List()
{
    static std::unique_ptr<ExtensionList> list = std::make_unique<ExtensionList>();
    return list;
}

void Notify(void (CKvExtension::*step)())
{
    if (!List())
        return;
    // A step must not add extensions, since growing the vector invalidates this loop.
    for (const std::unique_ptr<CKvExtension>& extension : *List())
        (extension.get()->*step)();
}

} // namespace

void CKvExtensionFactory::NotifyPreInit()
{
    Notify(&CKvExtension::PreInit);
}

void CKvExtensionFactory::NotifyInit()
{
    Notify(&CKvExtension::Init);
}

void CKvExtensionFactory::NotifyPostInit()
{
    Notify(&CKvExtension::PostInit);
}

void CKvExtensionFactory::NotifyExit()
{
    Notify(&CKvExtension::Exit);
    List().reset();
}

void CKvExtensionFactory::AddExtension(CKvExtension* extension)
{
    // Taking ownership first deletes an extension refused below; null is ignored.
    std::unique_ptr<CKvExtension> owned(extension);
    if (owned && List())
        List()->push_back(std::move(owned));
}

bool CKvExtensionFactory::HasList()
{
    return List() != nullptr;
}

void CKvExtensionFactory::ResetList()
{
    // Extensions still in the old list are destroyed without Exit.
    List() = std::make_unique<ExtensionList>();
}
