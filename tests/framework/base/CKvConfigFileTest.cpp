/*
 * Tests the configuration store twice over: directly through its C++ methods, and through the Conf
 * actions a script calls by name. The direct tests each build their own store, write narrow, wide
 * or integer values under a section and a name, and read them back as raw text, typed values or an
 * enumeration. The action tests share a fixture that installs a script interface; GetConfigFile
 * then has to run before an action can be looked up, because that call registers them. Entries are
 * identified by the joined text "section/name", which explains the length, prefix and child-key
 * cases.
 */
#include "framework/base/CKvConfigFile.h"

#include "framework/base/TextEncoding.h"
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Stored(const CKvConfigFile& store, const WCHAR* section, const WCHAR* name)
{
    const char* value = store.Lookup(section, name);
    return value ? value : "<none>";
}

// Restarts the enumeration held inside the store and collects the joined keys, such as
// "fonts/Arial", not the bare names. A null section matches every entry.
std::vector<std::u16string> KeysInSection(CKvConfigFile& store, const WCHAR* section, bool ordered)
{
    std::vector<std::u16string> keys;
    store.StartEnumeration(ordered);
    while (store.HasMoreElements()) {
        const WCHAR* key = nullptr;
        const char* value = nullptr;
        store.NextInSection(section, &key, &value);
        // HasMoreElements only tells that entries remain, not that one of them belongs to the
        // section. A null key therefore is the normal end of a filtered walk.
        if (!key)
            break;
        EXPECT_NE(value, nullptr);
        keys.push_back(key);
    }
    return keys;
}

TEST(CKvConfigFile, StoresValuesDecodingTwoEntities)
{
    struct Case {
        const char* value;
        const char* stored;
    };
    // Decoding is a single pass: "&amp;quot;" becomes "&quot;" and the ampersand just produced is
    // not read again as the start of an entity. The closing semicolon is required, so the second
    // half of "&amp;&amp" stays as written, and "&lt;" is not among the entities decoded.
    const Case cases[] = {
        {"plain", "plain"},
        {"&amp;quot;", "&quot;"},
        {"a&b", "a&b"},
        {"&quot;&quot;", "\"\""},
        {"&amp;&amp", "&&amp"},
        {"&lt;", "&lt;"},
        {"&quot", "&quot"},
        {"", ""},
    };
    CKvConfigFile store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each round writes to the same key, so the check also shows that a later value replaces
        // the earlier one.
        ASSERT_TRUE(store.SetValueA(u"s", u"n", c.value));
        EXPECT_EQ(Stored(store, u"s", u"n"), c.stored);
    }
    EXPECT_EQ(store.GetEncoding(), kEncodingEngine);
    // A null value is accepted and stored as empty text, whereas a null section or name is
    // refused.
    EXPECT_TRUE(store.SetValueA(u"s", u"null", nullptr));
    EXPECT_EQ(Stored(store, u"s", u"null"), "");
    // Section names are case-sensitive: "S" does not find what was stored under "s".
    EXPECT_EQ(Stored(store, u"S", u"n"), "<none>");
}

TEST(CKvConfigFile, RefusesMissingPartsAndKeysPastTheLimit)
{
    CKvConfigFile store;
    // The separator counts towards the limit: kMaxKeyLength - 2 characters, the slash and a
    // one-letter name make exactly kMaxKeyLength. The two-letter name below is one character too
    // many.
    const std::u16string section(CKvConfigFile::kMaxKeyLength - 2, u's');
    EXPECT_TRUE(store.SetValueA(section.c_str(), u"n", "fits"));
    EXPECT_EQ(Stored(store, section.c_str(), u"n"), "fits");
    EXPECT_FALSE(store.SetValueA(section.c_str(), u"nn", "too long"));
    EXPECT_EQ(Stored(store, section.c_str(), u"nn"), "<none>");
    const std::u16string huge(100000, u'x');
    EXPECT_FALSE(store.SetString(huge.c_str(), huge.c_str(), u"v"));
    EXPECT_FALSE(store.SetInt(nullptr, u"n", 1));
    EXPECT_FALSE(store.SetValueA(u"s", nullptr, "v"));
    // Only the entry that fitted is present, so the refused calls left no partial entry behind.
    EXPECT_EQ(KeysInSection(store, nullptr, true).size(), 1u);
}

TEST(CKvConfigFile, KeepsInsertionOrderAndEnumeratesSections)
{
    CKvConfigFile store;
    store.SetValueA(u"fonts", u"Arial", "1");
    // A name may itself contain a slash. The joined key "fonts/Arial/weight" is what makes
    // "fonts/Arial" a parent in the HasChildKeys checks below.
    store.SetValueA(u"fonts", u"Arial/weight", "700");
    // Shares the prefix "fonts" without belonging to that section, so a match has to include the
    // separator.
    store.SetValueA(u"fontsX", u"a", "1");
    store.SetValueA(u"colors", u"back", "ff-0-0");
    store.SetValueA(u"fonts", u"Times", "2");
    store.SetValueA(u"fonts", u"Arial", "3"); // keeps its place

    EXPECT_EQ(KeysInSection(store, u"fonts", true),
        (std::vector<std::u16string> {u"fonts/Arial", u"fonts/Arial/weight", u"fonts/Times"}));
    EXPECT_EQ(KeysInSection(store, nullptr, true),
        (std::vector<std::u16string> {
            u"fonts/Arial", u"fonts/Arial/weight", u"fontsX/a", u"colors/back", u"fonts/Times"}));
    // The unordered walk promises no sequence, so the keys are sorted before they are compared.
    std::vector<std::u16string> hashed = KeysInSection(store, u"fonts", false);
    std::sort(hashed.begin(), hashed.end());
    EXPECT_EQ(hashed,
        (std::vector<std::u16string> {u"fonts/Arial", u"fonts/Arial/weight", u"fonts/Times"}));
    EXPECT_TRUE(KeysInSection(store, u"none", true).empty());

    // Running out without a match leaves no key behind.
    store.StartEnumeration(true);
    // Starting from non-null values proves that NextInSection clears both outputs itself when
    // nothing matches.
    const WCHAR* key = u"stale";
    const char* value = "stale";
    store.NextInSection(u"none", &key, &value);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(store.HasMoreElements());

    // An entry's own presence is not enough: "fonts/Times" exists but has nothing below it, while
    // "fonts/Arial" has "fonts/Arial/weight".
    EXPECT_TRUE(store.HasChildKeys(u"fonts/Arial"));
    EXPECT_FALSE(store.HasChildKeys(u"fonts/Times"));
    EXPECT_FALSE(store.HasChildKeys(u"fonts/Arial/weight"));
    EXPECT_FALSE(store.HasChildKeys(u"absent"));
    CKvConfigFile empty;
    EXPECT_FALSE(empty.HasMoreElements());
}

TEST(CKvConfigFile, TypedReadersAndTheirDefaults)
{
    CKvConfigFile store;
    struct BoolCase {
        const char* text;
        bool expected;
    };
    // The default passed in is the opposite of the expected result, so a reader that fell back to
    // it would fail. Present text that is not a recognised yes counts as false, even when empty,
    // and "10" shows that the whole text is compared.
    for (const BoolCase& c : {BoolCase {"TRUE", true}, {"Yes", true}, {"1", true}, {"no", false},
             {"ok", false}, {"", false}, {"10", false}}) {
        SCOPED_TRACE(c.text);
        store.SetValueA(u"b", u"v", c.text);
        EXPECT_EQ(store.GetBool(u"b", u"v", !c.expected), c.expected);
    }
    EXPECT_TRUE(store.GetBool(u"b", u"absent", true));

    struct ColorCase {
        const char* text;
        COLORREF expected;
    };
    constexpr COLORREF kDefault = 0x123456;
    // The parts are hexadecimal red, green and blue, while a COLORREF keeps red in its lowest
    // byte: "ff-0-80" gives 0x8000FF. A missing part, a sign or a part above ff, such as 100,
    // yields the default for the whole colour.
    for (const ColorCase& c : {ColorCase {"ff-0-80", 0x8000FF}, {"FF-a-B", 0x0B0AFF}, {"0-0-0", 0},
             {"ff-0", kDefault}, {"ff-0-", kDefault}, {"red", kDefault}, {"100-0-0", kDefault},
             {"-1-2-3", kDefault}, {"", kDefault}}) {
        SCOPED_TRACE(c.text);
        store.SetValueA(u"colors", u"c", c.text);
        EXPECT_EQ(store.GetColor(u"c", kDefault), c.expected);
    }
    EXPECT_EQ(store.GetColor(u"absent", kDefault), kDefault);

    // Starts at 5 so that the -1 below proves the output is written even when the call returns
    // false.
    INT language = 5;
    EXPECT_FALSE(store.GetAutoPronunciation(&language));
    EXPECT_EQ(language, -1);
    store.SetValueA(u"application", u"pronAuto", "0");
    EXPECT_FALSE(store.GetAutoPronunciation(&language));
    // Any non-zero number is meant to switch it on, here 2; with no pronLng stored yet, the
    // language is then reported as 0.
    store.SetValueA(u"application", u"pronAuto", "2");
    EXPECT_TRUE(store.GetAutoPronunciation(&language));
    EXPECT_EQ(language, 0);
    store.SetInt(u"application", u"pronLng", 7);
    EXPECT_TRUE(store.GetAutoPronunciation(&language));
    EXPECT_EQ(language, 7);
    EXPECT_TRUE(store.GetAutoPronunciation(nullptr));
}

TEST(CKvConfigFile, TextCopiesAreBounded)
{
    CKvConfigFile store;
    store.SetString(u"s", u"n", u"abc\u00e9");
    WCHAR buffer[8] = u"keep";
    // A capacity of 0 only asks for the size. The result counts the terminator, so four characters
    // need at least 5.
    const INT needed = store.GetString(u"s", u"n", buffer, 0);
    EXPECT_GT(needed, 4);
    // One element short copies nothing: the full size is returned and the old text stays, with no
    // truncated copy.
    EXPECT_EQ(store.GetString(u"s", u"n", buffer, needed - 1), needed);
    EXPECT_EQ(std::u16string(buffer), u"keep");
    EXPECT_EQ(store.GetString(u"s", u"n", buffer, needed), needed);
    EXPECT_EQ(std::u16string(buffer), u"abc\u00e9");
    EXPECT_EQ(store.GetString(u"s", u"absent", buffer, 8), -1);
    // The caller owns the duplicate, and the KvWideText holder releases it.
    const KvWideText copy(store.DupString(u"s", u"n"));
    EXPECT_EQ(std::u16string(copy.get()), u"abc\u00e9");
    EXPECT_EQ(store.DupString(u"s", u"absent"), nullptr);

    char key[CKvConfigFile::kRegKeySize] = "keep";
    // A missing key returns -1 and empties the buffer, unlike a key that is too long, which leaves
    // the buffer alone.
    EXPECT_EQ(store.GetRegKey(key), -1);
    EXPECT_EQ(key[0], 0);
    EXPECT_EQ(store.DupRegKey(), nullptr);
    store.SetValueA(u"application", u"reg_key", "Software\\Pandrik");
    // Sixteen characters plus the terminator.
    EXPECT_EQ(store.GetRegKey(key), 17);
    EXPECT_STREQ(key, "Software\\Pandrik");
    const KvNarrowText regKey(store.DupRegKey());
    EXPECT_STREQ(regKey.get(), "Software\\Pandrik");
    // Fills the whole buffer without leaving room for the terminator, so the size reported is
    // kRegKeySize + 1.
    const std::string longKey(CKvConfigFile::kRegKeySize, 'k');
    store.SetValueA(u"application", u"reg_key", longKey.c_str());
    std::strcpy(key, "keep");
    EXPECT_EQ(store.GetRegKey(key), CKvConfigFile::kRegKeySize + 1);
    EXPECT_STREQ(key, "keep");
}

TEST(CKvConfigFile, AppliesSettingsText)
{
    CKvConfigFile store;
    // Five lines count as stored: back, weight, empty, title and accent. A malformed header such
    // as "[broken" ends the current section, so "lost" is dropped and not added to fonts/Arial.
    // Values are split at the first equals sign, and the last line needs no line break.
    const INT stored = store.ApplySettingsText(u"# comment\r\n"
                                               u"ignored=before any section\n"
                                               u"[colors]\r\n"
                                               u"  back = ff-0-80 \r\n"
                                               u"; another comment\n"
                                               u"no equals sign\n"
                                               u"=no name\n"
                                               u"[fonts/Arial]\n"
                                               u"weight=700\n"
                                               u"empty=\n"
                                               u"[broken\n"
                                               u"lost=1\n"
                                               u"[application]\n"
                                               u"title=a=b &amp; c\n"
                                               u"accent=\u00e9");
    EXPECT_EQ(stored, 5);
    EXPECT_EQ(store.GetColor(u"back", 0), 0x8000FFu);
    EXPECT_EQ(Stored(store, u"fonts/Arial", u"weight"), "700");
    EXPECT_EQ(Stored(store, u"fonts/Arial", u"empty"), "");
    EXPECT_EQ(Stored(store, u"broken", u"lost"), "<none>");
    EXPECT_EQ(Stored(store, u"application", u"title"), "a=b & c");
    const KvWideText accent(store.DupString(u"application", u"accent"));
    EXPECT_EQ(std::u16string(accent.get()), u"\u00e9");
    EXPECT_EQ(store.ApplySettingsText(nullptr), 0);
}

// The script operations, called as the script engine calls them: by name from the action
// registry, with parameters that are literals or "$variables".
class ConfActions : public ::testing::Test {
protected:
    // Makes this test's own interface current, but registers nothing yet; that waits for
    // GetConfigFile.
    void SetUp() override { CKvAppSI::Set(&m_script); }

    // Returns nullopt when the action hands back no text, which the steps keep apart from an empty
    // text.
    std::optional<std::u16string> Run(
        const WCHAR* action, std::vector<std::pair<const WCHAR*, const WCHAR*>> params)
    {
        CKvMapStringToPtr map(20);
        // The map holds plain pointers, so this vector keeps the parameters alive until the
        // handler has returned.
        std::vector<std::unique_ptr<CKvActionParam>> owned;
        for (const auto& [name, value] : params) {
            owned.push_back(std::make_unique<CKvActionParam>(value));
            map.SetAt(name, owned.back().get());
        }
        const KvActionHandler handler = m_script.GetActionHandler(action);
        EXPECT_NE(handler, nullptr) << WideToUtf8(action);
        if (!handler)
            return std::nullopt;
        const KvWideText result(handler(&map, nullptr));
        return result ? std::optional<std::u16string>(result.get()) : std::nullopt;
    }

    CKvAppSI m_script;
};

TEST_F(ConfActions, RegisteredOnceAnInterfaceExists)
{
    // Without an interface the store is still available, but registration reports failure. Setting
    // the interface afterwards is not enough either; the next GetConfigFile call registers the
    // actions.
    CKvAppSI::Set(nullptr);
    ASSERT_NE(GetConfigFile(), nullptr);
    EXPECT_FALSE(CKvConfigFile::RegisterConfActions());
    CKvAppSI::Set(&m_script);
    EXPECT_EQ(m_script.GetActionHandler(u"ConfGetConfigStr"), nullptr);
    CKvConfigFile* store = GetConfigFile();
    EXPECT_EQ(GetConfigFile(), store);
    for (const WCHAR* name : {u"ConfSetConfigStr", u"ConfGetConfigStr", u"ConfSetConfigInt",
             u"ConfGetConfigInt", u"ConfSetConfigBool", u"ConfGetConfigBool", u"ConfAddConfigInt",
             u"ConfRemoveConfigInt", u"ConfIsInConfigInt"}) {
        EXPECT_NE(m_script.GetActionHandler(name), nullptr) << WideToUtf8(name);
    }
}

TEST_F(ConfActions, TextsIntegersAndFlags)
{
    CKvConfigFile* store = GetConfigFile();
    ASSERT_NE(store, nullptr);
    // Lets the first step pass its section as "$sec", which resolves to "app".
    m_script.SetVariable(u"sec", u"app");
    using R = std::optional<std::u16string>;
    struct Step {
        const WCHAR* action;
        std::vector<std::pair<const WCHAR*, const WCHAR*>> params;
        R result;
    };
    // Too long for a key; the list of keys at the end shows that it was not stored.
    const std::u16string longName(600, u'n');
    // The steps run in order on one store and build on each other. Setting an integer without a
    // value stores -1, which then wins over the default 4. For the mask, 5 and then 8 give 13,
    // which contains 12 (8 + 4); removing 4 leaves 9, which has only the 8 and no longer contains
    // 12. Removing without a value clears the mask to 0.
    const std::vector<Step> steps = {
        {u"ConfSetConfigStr", {{u"section", u"$sec"}, {u"name", u"title"}, {u"value", u"T\u00e9"}},
            R()},
        {u"ConfGetConfigStr", {{u"section", u"app"}, {u"name", u"title"}}, R(u"T\u00e9")},
        {u"ConfGetConfigStr", {{u"section", u"app"}, {u"name", u"none"}, {u"defValue", u"d"}},
            R(u"d")},
        {u"ConfGetConfigStr", {{u"section", u"app"}, {u"name", u"none"}}, R()},
        {u"ConfGetConfigStr", {{u"name", u"title"}, {u"defValue", u"d"}}, R()},
        {u"ConfSetConfigStr", {{u"section", u"app"}, {u"name", u"empty"}}, R()},
        {u"ConfGetConfigStr", {{u"section", u"app"}, {u"name", u"empty"}, {u"defValue", u"d"}},
            R(u"")},
        {u"ConfSetConfigStr", {{u"section", u"$unset"}, {u"name", u"x"}, {u"value", u"v"}}, R()},
        {u"ConfSetConfigStr", {{u"section", u"app"}, {u"name", longName.c_str()}, {u"value", u"v"}},
            R()},

        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"n"}}, R(u"-1")},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"n"}, {u"defValue", u"4"}},
            R(u"4")},
        {u"ConfSetConfigInt", {{u"section", u"app"}, {u"name", u"n"}, {u"value", u"-12"}}, R()},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"n"}}, R(u"-12")},
        {u"ConfSetConfigInt", {{u"section", u"app"}, {u"name", u"n"}}, R()},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"n"}, {u"defValue", u"4"}},
            R(u"-1")},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"title"}}, R(u"0")},

        {u"ConfGetConfigBool", {{u"section", u"app"}, {u"name", u"b"}, {u"defValue", u"yes"}},
            R(u"1")},
        {u"ConfSetConfigBool", {{u"section", u"app"}, {u"name", u"b"}, {u"value", u"OK"}}, R()},
        {u"ConfGetConfigBool", {{u"section", u"app"}, {u"name", u"b"}}, R(u"1")},
        {u"ConfSetConfigBool", {{u"section", u"app"}, {u"name", u"b"}, {u"value", u"nope"}}, R()},
        {u"ConfGetConfigBool", {{u"section", u"app"}, {u"name", u"b"}, {u"defValue", u"1"}},
            R(u"0")},
        {u"ConfGetConfigBool", {{u"name", u"b"}, {u"defValue", u"y"}}, R(u"1")},

        {u"ConfIsInConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"0"}},
            R(u"1")},
        {u"ConfIsInConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"4"}},
            R(u"0")},
        {u"ConfAddConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"5"}}, R()},
        {u"ConfAddConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"8"}}, R()},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"mask"}}, R(u"13")},
        {u"ConfIsInConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"12"}},
            R(u"1")},
        {u"ConfRemoveConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"4"}}, R()},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"mask"}}, R(u"9")},
        {u"ConfIsInConfigInt", {{u"section", u"app"}, {u"name", u"mask"}, {u"value", u"12"}},
            R(u"0")},
        {u"ConfIsInConfigInt", {{u"section", u"app"}, {u"value", u"0"}}, R()},
        {u"ConfRemoveConfigInt", {{u"section", u"app"}, {u"name", u"mask"}}, R()},
        {u"ConfGetConfigInt", {{u"section", u"app"}, {u"name", u"mask"}}, R(u"0")},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Action names repeat, so the index is what identifies a failing step.
        SCOPED_TRACE(testing::Message() << "step " << i << " " << WideToUtf8(steps[i].action));
        EXPECT_EQ(Run(steps[i].action, steps[i].params), steps[i].result);
    }
    EXPECT_EQ(Stored(*store, u"app", u"b"), "0");
    EXPECT_EQ(store->Lookup(u"", u"x"), nullptr);
    // Keys appear in order of first write. The absence of "app/none" shows that reading with a
    // default does not store that default.
    EXPECT_EQ(KeysInSection(*store, nullptr, true),
        (std::vector<std::u16string> {
            u"app/title", u"app/empty", u"app/n", u"app/b", u"app/mask"}));
}

} // namespace
