#pragma once
// Packs a folder into one "LD" container, the form in which skins are shipped: every file under
// the folder becomes an item named by its path relative to the folder ("skin", "settings",
// "images/back.gif"; '/' between folders, the name as engine text), its kind byte the entry type
// code of its extension (".css", ".wav", ".mp3", ".ogg", ".bmp", ".gif", ".jpg"/".jpeg"; 0 for
// any other file).

#include "platform/base/Expected.h"

#include <cstdint>
#include <string>
#include <vector>

// The container's bytes; the error names the file or folder that could not be packed.
Expected<std::vector<std::uint8_t>, std::string> LdPackFolder(const std::u16string& folder);

// LdPackFolder written to target; the error as above, or the target that could not be written.
Expected<void, std::string> LdPackFolderToFile(
    const std::u16string& folder, const std::u16string& target);
