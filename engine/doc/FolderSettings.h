#pragma once
// Folder settings of the SettingsTable: engine text that always ends with a path separator (an
// escaped backslash), folder lists separated by ";" in settings and by zero bytes in memory.

#include <span>

// The folder setting `name` with a separator after every non-empty folder of its ";"-list; an
// empty "DirBin" is the executable's folder. With `subfolder` not empty, the subfolder name and a
// separator follow. The text is copied into `out` and out.data() is returned; a text that does
// not fit gives an empty folder (a cut path could name another folder). Null when no row has
// that name or `out` is empty.
const char* DocConfigGetDir(const char* name, std::span<char> out, const char* subfolder = "");

// The same without a buffer: the separators are added to the stored value itself (not marked
// changed), which is returned.
const char* DocConfigGetDir(const char* name);

// "DirBin" followed by `subfolder` ("data", "morf", "audio", "lang", ...) and a separator; an
// empty subfolder gives the folder itself. Null when there is no "DirBin" row.
const char* DocGetBinSubdir(std::span<char> out, const char* subfolder);

// Stores "DirWbx" without marking it changed, so it is never written back.
void DocConfigSetDirWbx(const char* value);

// Rewrites the ";"-list in `list` (terminated within it) in place as zero-separated names ended by
// an empty name, without empty items; then appends each name of `extra` (zero-separated, ended by
// an empty name; may be null) that the list does not hold yet. Names that do not fit are dropped.
void DirListMerge(std::span<char> list, const char* extra);
