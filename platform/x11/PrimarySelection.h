#pragma once
// The PRIMARY selection (the text a person last selected anywhere on the display), for the word
// capture, through the installed backend: the X11 backend's real selection, the headless
// backend's stand-in (headless::ForeignPrimarySelection); without a backend these fail and read
// nothing.

#include <functional>
#include <optional>
#include <string>

bool SetPrimarySelection(const std::u16string& text);
// None when nobody owns it or the owner does not answer in time.
std::optional<std::u16string> ReadPrimarySelection();
// Called when another program takes PRIMARY (null: nobody is told).
void SetPrimarySelectionListener(std::function<void()> listener);
