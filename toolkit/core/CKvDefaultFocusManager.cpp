/*
 * Moves the keyboard focus forward or back from a window. Each search turns the window into its
 * component, walks from there until a candidate passes IsFocusable, and focuses it through Focus.
 * GetShared makes one manager on demand and hooks DestroyShared into the toolkit services.
 */
#include "toolkit/core/CKvDefaultFocusManager.h"

#include "framework/graphics/KvToolkitServices.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainer.h"

namespace {

CKvDefaultFocusManager* g_shared = nullptr;

bool IsFocusable(const CKvContainer* component)
{
    return component->IsVisible(true) && component->IsFocusTraversable()
        && !component->IsDisabled();
}

CKvContainer* Focus(CKvContainer* component)
{
    component->SetFocus();
    return component;
}

} // namespace

CKvContainer* CKvDefaultFocusManager::GetNextFocusable(CWnd* window)
{
    const CKvContainer* start = window ? CKvContainer::FromWindow(window->GetSafeHwnd()) : nullptr;
    if (!start)
        return nullptr;
    CKvContainer* candidate = start->GetNextSibling(true);
    while (true) {
        for (; candidate; candidate = candidate->GetNextSibling(true))
            if (IsFocusable(candidate))
                return Focus(candidate);
        // No candidate followed at this level, so the search goes on behind the parent. Running
        // out of parents ends it, and the focus stays where it is.
        start = start->GetParentComponent();
        if (!start)
            return nullptr;
        candidate = start->GetNextSibling(false);
    }
}

CKvContainer* CKvDefaultFocusManager::GetPreviousFocusable(CWnd* window)
{
    const CKvContainer* start = window ? CKvContainer::FromWindow(window->GetSafeHwnd()) : nullptr;
    if (!start)
        return nullptr;
    for (CKvContainer* candidate = start->GetPrevSibling(true); candidate;
         candidate = candidate->GetPrevSibling(true))
        if (IsFocusable(candidate))
            return Focus(candidate);
    return nullptr;
}

CKvDefaultFocusManager* CKvDefaultFocusManager::GetShared()
{
    if (!g_shared) {
        g_shared = new CKvDefaultFocusManager();
        // The services are read, changed and stored back as a whole, so the other entries keep
        // their values.
        KvToolkitServices services = GetToolkitServices();
        services.deleteDefaultFocusManager = &DestroyShared;
        SetToolkitServices(services);
    }
    return g_shared;
}

void CKvDefaultFocusManager::DestroyShared()
{
    delete g_shared;
    // Cleared so that the next GetShared makes and registers a new manager.
    g_shared = nullptr;
}
