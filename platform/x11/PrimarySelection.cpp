/*
 * Forwards each request to the backend the window core holds at that moment; a listener set while
 * there is no backend is dropped and has to be set again once one is installed.
 */
#include "platform/x11/PrimarySelection.h"

#include "platform/win/Backend.h"
#include "platform/win/WindowCore.h"

bool SetPrimarySelection(const std::u16string& text)
{
    WindowBackend* backend = WindowCore::Get().Backend();
    return backend && backend->SetPrimaryText(text);
}

std::optional<std::u16string> ReadPrimarySelection()
{
    WindowBackend* backend = WindowCore::Get().Backend();
    return backend ? backend->ReadPrimaryText() : std::nullopt;
}

void SetPrimarySelectionListener(std::function<void()> listener)
{
    if (WindowBackend* backend = WindowCore::Get().Backend())
        backend->SetPrimaryChangedHandler(std::move(listener));
}
