#pragma once
// The small entry window beside the host: a pop-up frame owned by the host window, placed at the
// host's right edge (or its left when the right would leave the work area), or at the saved
// rectangle "WinWord" with a caption. It shows one entry: its headword and its translations.
// Painting never activates the frame, so the host keeps the keyboard while the user types.

#include "platform/win/WinUserTypes.h"

#include <optional>
#include <string>

// "WinWord" as left, top, right, bottom: used only when four numbers parse and the rectangle is
// not empty and meets the work area.
std::optional<RECT> ParseSavedRectangle(const char* text);
std::string FormatSavedRectangle(const RECT& rect);
// The place beside the host: at its right edge, as tall and as wide as the host is tall; on its
// left when the right edge would pass the work area.
RECT PlaceBesideHost(const RECT& host);

class CEntryFrame {
public:
    // Creates the frame owned by `host`: at `saved` with a caption, else beside the host.
    CEntryFrame(HWND host, const std::optional<RECT>& saved);
    ~CEntryFrame();
    CEntryFrame(const CEntryFrame&) = delete;
    CEntryFrame& operator=(const CEntryFrame&) = delete;

    HWND Window() const { return m_window; }
    bool HasCaption() const;
    // Adds or removes the caption; with a caption the frame goes beside the host's top edge.
    void SetCaption(bool caption, HWND host);
    // Moves the frame beside the host.
    void MoveBeside(HWND host);
    // The entry shown: its headword and translation lines; repaints.
    void SetEntry(std::u16string headword, std::u16string translations);
    const std::u16string& Headword() const { return m_headword; }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HWND m_window = nullptr;
    std::u16string m_headword;
    std::u16string m_translations;
};
