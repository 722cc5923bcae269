// The word histories of the search combo boxes, their labelled tree items and the user folder.

#include "app/document/Histories.h"
#include "app/models/tree_data.h"
#include "engine/doc/SettingsRegistry.h"
#include "engine/doc/SettingsTable.h"
#include "engine/files/LanguageStrings.h"
#include "engine/text/EngineText.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/base/WinError.h"
#include "platform/headless/Headless.h"
#include "platform/reg/Registry.h"
#include "tests/app/models/AppModelsFixture.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace apptest {
namespace {

using Words = std::vector<std::u16string>;

// Saving and loading through the registry must name the same key, so the tests that write here and
// those that read back share this constant.
constexpr const char16_t* kRegistryKey = u"SOFTWARE\\Kelvor\\Pandrik\\5.0";

std::u16string Numbered(const char16_t* prefix, int number)
{
    const std::string digits = std::to_string(number);
    return prefix + std::u16string(digits.begin(), digits.end());
}

// Narrows unit by unit without encoding anything, so it is right for ASCII text only; the labels
// and words passed to it are plain ASCII.
std::string Utf8(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// The engine text a word is stored as, in the form the registry read gives.
std::string StoredForm(const std::u16string& word)
{
    // The encoding mode is state shared by the engine's text functions, so it is put back after
    // the conversion. Left on escapes, it would change how later conversions in the same test come
    // out.
    const int saved = TextGetEncodingMode();
    TextSetEncodingMode(kEncodingEscapes);
    const std::string text = EngineTextFromWide(word, 4096);
    TextSetEncodingMode(saved);
    return text;
}

using testsupport::ScopedVariable;

class Histories : public AppModelsTest {
protected:
    // The registry is pointed at a temporary folder before the configuration is created, so that
    // nothing reaches the real one. The program path lies in a "prog" folder that is not made
    // here; the user folder test expects its fallback at "prog/user/" below the same temporary
    // folder.
    Histories()
    {
        RegistrySetFolder(registry.Path());
        const std::string exe = program.Path() + "/prog/Pandrik";
        DocConfigCreate(31, {}, std::u16string(exe.begin(), exe.end()));
        frame = toolkittest::MakeFrame(u"frame", 300, 200);
    }
    // The frame is destroyed only while its window still exists, and the configuration goes last.
    // The temporary folders are members, so they outlive this body and are still there during both
    // steps.
    ~Histories() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        DocConfigFree();
    }

    // Gives null when the window cannot be created, so callers check the result before using it. A
    // combo that failed has no window to look after it and is deleted here. The words go in one
    // after another, the first being the top of the list.
    CKvComboBox* MakeCombo(const Words& words = {})
    {
        auto* combo = new CKvComboBox(501, true);
        combo->GetButton()->SetPreferredSize(20, 20);
        if (!combo->Create(RECT {10, 10, 200, 30}, frame, WS_VISIBLE)) {
            delete combo;
            return nullptr;
        }
        for (const std::u16string& word : words)
            combo->AddItem(word.c_str(), nullptr, true);
        return combo;
    }
    // Reads through CollectComboItems, the function under test in CollectGivesEveryItemInOrder; if
    // that test fails, the list comparisons elsewhere cannot be relied on either.
    static Words Items(CKvComboBox* combo)
    {
        Words items;
        CollectComboItems(items, combo);
        return items;
    }
    // Counts from 1, so Series(u"w", 3) is w1, w2, w3, and the word at index 20 is w21.
    static Words Series(const char16_t* prefix, int count)
    {
        Words words;
        for (int number = 1; number <= count; ++number)
            words.push_back(Numbered(prefix, number));
        return words;
    }
    // A missing row reads as "<no row>" and not as an empty string, so a comparison with "" also
    // proves that the row exists.
    static std::string Stored(INT index = 0)
    {
        const char* value = DocConfigGet("Hist", index);
        return value ? value : "<no row>";
    }

    testsupport::TempDir registry;
    testsupport::TempDir program;
    toolkittest::TestFrame* frame = nullptr;
};

TEST_F(Histories, AddPutsTheWordOnTopWithoutRepeatsAndKeepsThirtyThree)
{
    // These strings are named outside the table because the cases keep only their c_str()
    // pointers, which must stay valid until the loop ends. 99 characters is the longest word
    // accepted; one more and the list stays as it was.
    const std::u16string word99(99, u'w');
    const std::u16string word100(100, u'w');
    struct Case {
        const char* what;
        Words before;
        const WCHAR* word;
        Words after;
    };
    Words full = Series(u"w", 33);
    // A full list w1 to w33 loses w33 and gains "new" in front, so it holds 33 words again.
    Words fullAfter = full;
    fullAfter.pop_back();
    fullAfter.insert(fullAfter.begin(), u"new");
    // Here w21 only changes place: it is taken out at index 20 and put in front, and w33 survives.
    // Cutting the list to size before removing the repeat would lose w33 for nothing.
    Words fullMoved = full;
    fullMoved.erase(fullMoved.begin() + 20);
    fullMoved.insert(fullMoved.begin(), u"w21");
    const Case cases[] = {
        {"an existing word moves to the top", {u"a", u"b", u"c"}, u"b", {u"b", u"a", u"c"}},
        {"the top word stays", {u"a", u"b"}, u"a", {u"a", u"b"}},
        {"a new word", {u"a", u"b", u"c"}, u"d", {u"d", u"a", u"b", u"c"}},
        {"into an empty list", {}, u"first", {u"first"}},
        {"the 34th word pushes out the oldest", full, u"new", fullAfter},
        {"an existing word of a full list", full, u"w21", fullMoved},
        {"99 characters", {u"a"}, word99.c_str(), {word99, u"a"}},
        {"100 characters", {u"a"}, word100.c_str(), {u"a"}},
        {"an empty word", {u"a"}, u"", {u"a"}},
        {"no word", {u"a"}, nullptr, {u"a"}},
        {"a word the engine writes with escapes", {u"a"}, u"Geb\u00E4ude", {u"Geb\u00E4ude", u"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo(c.before);
        ASSERT_NE(combo, nullptr);
        AddToHistoryCombo(c.word, combo);
        EXPECT_EQ(Items(combo), c.after);
        // Each case has a combo of its own, so no case sees the words left by the one before.
        combo->DestroyWindow();
    }
    // Without a combo the call has nothing to do; the test only asks that it returns.
    AddToHistoryCombo(u"word", nullptr);
}

TEST_F(Histories, SaveAndLoadGiveTheSameWordsAcrossAStart)
{
    // Words whose engine text is 99 and 100 bytes long, though both are under 100 characters.
    std::u16string bytes99;
    // Adds the umlaut while one more still leaves the stored form under 99 bytes, then fills up
    // with one-byte letters. With the umlaut stored as three bytes, as in "Geb\:aude" further
    // down, that gives 32 umlauts (96 bytes) and three letters: 99 bytes from 35 characters. The
    // limit is thus shown to count stored bytes, not characters.
    while (StoredForm(bytes99 + u'\u00E4').size() < 99)
        bytes99 += u'\u00E4';
    while (StoredForm(bytes99).size() < 99)
        bytes99 += u'a';
    const std::u16string bytes100 = bytes99 + u'a';
    ASSERT_EQ(StoredForm(bytes99).size(), 99u);
    ASSERT_EQ(StoredForm(bytes100).size(), 100u);
    ASSERT_LT(bytes100.size(), 100u);

    const Words shown {u"house", u"Geb\u00E4ude", u"two;parts", bytes100, bytes99, u"run",
        std::u16string(120, u'x'), u"stra\u00DFe"};
    // Three words are left out of the saved value: "two;parts" because it contains the separator
    // and would come back as two words, bytes100 and the 120 letters because they are too long.
    // The others keep their order.
    const Words kept {u"house", u"Geb\u00E4ude", bytes99, u"run", u"stra\u00DFe"};
    CKvComboBox* combo = MakeCombo(shown);
    ASSERT_NE(combo, nullptr);
    SaveHistoryCombo("Hist", combo, 2);
    EXPECT_EQ(Stored(2).find("house;Geb"), 0u);
    EXPECT_EQ(Stored(0), "") << "other sets' histories stay";

    // Through the registry, as from one start to the next.
    DocConfigSaveRegistry(HKEY_CURRENT_USER, kRegistryKey, true);
    // The configuration is dropped and made anew after the save. The empty row checked below shows
    // that the words loaded afterwards can come only from the registry.
    DocConfigFree();
    const std::string exe = program.Path() + "/prog/Pandrik";
    DocConfigCreate(31, {}, std::u16string(exe.begin(), exe.end()));
    EXPECT_EQ(Stored(2), "");
    DocConfigLoadRegistry(HKEY_CURRENT_USER, kRegistryKey, true);

    // Starts with an old item and typed text, to show that loading replaces the list instead of
    // adding to it and also clears the edit text.
    CKvComboBox* loaded = MakeCombo({u"old"});
    ASSERT_NE(loaded, nullptr);
    loaded->SetText(u"typed", false);
    LoadHistoryCombo("Hist", 2, loaded);
    EXPECT_EQ(Items(loaded), kept);
    // Filled with "?" beforehand, so that an empty result must have been written by GetText.
    WCHAR text[16] = u"?";
    loaded->GetText(text, 16);
    EXPECT_EQ(std::u16string(text), u"") << "the text is emptied";

    // Saving what was loaded stores the same value again.
    const std::string first = Stored(2);
    SaveHistoryCombo("Hist", loaded, 2);
    EXPECT_EQ(Stored(2), first);

    // An empty value empties the list.
    DocConfigSet("Hist", 3, "");
    LoadHistoryCombo("Hist", 3, loaded);
    EXPECT_TRUE(Items(loaded).empty());
    // A null combo is accepted by both functions, and saving from one must not overwrite the
    // stored row.
    LoadHistoryCombo("Hist", 2, nullptr);
    SaveHistoryCombo("Hist", nullptr, 2);
    EXPECT_EQ(Stored(2), first);
}

TEST_F(Histories, LoadTakesAtMostThirtyThreeWordsOfAStoredValue)
{
    struct Case {
        const char* what;
        std::string value;
        Words loaded;
    };
    // Builds "w1;w2;...;w500", 2391 bytes. That is far more than SaveHistoryCombo writes, so the
    // value is set directly in the configuration to test the loading limit by itself.
    std::string manyWords;
    for (int number = 1; number <= 500; ++number)
        manyWords += (number > 1 ? ";" : "") + std::string("w") + std::to_string(number);
    const std::string bytes99(99, 'a');
    const std::string bytes100(100, 'b');
    const Case cases[] = {
        {"500 short words", manyWords, Series(u"w", 33)},
        {"a 99-byte part stays, a 100-byte one goes", "one;" + bytes99 + ";" + bytes100 + ";two",
            {u"one", std::u16string(99, u'a'), u"two"}},
        {"empty parts are no words", ";one;;two;", {u"one", u"two"}},
        {"escapes are read back", "Geb\\:aude;x", {u"Geb\u00E4ude", u"x"}},
    };
    // One combo serves all the cases, so each load also has to clear away the words of the
    // previous one.
    CKvComboBox* combo = MakeCombo();
    ASSERT_NE(combo, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocConfigSet("Hist", 0, c.value.c_str());
        LoadHistoryCombo("Hist", 0, combo);
        EXPECT_EQ(Items(combo), c.loaded);
    }

    // The registry's value "Hist1" is the history of set 0; one of 500 words loads 33.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    const std::u16string wide(manyWords.begin(), manyWords.end());
    // The size is in bytes and includes the terminating null, as REG_SZ data requires.
    RegSetValueExW(key, u"Hist1", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
        DWORD((wide.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    // Emptied first, so that the 33 words found below must come from the registry value.
    DocConfigSet("Hist", 0, "");
    DocConfigLoadRegistry(HKEY_CURRENT_USER, kRegistryKey, true);
    LoadHistoryCombo("Hist", 0, combo);
    EXPECT_EQ(Items(combo), Series(u"w", 33));
}

TEST_F(Histories, ALongHistoryIsCutAfterTheLastWholeWordWithin512)
{
    // 33 words of 20 characters: 24 of them and their separators take 503 bytes, 25 take 524.
    Words words;
    for (int number = 1; number <= 33; ++number) {
        std::u16string word = Numbered(u"word", number);
        // Pads each word with dashes to exactly 20 characters, so the byte counts do not depend on
        // the number of digits.
        word.resize(20, u'-');
        words.push_back(word);
    }
    CKvComboBox* combo = MakeCombo(words);
    ASSERT_NE(combo, nullptr);
    SaveHistoryCombo("Hist", combo, 0);
    const std::string value = Stored(0);
    EXPECT_EQ(value.size(), 503u);
    EXPECT_EQ(value.substr(value.size() - 20), Utf8(words[23]));
    LoadHistoryCombo("Hist", 0, combo);
    EXPECT_EQ(Items(combo), Words(words.begin(), words.begin() + 24));

    // A value that fills the 511 bytes exactly keeps its last word.
    Words exact {std::u16string(99, u'a'), std::u16string(99, u'b'), std::u16string(99, u'c'),
        std::u16string(99, u'd'), std::u16string(99, u'e'), std::u16string(11, u'f'), u"g"};
    CKvComboBox* second = MakeCombo(exact);
    ASSERT_NE(second, nullptr);
    SaveHistoryCombo("Hist", second, 1);
    EXPECT_EQ(Stored(1).size(), 511u);
    EXPECT_EQ(Stored(1).substr(500), std::string(11, 'f'));
}

TEST_F(Histories, CollectGivesEveryItemInOrder)
{
    CKvComboBox* combo = MakeCombo({u"one", u"two", u"three"});
    ASSERT_NE(combo, nullptr);
    // The stale entry shows that the output is cleared before it is filled; the null call below
    // clears it as well and counts 0.
    Words items {u"stale"};
    EXPECT_EQ(CollectComboItems(items, combo), 3);
    EXPECT_EQ(items, (Words {u"one", u"two", u"three"}));
    EXPECT_EQ(CollectComboItems(items, nullptr), 0);
    EXPECT_TRUE(items.empty());
}

TEST_F(Histories, LabelledTreeItems)
{
    LanguageStrings english;
    const std::string file = std::string(PDK_BUILD_ROOT) + "/lang/pdk-en.lng";
    ASSERT_EQ(LoadLanguageFile(english, file.c_str()), 0) << file;
    SetCurrentLanguageTable(&english);
    auto* tree = new CKvTree(12, 3, 0);
    ASSERT_TRUE(tree->Create(RECT {0, 0, 200, 100}, frame));
    const KvTreeNode first = InsertRootTreeItem(tree, 61411);
    const KvTreeNode second = InsertRootTreeItem(tree, 61415);
    const KvTreeNode child = InsertChildTreeItem(tree, first, 61412, 3);
    const KvTreeNode later = InsertChildTreeItem(tree, first, 61413, 7);
    // The language table is withdrawn and freed before any text is compared, so the items must
    // have taken their labels when they were inserted.
    SetCurrentLanguageTable(nullptr);
    TextLngFree(english);

    CKvTreeDataModel* model = tree->GetModel();
    struct Case {
        KvTreeNode node;
        const WCHAR* text;
        KvTreeNode parent;
        INT value;
    };
    // Root items carry the value -1 and child items the value passed in. All have the id 0, since
    // they are titles and stand for no entry.
    const Case cases[] = {
        {first, u"Senses", model->GetRoot(), -1},
        {second, u"TOC", model->GetRoot(), -1},
        {child, u"Derived forms", first, 3},
        {later, u"Compounds", first, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        ASSERT_NE(c.node, nullptr);
        EXPECT_EQ(std::u16string(model->GetItemText(c.node, nullptr, -1)), c.text);
        EXPECT_EQ(model->GetParent(c.node), c.parent);
        const auto* data = dynamic_cast<tree_data*>(model->GetItemData(c.node));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetId(), 0u);
        EXPECT_EQ(data->GetValue(), c.value);
    }
    EXPECT_EQ(model->GetNextSibling(first), second) << "each is the last of its level";
    EXPECT_EQ(model->GetNextSibling(child), later);
    EXPECT_EQ(InsertRootTreeItem(nullptr, 61411), nullptr);
    EXPECT_EQ(InsertChildTreeItem(nullptr, first, 61411, 1), nullptr);
}

TEST_F(Histories, UserFolderFromTheDocumentsFolderElseBesideTheProgram)
{
    testsupport::TempDir home;
    const ScopedVariable homeVariable("HOME", home.Path());
    const ScopedVariable config("XDG_CONFIG_HOME", home.File("cfg"));
    std::filesystem::create_directories(home.File("cfg"));
    std::ofstream(home.File("cfg/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    const std::string personal = home.File("Docs/Pandrik/");
    const std::string besideProgram = program.Path() + "/prog/user/";
    // Copies the value on each call, so a comparison sees the current setting and holds no pointer
    // into the configuration.
    const auto dirUsr = [] { return std::string(DocConfigGet("DirUsr", 0)); };

    // A folder the user set is left as it is.
    DocConfigSet("DirUsr", 0, "/set/by/the/user/");
    EXPECT_TRUE(initUserDir());
    EXPECT_EQ(dirUsr(), "/set/by/the/user/");
    EXPECT_FALSE(std::filesystem::exists(personal));

    // The documents folder, made with the folders above it.
    DocConfigSet("DirUsr", 0, "");
    EXPECT_TRUE(initUserDir());
    EXPECT_EQ(dirUsr(), personal);
    EXPECT_TRUE(std::filesystem::is_directory(personal));

    // A documents folder that cannot hold the folder: beside the program.
    std::filesystem::remove_all(home.File("Docs"));
    // A plain file now has the name of the documents folder, so no folder can be made below it and
    // the fallback is taken. It succeeds, which is why no message box is expected.
    std::ofstream(home.File("Docs")) << "a file in the way";
    DocConfigSet("DirUsr", 0, "");
    EXPECT_TRUE(initUserDir());
    EXPECT_EQ(dirUsr(), besideProgram);
    EXPECT_TRUE(std::filesystem::is_directory(besideProgram));
    EXPECT_TRUE(headless::MessageBoxes().empty());

    // No documents folder at all (the shell folder stored empty): beside the program.
    std::filesystem::remove_all(program.Path() + "/prog");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                  u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    RegSetValueExW(key, u"Personal", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2);
    RegCloseKey(key);
    DocConfigSet("DirUsr", 0, "");
    EXPECT_TRUE(initUserDir());
    EXPECT_EQ(dirUsr(), besideProgram);

    // Neither can be made: the folder is still named, and the user is told once.
    std::filesystem::remove_all(program.Path() + "/prog");
    // The documents folder is still stored empty, so only the fallback is left, and a file in
    // place of "prog" blocks that too. The single message box counted below covers the whole test:
    // the earlier calls showed none.
    std::ofstream(program.Path() + "/prog") << "a file in the way";
    DocConfigSet("DirUsr", 0, "");
    EXPECT_FALSE(initUserDir());
    EXPECT_EQ(dirUsr(), besideProgram);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find(u"prog/user/"), std::u16string::npos);
}

} // namespace
} // namespace apptest
