/*
 * Answers one locale question, the user's country number, as text. GetLocaleInfoW takes the
 * country set by a test when it is not 0; otherwise it reads the environment afresh on each call,
 * so a changed variable shows at once. The territory found there goes through LocaleCountryCode,
 * and an unknown one ends as the text "0", not as an error.
 */
#include "platform/base/Locale.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> g_testCountry {0};

void ResetCountry()
{
    g_testCountry.store(0);
}

const bool kResetRegistered = (PlatformRegisterReset(&ResetCountry), true);

struct Territory {
    char code[3]; // held in the row: a table of pointers would be relocated at every start
    int country;
};

// Canada has 2 rather than its dialling code 1, so no two rows share a number.
constexpr Territory kTerritories[] = {
    {"CZ", 420},
    {"SK", 421},
    {"PL", 48},
    {"US", 1},
    {"CA", 2},
    {"GB", 44},
    {"AU", 61},
    {"IE", 353},
    {"NZ", 64},
    {"DE", 49},
    {"AT", 43},
    {"CH", 41},
    {"BE", 32},
    {"FR", 33},
    {"LU", 352},
    {"AR", 54},
    {"MX", 52},
    {"ES", 34},
    {"IT", 39},
    {"PT", 351},
    {"BR", 55},
    {"RU", 7},
    {"BG", 359},
    {"HU", 36},
    {"RO", 40},
    {"NL", 31},
    {"DK", 45},
    {"SE", 46},
    {"NO", 47},
    {"FI", 358},
    {"GR", 30},
    {"TR", 90},
    {"UA", 380},
    {"HR", 385},
    {"SI", 386},
    {"JP", 81},
    {"CN", 86},
    {"KR", 82},
    {"IN", 91},
    {"ZA", 27},
};

int CountryFromEnvironment()
{
    // The first variable that is set and not empty decides alone: LC_ALL=C gives 0 even when LANG
    // is cs_CZ.UTF-8.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        const char* underscore = std::strchr(value, '_');
        // An underscore and two characters are the least that can hold a territory; whatever
        // follows them is ignored.
        if (underscore == nullptr || std::strlen(underscore) < 3)
            return 0;
        const char territory[3] = {underscore[1], underscore[2], '\0'};
        return LocaleCountryCode(territory);
    }
    return 0;
}

} // namespace

int LocaleCountryCode(const char* territory)
{
    for (const Territory& row : kTerritories)
        if (std::strcmp(row.code, territory) == 0)
            return row.country;
    return 0;
}

void LocaleSetCountryForTests(int country)
{
    g_testCountry.store(country);
}

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size)
{
    if (type != LOCALE_ICOUNTRY) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const int tested = g_testCountry.load();
    const int country = tested != 0 ? tested : CountryFromEnvironment();
    const std::string digits = std::to_string(country);
    // "420" needs 4: three digits and the NUL.
    const int needed = int(digits.size()) + 1;
    if (size == 0)
        return needed;
    if (data == nullptr || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (std::size_t i = 0; i < digits.size(); ++i)
        data[i] = char16_t(digits[i]);
    data[digits.size()] = u'\0';
    return needed;
}
