/*
 * Keeps one shared list of folder listeners and passes each event on in the order they were added.
 * The list holds bare pointers and the destructor leaves it alone, so a listener must be removed
 * before it is deleted.
 */
#include "framework/system/CKvFolderListener.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<CKvFolderListener*>& Listeners()
{
    static std::vector<CKvFolderListener*> listeners;
    return listeners;
}

} // namespace

CKvFolderListener::~CKvFolderListener() = default;

void CKvFolderListener::Add(CKvFolderListener* listener)
{
    if (listener)
        Listeners().push_back(listener);
}

void CKvFolderListener::Remove(CKvFolderListener* listener)
{
    // Drops every entry of a listener that was added more than once.
    std::erase(Listeners(), listener);
}

void CKvFolderListener::RemoveAll()
{
    Listeners().clear();
}

void CKvFolderListener::TellAll(const WCHAR* folder, INT code)
{
    // A copy, so a listener may remove itself while it is told.
    const std::vector<CKvFolderListener*> listeners = Listeners();
    for (CKvFolderListener* listener : listeners)
        listener->OnFolder(folder, code);
}
