#pragma once
// Another X client's top-level for the tests of what our programs see of other programs' windows:
// the tests' client program (tests/platform/x11/programs/ForeignClient.cpp) started on a display
// in the background; it stays until its server ends.

#include <optional>
#include <string>

namespace x11test {

struct ForeignClientWindow {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    long processId = 0; // its _NET_WM_PID; 0 for none
    std::string className; // its WM_CLASS class
};

// Starts `program` on the display with the window and waits (bounded) until the server shows
// it; its X window, or none when it did not come.
std::optional<unsigned long> StartForeignClient(
    const std::string& program, const std::string& display, const ForeignClientWindow& window);

} // namespace x11test
