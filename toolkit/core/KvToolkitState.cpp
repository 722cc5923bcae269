/*
 * Holds the toolkit's shared variables behind plain accessors. Most are read and replaced through
 * getter and setter pairs, while the tooltip timer and the modal frame list are handed out by
 * reference and changed in place.
 */
#include "toolkit/core/KvToolkitState.h"

namespace {

KvShellHooks g_hooks;
CKvMouseListener* g_appMouseListener = nullptr;
CKvContainer* g_sharedToolTip = nullptr;
bool g_skinLoaded = false;
KvToolTipTimer g_toolTipTimer;
std::vector<CKvContainer*> g_modalFrames;

} // namespace

const KvShellHooks& GetShellHooks()
{
    return g_hooks;
}

void SetShellHooks(const KvShellHooks& hooks)
{
    g_hooks = hooks;
}

CKvMouseListener* GetAppMouseListener()
{
    return g_appMouseListener;
}

void SetAppMouseListener(CKvMouseListener* listener)
{
    g_appMouseListener = listener;
}

CKvContainer* GetSharedToolTip()
{
    return g_sharedToolTip;
}

void SetSharedToolTip(CKvContainer* toolTip)
{
    g_sharedToolTip = toolTip;
}

bool IsSkinLoaded()
{
    return g_skinLoaded;
}

void SetSkinLoaded(bool loaded)
{
    g_skinLoaded = loaded;
}

KvToolTipTimer& ToolTipTimer()
{
    return g_toolTipTimer;
}

std::vector<CKvContainer*>& ModalFrames()
{
    return g_modalFrames;
}

// Forgets the pointers without deleting what they refer to, and clears the timer's record without
// stopping the timer.
void ResetToolkitState()
{
    g_hooks = {};
    g_appMouseListener = nullptr;
    g_sharedToolTip = nullptr;
    g_skinLoaded = false;
    g_toolTipTimer = {};
    g_modalFrames.clear();
}
