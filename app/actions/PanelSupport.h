#pragma once
// Small helpers the application's panel actions share: components by skin name as the class an
// action drives, frames found or built from the skin without a message when the skin lacks them,
// button states changed without their events, and a combo box's word history copied to another.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class CKvComboBox;
class CKvContainer;
class CKvFrame;
class CKvToggleButton;

namespace pdkpanels {

// The registered component of a skin name as the class wanted; nullptr otherwise.
template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script && name ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

// The frame of a skin name, built from the skin on first use; nullptr (silently) when the skin
// has no such frame.
CKvFrame* FrameOf(const WCHAR* name);

// Selects or deselects a two-state button (any component that is one) with its events off.
void SetSelectedQuietly(CKvContainer* button, bool selected);
// Enables or disables a component when its state differs.
void SetEnabled(CKvContainer* component, bool enabled);
// Shows or hides a component without activating it when its state differs.
void SetShown(CKvContainer* component, bool shown);

// Copies the word history of one combo box into another: the target's list and text are emptied
// and the source's texts appended in the same order. Nothing when either is missing or they are
// the same box.
void CopyComboHistory(CKvComboBox* from, CKvComboBox* to);

// The frame's border insets (left, right, top, bottom), zero without a border.
struct Insets {
    INT left = 0;
    INT right = 0;
    INT top = 0;
    INT bottom = 0;
};
Insets FrameInsets(CKvFrame* frame);

// The screen rectangle of a component's window; false without one.
bool ScreenRect(CKvContainer* component, RECT* rect);

} // namespace pdkpanels
