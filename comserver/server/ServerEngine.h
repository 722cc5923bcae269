#pragma once
// The lookup server's one engine per process: its settings table, loaded once and reused while it
// exists, and its open dictionary set, shared by every object that opened it. The first object
// that opens loads the settings, starts the engine and opens the set; later objects attach the
// same set to their own context; the last one to close saves the settings and ends the engine.

#include "engine/doc/DocOptions.h"

#include <string>
#include <string_view>

// The library's own path (native); tests that link the server's code into a program set it.
std::u16string ServerLibraryPath();
void ServerSetLibraryPath(std::u16string_view path);

// The program folder the library stands for: the parent of its "syst" folder, else its own
// folder; ends with a separator. Empty when the path is unknown.
std::u16string ServerProgramFolder();

// Builds and reads the settings unless they exist already.
void ServerLoadSettings();
// "DirPdk" as UTF-16 with a separator at its end; the program folder when it is empty.
std::u16string ServerDirPdk();
// "ActLang" when it is two ASCII letters, else "en".
std::string ServerLanguage();
// The sound folders of the mapped drives C to Z: each root, then each root's "data" folder, as a
// zero-separated engine-text list ended by an empty name.
std::string ServerDriveFolders();

// Reference-counted opening (see above). `codes` (at most 32 characters used) choose the set whose
// language codes agree with them, and with it the direction. Returns the set index, or a
// negative result: -1 when nothing could be opened, -2 when the codes ask for another set than
// the one that is open for other objects, kOpenNoSetForCodes when no listed set agrees with the
// codes (nothing is left open).
inline constexpr int kOpenNoSetForCodes = -3;
int ServerOpenSet(DocOptions& options, std::u16string_view codes);
// Detaches the object's context; the last user saves the settings and the user dictionaries and
// ends the engine. A user dictionary whose own file does not take its changes is written whole
// into a copy (DocSaveUserDictionaries, in DocKeepFolders), and each such file is named on
// standard error with its copy. Nothing happens when the context holds no set.
void ServerCloseSet(DocOptions& options);
// Objects that hold the open set.
int ServerSetUsers();
