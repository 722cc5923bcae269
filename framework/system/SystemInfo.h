#pragma once
// System information for the script operations and the About box: the Windows family and
// version the platform reports, names of character sets, and the version of a file or of the
// running program.

#include "platform/base/WinTypes.h"

bool IsWindowsNT();
bool IsWindowsXP(); // NT 5.1
bool IsWindows2000(); // NT 5.0

// The name of a GDI character set id ("ANSI", "Shift JIS", ...); "unknown charset" for others.
const WCHAR* GetCharsetName(INT charset);

// The national character table of a one-byte code page id: 77 Central European (cp1250), 43
// Cyrillic (cp1251), 25 Baltic (cp1257), 0 Greek (cp1253), any other Western (cp1252). Three
// sections of one length, each ended by '|' (the characters above 127 the program knows, their
// key letters, their mark codes), then a terminator.
const char* GetCodePageLetters(INT codePage);

// A file's version packed as major << 24 | minor << 16 | build << 8 | revision, each part cut to
// its low 8 bits so that a large part never spills into another; 0 without version information.
DWORD GetFileVersionPacked(const WCHAR* path);

// The running program's version as "major.minor.build.revision" (the full numbers) into buffer
// (size units, cut to fit); "0.0.0.0" when the program has no version information.
void GetOwnVersionString(WCHAR* buffer, INT size);
