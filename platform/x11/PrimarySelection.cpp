#include "platform/x11/PrimarySelection.h"

#include "platform/win/WindowCore.h"
#include "platform/x11/X11Backend.h"

namespace {

X11Backend* Display()
{
    return dynamic_cast<X11Backend*>(WindowCore::Get().Backend());
}

} // namespace

bool SetPrimarySelection(const std::u16string& text)
{
    X11Backend* backend = Display();
    return backend && backend->SetPrimaryText(text);
}

std::optional<std::u16string> ReadPrimarySelection()
{
    X11Backend* backend = Display();
    return backend ? backend->ReadSelectionText(true) : std::nullopt;
}

void SetPrimarySelectionListener(std::function<void()> listener)
{
    if (X11Backend* backend = Display())
        backend->SetPrimaryChangedHandler(std::move(listener));
}
