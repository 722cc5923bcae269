// A "settings.cnf" text from untrusted bytes, stored in the configuration store and read back
// through its typed getters and its enumeration.
#include "framework/base/CKvConfigFile.h"
#include "platform/base/Utf.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text
        = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    CKvConfigFile config;
    config.ApplySettingsText(text.c_str());
    WCHAR buffer[256];
    config.GetString(u"application", u"skin", buffer, 256);
    config.GetBool(u"application", u"pronAuto", false);
    config.GetColor(u"back", 0);
    INT language = 0;
    config.GetAutoPronunciation(&language);
    char key[CKvConfigFile::kRegKeySize];
    config.GetRegKey(key);
    for (bool insertion : {true, false}) {
        config.StartEnumeration(insertion);
        for (int i = 0; i < 1000; ++i) {
            const WCHAR* name = nullptr;
            const char* value = nullptr;
            config.NextInSection(nullptr, &name, &value);
            if (!name)
                break;
        }
    }
    return 0;
}
