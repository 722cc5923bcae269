/*
 * Registers private font files with the system and works out which folder holds them.
 */
#include "framework/graphics/KvFontOps.h"

#include "framework/base/TextCopies.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/module/Module.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"

#include <cstdlib>
#include <iterator>
#include <string>

int KvFontOps::AddFontFile(const WCHAR* fileName)
{
    return CKvGUIUtils::Get()->AddOwnFontFile(fileName);
}

int CKvGUIUtils::AddOwnFontFile(const WCHAR* fileName)
{
    // Empty names and names already recorded add nothing.
    if (!fileName || !*fileName || m_fontFiles.GetText(fileName))
        return 0;
    const int added = AddFontResourceW(fileName);
    // A file that failed is not recorded, so a later call tries it again; other windows are told
    // only when fonts were really added.
    if (added > 0) {
        SetMapString(&m_fontFiles, fileName, fileName);
        PostMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    }
    return added;
}

std::u16string KvFontOps::PhoneticFontFolder()
{
    if (const char* configured = std::getenv("PANDRIK_FONTS_DIR"))
        return Utf8ToWide(configured);
    WCHAR program[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    // A length equal to the buffer size means the path was cut off.
    if (length == 0 || length >= std::size(program))
        return {};
    std::u16string folder(program, length);
    const std::size_t slash = folder.find_last_of(u"/\\");
    if (slash == std::u16string::npos)
        return {};
    // The program /opt/app/bin/tool gives /opt/app/bin/fonts.
    folder.resize(slash);
    return folder + u"/fonts";
}
