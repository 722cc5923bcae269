#pragma once
// The drawing operations of the user interface on private fonts: the phonetic font files and their
// folder. Static, reached as CKvGUIUtils::<operation> (CKvGUIUtils.h gathers every subject) or
// through this struct.

#include "platform/base/WinTypes.h"

#include <array>
#include <string>

struct KvFontOps {
    // The phonetic font files and their faces, in the order of the mark-up's face table.
    static constexpr std::array<const WCHAR*, 3> kPhoneticFiles
        = {u"Kipa02sr.ttf", u"Kipa02dr.ttf", u"Kipa02mr.ttf"};
    static constexpr std::array<const WCHAR*, 3> kPhoneticFaces
        = {u"SILSophia ipa02", u"SILDoulos ipa02", u"SILManuscript ipa02"};
    // Adds a private font file once; answers the fonts added (0 when it was added before).
    static int AddFontFile(const WCHAR* fileName);
    // Where the phonetic font files are looked for: PANDRIK_FONTS_DIR, else the "fonts" folder
    // beside the program.
    static std::u16string PhoneticFontFolder();
};
