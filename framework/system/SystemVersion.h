#pragma once
// Which system the program runs on, as the drawing code chooses by it.

bool IsWindowsNT();
// NT 5.1 or later.
bool IsWindowsXP();
// NT 5.0 exactly.
bool IsWindows2000();
