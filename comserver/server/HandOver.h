#pragma once
// Handing a word to the main program: its window is found (a visible top-level whose title holds
// "Kelvor Pandrik 5") and raised, or the program is started from the product folder and waited
// for, then the word goes over by WM_COPYDATA.

#include "platform/win/WinUserTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kHandOverWaitMilliseconds = 30000;
inline constexpr std::size_t kHandOverWordMax = 253; // what the receiver accepts with its NUL

enum class HandOverResult {
    Sent, // the window was found (or appeared) and took the word
    Activated, // the window was raised; the word was not one to send
    StartFailed, // the program could not be started
    TimedOut, // the program's window did not appear in time
    SendFailed, // the window did not answer in time or went away
};

// The visible top-level of the main program (the last one enumerated), or null.
HWND FindMainProgramWindow();
// The message data: flags 2, parameter 0, the word and its NUL.
std::vector<std::uint8_t> HandOverPayload(std::u16string_view word);
// Raises or starts the program (`programFolder` ends with a separator) and sends the word;
// waits at most `waitMilliseconds` for the window, pumping the thread's messages meanwhile.
HandOverResult HandWordOver(std::u16string_view word, const std::u16string& programFolder,
    std::uint32_t waitMilliseconds);
