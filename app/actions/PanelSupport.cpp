/*
 * Finds or builds toolkit components by skin name and adjusts their state, accepting null pointers
 * throughout. The enabled, shown and selected setters compare the present state first, so a
 * component already in the wanted state gets no setter call. Selection changes and history copies
 * run inside a QuietScope that lasts until the function returns.
 */
#include "app/actions/PanelSupport.h"

#include "app/document/Histories.h"
#include "framework/graphics/CKvBorderI.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/windows/CKvFrame.h"

namespace pdkpanels {

CKvFrame* FrameOf(const WCHAR* name)
{
    if (!name || !*name)
        return nullptr;
    // A registered component wins over building: if the name belongs to something other than a
    // frame, the cast gives nullptr and the skin builder is not tried.
    CKvAppSI* script = CKvAppSI::Get();
    if (CKvSkinClientI* client = script ? script->FindComponent(name) : nullptr)
        return dynamic_cast<CKvFrame*>(client);
    CKvSkinBuilder* builder = CKvSkinBuilder::Get();
    return builder ? builder->BuildFrame(name) : nullptr;
}

void SetSelectedQuietly(CKvContainer* button, bool selected)
{
    CKvSelectableModel* selectable = button ? button->AsSelectableModel() : nullptr;
    if (!selectable)
        return;
    kvactions::QuietScope quiet(button, true);
    if (selectable->IsSelected() != selected)
        selectable->SetSelected(selected, true);
}

void SetEnabled(CKvContainer* component, bool enabled)
{
    // IsDisabled() equal to enabled means the state differs, e.g. disabled (true) while enabled is
    // true.
    if (component && component->IsDisabled() == enabled)
        component->SetEnabled(enabled);
}

void SetShown(CKvContainer* component, bool shown)
{
    if (component && component->IsVisible(false) != shown)
        component->SetVisible(shown, false, true);
}

void CopyComboHistory(CKvComboBox* from, CKvComboBox* to)
{
    if (!from || !to || from == to)
        return;
    // The texts are copied out before the target is emptied and refilled.
    std::vector<std::u16string> items;
    CollectComboItems(items, from);
    kvactions::QuietScope quiet(to, true);
    to->RemoveAllItems(true);
    for (const std::u16string& item : items)
        to->AddItem(item.c_str(), nullptr, false);
}

Insets FrameInsets(CKvFrame* frame)
{
    Insets insets;
    if (CKvBorderI* border = frame ? frame->GetBorder(false) : nullptr)
        border->GetInsets(&insets.left, &insets.right, &insets.top, &insets.bottom);
    return insets;
}

bool ScreenRect(CKvContainer* component, RECT* rect)
{
    // When there is no window, rect is left untouched.
    HWND window = component ? component->GetClientWindow() : nullptr;
    return window && rect && GetWindowRect(window, rect);
}

} // namespace pdkpanels
