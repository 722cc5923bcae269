// A skin container ("mbx", or a sound container "wbx") from untrusted bytes, opened by the skin
// loader as the program opens a skin: the skin's files read by name, entries read from the
// container, and the settings text taken from it.
#include "engine/files/LdContainer.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Utf.h"

#include <filesystem>
#include <vector>

namespace {

constexpr const char16_t* kNames[] = {u"skin.xml", u"settings", u"main.xml", u"images/back.bmp",
    u"../outside", u"a/b/c.png", u""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = fuzzsupport::ScratchFolder() + "/skin/";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::vector<std::uint8_t> bytes = fuzzsupport::SealedCopy({data, size});
    fuzzsupport::WriteScratch("skin/fuzz.mbx", bytes);
    fuzzsupport::WriteScratch("skin/fuzz.wbx", bytes);
    const std::u16string directory = Utf8ToWide(folder);
    CKvDirMBXLoader loader(directory.c_str(), u"fuzz.mbx");
    loader.AddContainer((directory + u"fuzz.wbx").c_str(), u"sounds");
    std::vector<BYTE> buffer(64 * 1024);
    for (const char16_t* name : kNames) {
        INT read = 0;
        BYTE type = 0;
        loader.ReadFile(name, nullptr, buffer.data(), &read, static_cast<INT>(buffer.size()));
        loader.ReadFromAny(nullptr, name, &type, buffer.data(), &read, static_cast<INT>(buffer.size()));
        loader.ReadFromContainer(
            u"fuzz.mbx", name, &type, buffer.data(), &read, static_cast<INT>(buffer.size()));
        loader.ReadFromSoundContainer(
            u"sounds", name, &type, buffer.data(), &read, static_cast<INT>(buffer.size()));
    }
    WCHAR settings[4096];
    loader.GetSettingsText(settings, 4096, 4096);
    loader.CloseAll();
    return 0;
}
