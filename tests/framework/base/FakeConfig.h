#pragma once
// A stand-in for the configuration store and the language strings of the user interface, as
// the localisation hooks reach them: values by section and name, texts by number.

#include "framework/base/CKvString.h"

#include <map>
#include <string>

namespace fakeconfig {

// Configuration values under "section|name", language strings by number; emptied by Hooks().
std::map<std::u16string, std::u16string>& Values();
std::map<INT, std::u16string>& LanguageStrings();

// Hooks over the two tables above, which are emptied first.
KvLocalizationHooks Hooks();

} // namespace fakeconfig
