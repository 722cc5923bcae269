/*
 * Serves configuration values and language strings from two in-memory maps through localisation
 * hooks. Hooks() clears both maps, so a test calls it first and fills them afterwards.
 */
#include "tests/framework/base/FakeConfig.h"

#include "framework/base/TextCopies.h"

namespace fakeconfig {
namespace {

// A missing entry returns false and leaves the buffer untouched. Section and name must not be
// null, as both are built into the lookup key.
bool ConfigString(const WCHAR* section, const WCHAR* name, WCHAR* buffer, INT size)
{
    const auto found = Values().find(std::u16string(section) + u"|" + name);
    if (found == Values().end())
        return false;
    CopyWideBounded(buffer, found->second.c_str(), size);
    return true;
}

// Unlike ConfigString, this cannot report a miss: an unknown number yields an empty text.
void LanguageString(INT number, WCHAR* buffer, INT size)
{
    const auto found = LanguageStrings().find(number);
    CopyWideBounded(buffer, found == LanguageStrings().end() ? u"" : found->second.c_str(), size);
}

} // namespace

std::map<std::u16string, std::u16string>& Values()
{
    static std::map<std::u16string, std::u16string> values;
    return values;
}

std::map<INT, std::u16string>& LanguageStrings()
{
    static std::map<INT, std::u16string> strings;
    return strings;
}

KvLocalizationHooks Hooks()
{
    Values().clear();
    LanguageStrings().clear();
    KvLocalizationHooks hooks;
    hooks.getConfigString = ConfigString;
    hooks.getLanguageString = LanguageString;
    return hooks;
}

} // namespace fakeconfig
