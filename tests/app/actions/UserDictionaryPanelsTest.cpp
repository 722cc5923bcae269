// The user dictionary and user theme panels on the sample skin and the sample set.

#include "app/actions/PanelSupport.h"
#include "app/document/Histories.h"
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "platform/fs/FaultInjection.h"
#include "tests/engine/user/UserDictFixtures.h"
#include "tests/app/actions/PanelsFixture.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "tests/support/ScopedVariable.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <filesystem>
#include <functional>

namespace pdkdoctest {
namespace {

using UserDictionaryPanels = PanelsTest;

std::u16string EditText(CKvBaseEdit* edit)
{
    std::u16string text(64, u'\0');
    edit->GetText(text.data(), INT(text.size()));
    return text.c_str();
}

TEST_F(UserDictionaryPanels, OpeningTwicePreparesOnceAndRefillsTheList)
{
    Run(u"ShowUsrDict");
    PdkUserPanel& panel = m_userPanels.dictionary;
    ASSERT_TRUE(panel.frame);
    ASSERT_TRUE(panel.list);
    ASSERT_TRUE(panel.edit);
    EXPECT_TRUE(panel.frame->IsVisible(false));
    EXPECT_TRUE(panel.prepared);
    CKvListDataModel* model = panel.list->GetModel();
    ASSERT_TRUE(model);
    // Something typed and a row left over: the next opening empties the edit and refills.
    panel.edit->SetText(u"typed", false);
    panel.list->AddItem(u"stale row", nullptr, false);
    Run(u"ShowUsrDict");
    EXPECT_EQ(panel.list->GetModel(), model); // the model was given once
    EXPECT_EQ(EditText(panel.edit), u"");
    EXPECT_EQ(panel.list->GetModel()->GetCount(), 0); // the sample set has no user items
    Run(u"ShowUsrThm");
    ASSERT_TRUE(m_userPanels.themes.frame);
    EXPECT_TRUE(m_userPanels.themes.frame->IsVisible(false));
    EXPECT_NE(m_userPanels.themes.frame, panel.frame);
}

TEST_F(UserDictionaryPanels, OtherKindsSelectNeitherPanel)
{
    Run(u"ShowUsrDict");
    PdkUserPanel& panel = m_userPanels.dictionary;
    panel.edit->SetText(u"kept", false);
    for (const char16_t* kind : {u"36", u"0", u"-1"}) {
        Run(u"NewUsrThm", {{u"typ", kind}});
        Run(u"DelUsrThm", {{u"typ", kind}});
        Run(u"DoneUsrThm", {{u"typ", kind}});
    }
    EXPECT_EQ(EditText(panel.edit), u"kept");
    EXPECT_EQ(pdkactions::UserPanelOf(36), nullptr);
    EXPECT_EQ(pdkactions::UserPanelOf(43), &m_userPanels.dictionary);
    EXPECT_EQ(pdkactions::UserPanelOf(35), &m_userPanels.themes);
}

TEST_F(UserDictionaryPanels, DeletingFromAnEmptyListLeavesItEmpty)
{
    Run(u"ShowUsrThm");
    PdkUserPanel& panel = m_userPanels.themes;
    ASSERT_TRUE(panel.list);
    Run(u"DelUsrThm", {{u"typ", u"35"}});
    EXPECT_EQ(panel.list->GetModel()->GetCount(), 0);
    // Without a user dictionary a new item cannot be made: the list stays as it is and the edit
    // is emptied.
    panel.edit->SetText(u"text", false);
    Run(u"NewUsrThm", {{u"typ", u"35"}});
    EXPECT_EQ(panel.list->GetModel()->GetCount(), 0);
    EXPECT_EQ(EditText(panel.edit), u"");
}

TEST(UserDictionaryFields, TheSixEditsReplaceTheirFieldsAndTheOthersAreKept)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        PdkUserItemTexts shown;
        std::array<std::u16string, 6> edits; // morphology, form, pronunciation, style, variant,
                                             // information
        std::string letters;
        std::u16string fields;
    };
    const Case cases[] = {
        {"a new item takes the fields typed, in the fields' own order", {},
            {u"noun", u"", u"haUs", u"", u"", u"note"}, "mpi", u"noun\0haUs\0note\0"s},
        {"the entry and the other-field texts no edit shows stay",
            {"eo", u"head\0other\0"s, u"line\r\n"}, {u"", u"forms", u"", u"", u"", u""}, "efo",
            u"head\0forms\0other\0"s},
        {"an emptied edit drops its field", {"mp", u"verb\0pr\0"s, u""},
            {u"verb", u"", u"", u"", u"", u""}, "m", u"verb\0"s},
        {"nothing typed, nothing shown", {}, {}, "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PdkUserItemTexts merged = pdkactions::MergeUserFields(c.shown, c.edits);
        EXPECT_EQ(merged.letters, c.letters);
        EXPECT_EQ(merged.fields, c.fields);
        EXPECT_EQ(merged.lines, c.shown.lines);
    }
}

TEST_F(UserDictionaryPanels, TheFieldEditsArePreparedAndStartHidden)
{
    Run(u"ShowUsrDict");
    for (std::size_t i = 0; i < m_userPanels.fields.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(m_userPanels.fields[i]);
        EXPECT_EQ(m_userPanels.fields[i]->GetMaxLength(), pdkactions::kUserFieldEditLimit);
        EXPECT_EQ(EditText(m_userPanels.fields[i]), u"");
    }
    ASSERT_TRUE(m_userPanels.advancedHide);
    EXPECT_TRUE(m_userPanels.advancedHide->IsSelected());
    auto* fields = pdkpanels::ByName<CKvContainer>(u"UsrAdvFields");
    ASSERT_TRUE(fields);
    EXPECT_FALSE(fields->IsVisible(false)) << "the check box hides the fields";
    // Nothing is shown, so nothing is written.
    EXPECT_EQ(m_userPanels.shownItem, 0u);
    EXPECT_TRUE(pdkactions::StoreUserItem(true));
}

// The user's own dictionary of the program as it ships: the sample set names one for each
// direction ("ende-usr" for English to German) in the user folder. A word added through the panel
// with its translation and fields is found and shown, and is there again after a restart.
class UserDictionaryOnSample : public integtest::IntegrationTest {
protected:
    std::string Act(const WCHAR* name, const PanelParams& params = {})
    {
        return integtest::RunProgramAction(name, params);
    }
    // The program closed (its settings and user data written) and started again on the same
    // folders.
    void Restart()
    {
        End();
        for (const char* folder : {"data", "lang", "morf"})
            std::filesystem::remove(m_temp.File("prog/") + folder);
        StartOnSample();
    }
    // The program closed (its settings and user data written), its folders as before a start.
    void Stop()
    {
        End();
        for (const char* folder : {"data", "lang", "morf"})
            std::filesystem::remove(m_temp.File("prog/") + folder);
    }
    std::string UserFile() { return m_temp.File("user/ende-usr.udx"); }
    // The names in the user folder that end in "~" (a temporary file left behind).
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> left;
        for (const std::string& name : userfixtures::FilesIn(m_temp.File("user")))
            if (!name.empty() && name.back() == '~')
                left.push_back(name);
        return left;
    }
    // Looks `word` up and opens the themes' panel: its record, or null when the document is not
    // open or the panel lacks its list or edit.
    PdkUserPanelsState* ThemesAfterLookingUp(const char16_t* word)
    {
        CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
        if (!document || !document->IsOpen())
            return nullptr;
        document->FindWord(word, 0, 0, 0);
        Act(u"ShowUsrThm");
        PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
        return state && state->themes.list && state->themes.edit ? state : nullptr;
    }
    // The list's rows as texts.
    static std::vector<std::u16string> Rows(CKvListExt* list)
    {
        std::vector<std::u16string> rows;
        for (INT row = 0; list && row < list->GetModel()->GetCount(); ++row) {
            WCHAR text[128] = {};
            list->GetItemText(row, text, 127);
            rows.emplace_back(text);
        }
        return rows;
    }
    // A new item named `word` with `text` as its translation, saved with the panel's button.
    void AddWord(const std::u16string& word, const std::u16string& text)
    {
        PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
        ASSERT_TRUE(state && state->dictionary.list && state->dictionary.edit);
        Act(u"NewUsrThm", {{u"typ", u"43"}});
        CKvListCellEditor* cell = state->dictionary.list->GetEditor();
        ASSERT_TRUE(cell && cell->GetEdit());
        cell->GetEdit()->SetText(word.c_str(), false);
        state->dictionary.edit->SetText(text.c_str(), true);
        Act(u"DoneUsrThm", {{u"typ", u"43"}});
    }
    // The entry the main entry window shows, as text.
    static std::u16string ShownEntry()
    {
        CKvBaseEntryWnd* window = PdkBoundParts().dictEntry;
        return window ? std::u16string(window->GetTextBuffer(), std::size_t(window->GetTextBufferLength()))
                      : std::u16string();
    }
    static std::u16string TextOf(CKvBaseEdit* edit)
    {
        std::u16string text(512, u'\0');
        if (edit)
            edit->GetText(text.data(), INT(text.size()));
        return text.c_str();
    }
};

TEST_F(UserDictionaryOnSample, AWordOfTheUsersOwnIsFoundAndKeptOverARestart)
{
    StartOnSample();
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    document->FindWord(u"zorbix", 0, 0, 0);
    EXPECT_EQ(ShownEntry().find(u"Zauberding"), std::u16string::npos);

    // The panel: an empty list; a new item named in its cell, its translation and two fields.
    Act(u"ShowUsrDict");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.frame && state->dictionary.list && state->dictionary.edit);
    CKvListExt* list = state->dictionary.list;
    EXPECT_TRUE(state->dictionary.frame->IsVisible(false));
    EXPECT_EQ(list->GetModel()->GetCount(), 0);
    Act(u"NewUsrThm", {{u"typ", u"43"}});
    ASSERT_EQ(list->GetModel()->GetCount(), 1);
    ASSERT_EQ(list->GetSelectedIndex(), 0);
    CKvListCellEditor* cell = list->GetEditor();
    ASSERT_TRUE(cell && cell->GetEdit());
    cell->GetEdit()->SetText(u"zorbix", false);
    state->dictionary.edit->SetText(u"=Zauberding", true);
    ASSERT_TRUE(state->fields[0] && state->fields[2]);
    state->fields[0]->SetText(u"noun", true); // the morphology field
    state->fields[2]->SetText(u"zOrbIks", true); // the pronunciation field
    Act(u"DoneUsrThm", {{u"typ", u"43"}});
    EXPECT_TRUE(shelltest::Boxes().empty()) << "the user dictionary was saved";
    EXPECT_TRUE(std::filesystem::exists(m_temp.File("user/ende-usr.udx")));

    // Looked up, its entry shows with the translation and the fields.
    document->FindWord(u"zorbix", 0, 0, 0);
    std::u16string entry = ShownEntry();
    EXPECT_NE(entry.find(u"zorbix"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());
    EXPECT_NE(entry.find(u"Zauberding"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());
    EXPECT_NE(entry.find(u"zOrbIks"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());

    // Closed and started again: the word is still found, and the panel lists it with its fields.
    Restart();
    document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    document->FindWord(u"zorbix", 0, 0, 0);
    entry = ShownEntry();
    EXPECT_NE(entry.find(u"Zauberding"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());
    Act(u"ShowUsrDict");
    state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list);
    ASSERT_EQ(state->dictionary.list->GetModel()->GetCount(), 1);
    WCHAR headword[64] = {};
    state->dictionary.list->GetItemText(0, headword, 63);
    EXPECT_EQ(std::u16string(headword), u"zorbix");
    EXPECT_EQ(TextOf(state->fields[0]), u"noun");
    EXPECT_EQ(TextOf(state->fields[2]), u"zOrbIks");
    EXPECT_NE(TextOf(state->dictionary.edit).find(u"Zauberding"), std::u16string::npos);
}


// Deleting through the panel from a user dictionary of four items down to none: a middle item,
// the last, the first and the only one; the row before the deleted one (or the first) is
// selected and shown, the only one leaves the list and the edit empty, and the saved file holds
// what the list shows.
TEST_F(UserDictionaryOnSample, DeletingSelectsTheRowBeforeAndTheSavedFileFollows)
{
    const std::string path = UserFile();
    std::filesystem::create_directories(m_temp.File("user"));
    {
        UserDictionary dictionary;
        ASSERT_TRUE(UsrOpen(dictionary, path.c_str(), kUserTypeDictionary));
        userfixtures::Add(dictionary, "apple", u"=Apfel");
        userfixtures::Add(dictionary, "berry", u"=Beere");
        userfixtures::Add(dictionary, "cherry", u"=Kirsche");
        userfixtures::Add(dictionary, "date", u"=Dattel");
        ASSERT_TRUE(UsrClose(dictionary));
    }
    StartOnSample();
    Act(u"ShowUsrDict");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list && state->dictionary.edit);
    CKvListExt* list = state->dictionary.list;
    ASSERT_EQ(Rows(list), (std::vector<std::u16string> {u"apple", u"berry", u"cherry", u"date"}));
    struct Step {
        const char* what;
        INT row; // selected, then deleted
        std::vector<std::u16string> rows;
        INT selected;
        const char16_t* shown; // in the edit
    };
    const Step steps[] = {
        {"a middle item", 1, {u"apple", u"cherry", u"date"}, 0, u"Apfel"},
        {"the last item", 2, {u"apple", u"cherry"}, 1, u"Kirsche"},
        {"the first item", 0, {u"cherry"}, 0, u"Kirsche"},
        {"the only item", 0, {}, -1, u""},
        {"nothing left", 0, {}, -1, u""},
    };
    shelltest::Boxes().clear();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (list->GetModel()->GetCount() > step.row)
            list->SetSelectedIndex(step.row, true);
        // A field typed for the item deleted: none of the items has one, so every field shows
        // empty after the deletion, also when no item is left to show.
        if (state->fields[0] && list->GetModel()->GetCount() > 0)
            state->fields[0]->SetText(u"noun", false);
        Act(u"DelUsrThm", {{u"typ", u"43"}});
        EXPECT_EQ(Rows(list), step.rows);
        EXPECT_EQ(list->GetSelectedIndex(), step.selected);
        for (CKvBaseEdit* field : state->fields)
            EXPECT_TRUE(!field || TextOf(field).empty());
        const std::u16string shown = TextOf(state->dictionary.edit);
        if (*step.shown)
            EXPECT_NE(shown.find(step.shown), std::u16string::npos) << toolkittest::Narrow(shown.c_str());
        else
            EXPECT_EQ(shown, u"");
        if (step.rows.size() == 2u) {
            // Saved half way: the file holds the two left.
            Act(u"DoneUsrThm", {{u"typ", u"43"}});
            UserDictionary saved;
            ASSERT_TRUE(UsrOpen(saved, path.c_str(), kUserTypeDictionary));
            EXPECT_EQ(userfixtures::Contents(saved),
                (std::map<std::string, std::u16string> {{"apple", u"=Apfel\r\n"}, {"cherry", u"=Kirsche\r\n"}}));
        }
    }
    EXPECT_TRUE(shelltest::Boxes().empty());
    Restart();
    Act(u"ShowUsrDict");
    state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list);
    EXPECT_TRUE(Rows(state->dictionary.list).empty());
}

// A user dictionary left damaged (cut short, a header of garbage, a sound header whose counts or
// index disagree with the file): the program starts, the panel shows what could be read, names
// the file and says it is kept read-only, offers no add, edit or delete, and once the program has
// ended the file's bytes are what they were.
TEST_F(UserDictionaryOnSample, ADamagedUserDictionaryOpensReadOnlyAndIsNeverWritten)
{
    const std::string path = UserFile();
    std::filesystem::create_directories(m_temp.File("user"));
    {
        UserDictionary dictionary;
        ASSERT_TRUE(UsrOpen(dictionary, path.c_str(), kUserTypeDictionary));
        userfixtures::Add(dictionary, "spa", u"=Kurort");
        userfixtures::Add(dictionary, "tea", u"=Tee");
        ASSERT_TRUE(UsrClose(dictionary));
    }
    const std::string good = userfixtures::ReadBytes(path);
    ASSERT_GT(good.size(), kUserHeaderSize);
    const auto withNumber = [&good](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct Damage {
        const char* what;
        std::string bytes;
    };
    const Damage damages[] = {
        {"cut short in its index", good.substr(0, good.size() - 3)},
        {"cut short in its header", good.substr(0, 40)},
        {"a header of garbage", std::string(kUserHeaderSize, '\xA5') + good.substr(kUserHeaderSize)},
        {"a count larger than the index holds", withNumber(kUserCountField, 9)},
        {"a count of four billion", withNumber(kUserCountField, 0xFFFFFFFF)},
        {"an index past the end of the file", withNumber(kUserIndexOffsetField, 0x100000)},
    };
    const std::u16string widePath(path.begin(), path.end());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        userfixtures::WriteBytes(path, damage.bytes);
        StartOnSample();
        CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
        ASSERT_TRUE(document && document->IsOpen());
        shelltest::Boxes().clear();
        Act(u"ShowUsrDict");
        PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
        ASSERT_TRUE(state && state->dictionary.frame && state->dictionary.list);
        EXPECT_TRUE(state->dictionary.frame->IsVisible(false));
        ASSERT_EQ(shelltest::Boxes().size(), 1u);
        const std::u16string& told = shelltest::Boxes().front();
        EXPECT_NE(told.find(widePath), std::u16string::npos) << toolkittest::Narrow(told.c_str());
        EXPECT_NE(told.find(u"read-only"), std::u16string::npos);
        EXPECT_TRUE(state->dictionary.readOnly);

        // Nothing can be added, typed, deleted or saved.
        CKvListExt* list = state->dictionary.list;
        const std::vector<std::u16string> rows = Rows(list);
        EXPECT_LE(rows.size(), 2u);
        EXPECT_FALSE(state->dictionary.edit->IsEditable());
        for (CKvBaseEdit* field : state->fields)
            EXPECT_FALSE(field && field->IsEditable());
        for (const char16_t* button : {u"UDNew", u"UDDelete", u"UDSave"}) {
            auto* component = pdkpanels::ByName<CKvContainer>(button);
            EXPECT_TRUE(component && component->IsDisabled()) << toolkittest::Narrow(button);
        }
        Act(u"NewUsrThm", {{u"typ", u"43"}});
        EXPECT_EQ(Rows(list), rows);
        Act(u"DelUsrThm", {{u"typ", u"43"}});
        EXPECT_EQ(Rows(list), rows);
        state->dictionary.edit->SetText(u"=changed", true);
        Act(u"DoneUsrThm", {{u"typ", u"43"}});
        // Opened again: told once, still locked. A lookup still works.
        Act(u"ShowUsrDict");
        EXPECT_EQ(shelltest::Boxes().size(), 1u);
        EXPECT_FALSE(state->dictionary.edit->IsEditable());
        document->FindWord(u"house", 0, 0, 0);
        EXPECT_NE(ShownEntry().find(u"house"), std::u16string::npos);

        Stop();
        EXPECT_EQ(userfixtures::ReadBytes(path), damage.bytes) << "the user's file is untouched";
        EXPECT_TRUE(Leftovers().empty());
    }
    // A sound file again: the panel takes changes as usual.
    userfixtures::WriteBytes(path, good);
    StartOnSample();
    shelltest::Boxes().clear();
    Act(u"ShowUsrDict");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list);
    EXPECT_TRUE(shelltest::Boxes().empty());
    EXPECT_FALSE(state->dictionary.readOnly);
    EXPECT_TRUE(state->dictionary.edit->IsEditable());
    EXPECT_EQ(Rows(state->dictionary.list), (std::vector<std::u16string> {u"spa", u"tea"}));
}

TEST(UserGroupNames, TheReservedGroupsAreListedUnderTheUsersNames)
{
    struct Case {
        std::u16string stored;
        std::u16string shown;
    };
    const Case cases[] = {
        {u"$History", u"Recently looked up"},
        {u"$Default", u"My words"},
        {u"$history", u"$history"}, // only the exact reserved names
        {u"$History2", u"$History2"},
        {u"Kitchen", u"Kitchen"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.stored.c_str()));
        EXPECT_EQ(ShownGroupName(c.stored), c.shown);
    }
}

// The words looked up are kept in the themes' reserved group "$History": the themes' panel lists
// it under the user's name for it, and saving the panel or adding a word to that row keeps the
// group under its own name, so the lookups go on filling that one group.
TEST_F(UserDictionaryOnSample, TheHistoryGroupIsListedUnderItsUsersNameAndKeepsItsOwn)
{
    StartOnSample();
    PdkUserPanelsState* state = ThemesAfterLookingUp(u"house");
    ASSERT_TRUE(state);
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    const std::vector<std::u16string> listed {ShownGroupName(u"$History")};
    ASSERT_EQ(Rows(state->themes.list), listed);
    ASSERT_EQ(state->themes.list->GetSelectedIndex(), 0);
    Act(u"DoneUsrThm", {{u"typ", u"35"}});
    Act(u"AddUsrThm");
    document->FindWord(u"tree", 0, 0, 0);
    Restart();
    state = ThemesAfterLookingUp(u"apple");
    ASSERT_TRUE(state);
    // A group renamed to the listed name would stand beside a new "$History" here.
    EXPECT_EQ(Rows(state->themes.list), listed);
}

// The themes' edit shows the chosen theme's lines, and a save writes the edit to the theme it
// shows only: the looked-up words of the history survive a save, also one made after another
// theme's text was typed and the history chosen again.
TEST_F(UserDictionaryOnSample, SavingTheThemesWritesEachThemesOwnLines)
{
    StartOnSample();
    PdkUserPanelsState* state = ThemesAfterLookingUp(u"house");
    ASSERT_TRUE(state);
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    CKvListExt* list = state->themes.list;
    const auto linesOf = [&](const std::u16string& shownName) {
        const std::vector<std::u16string> rows = Rows(list);
        const auto at = std::find(rows.begin(), rows.end(), shownName);
        if (at == rows.end())
            return std::u16string(u"(no row)");
        auto* item = dynamic_cast<CKvNumListDataItem*>(
            list->GetModel()->GetItemData(INT(at - rows.begin())));
        std::string letters;
        std::u16string fields;
        std::u16string lines;
        if (!item || !document->GetUserItemTexts(EntryId(item->GetNumber()), &letters, &fields, &lines))
            return std::u16string(u"(no item)");
        return lines;
    };
    const std::u16string historyName = ShownGroupName(u"$History");
    const std::u16string history = linesOf(historyName);
    ASSERT_NE(history.find(u"house"), std::u16string::npos);
    EXPECT_EQ(TextOf(state->themes.edit), history);
    Act(u"DoneUsrThm", {{u"typ", u"35"}});
    EXPECT_EQ(linesOf(historyName), history);

    // A new theme typed and saved; the history chosen again shows its own lines, and is saved.
    Act(u"NewUsrThm", {{u"typ", u"35"}});
    const INT added = list->GetSelectedIndex();
    ASSERT_GE(added, 0);
    state->themes.edit->SetText(u"kettle", true);
    Act(u"DoneUsrThm", {{u"typ", u"35"}});
    const std::u16string addedName = Rows(list)[std::size_t(added)];
    EXPECT_EQ(linesOf(addedName), u"kettle\r\n"); // each line stored ended
    const std::vector<std::u16string> rows = Rows(list);
    list->SetSelectedIndex(
        INT(std::find(rows.begin(), rows.end(), historyName) - rows.begin()), true);
    EXPECT_EQ(TextOf(state->themes.edit), history);
    Act(u"DoneUsrThm", {{u"typ", u"35"}});
    EXPECT_EQ(linesOf(historyName), history);
    EXPECT_EQ(linesOf(addedName), u"kettle\r\n"); // each line stored ended

    // Opened again after a restart: the history's words are still there.
    Restart();
    document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    Act(u"ShowUsrThm");
    state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->themes.list);
    list = state->themes.list;
    EXPECT_NE(linesOf(historyName).find(u"house"), std::u16string::npos);
    EXPECT_EQ(linesOf(addedName), u"kettle\r\n"); // each line stored ended
}

// The user relations (themes) file left damaged: the theme panel is locked and names it, the
// lookups, which keep their history in that file, go on, and the file is never written.
TEST_F(UserDictionaryOnSample, ADamagedThemesFileLocksTheThemePanelAndIsNeverWritten)
{
    const std::string path = m_temp.File("user/ende-rel.uth");
    std::filesystem::create_directories(m_temp.File("user"));
    const std::string damaged = std::string("Kelvor user relations") + std::string(20, '\0') + "garbage";
    userfixtures::WriteBytes(path, damaged);
    StartOnSample();
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    document->FindWord(u"house", 0, 0, 0);
    shelltest::Boxes().clear();
    Act(u"ShowUsrThm");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->themes.frame && state->themes.list && state->themes.edit);
    ASSERT_EQ(shelltest::Boxes().size(), 1u);
    EXPECT_NE(shelltest::Boxes().front().find(std::u16string(path.begin(), path.end())),
        std::u16string::npos);
    EXPECT_TRUE(state->themes.readOnly);
    EXPECT_FALSE(state->themes.edit->IsEditable());
    auto* add = pdkpanels::ByName<CKvContainer>(u"ThmNew");
    EXPECT_TRUE(add && add->IsDisabled());
    Act(u"NewUsrThm", {{u"typ", u"35"}});
    EXPECT_TRUE(Rows(state->themes.list).empty());
    // The user dictionary beside it is sound and stays open to changes.
    Act(u"ShowUsrDict");
    EXPECT_FALSE(state->dictionary.readOnly);
    EXPECT_EQ(shelltest::Boxes().size(), 1u);
    document->FindWord(u"tree", 0, 0, 0);
    Stop();
    EXPECT_EQ(userfixtures::ReadBytes(path), damaged);
    EXPECT_TRUE(Leftovers().empty());
}

// Changes that cannot be saved when the program closes, or when another set replaces the open
// one, are not lost without a word: the message names the dictionary's file and the copy that
// holds them, and the own file stays as it was.
TEST_F(UserDictionaryOnSample, ChangesThatCannotBeSavedWhenTheSetGoesAreKeptInACopyAndTold)
{
    for (const bool switchSets : {false, true}) {
        SCOPED_TRACE(switchSets ? "another set chosen" : "the program closed");
        const std::u16string first = switchSets ? u"gamma" : u"alpha";
        const std::u16string second = switchSets ? u"delta" : u"beta";
        StartOnSample();
        Act(u"ShowUsrDict");
        AddWord(first, u"=Eins");
        const std::string saved = userfixtures::ReadBytes(UserFile());
        ASSERT_FALSE(saved.empty());
        FsFaultAdd(
            {FsOperation::Write, u"*ende-usr.ud~", ERROR_DISK_FULL, kFaultAlways, std::nullopt});
        AddWord(second, u"=Zwei");
        shelltest::Boxes().clear();
        // The copy goes to "Pandrik/" of the user's documents folder (here the test's own home;
        // the temporary folder too, should it be used).
        const std::string home = m_temp.File(switchSets ? "home2" : "home1");
        const std::string keptIn = home + "/Pandrik/";
        std::filesystem::create_directories(keptIn);
        const testsupport::ScopedVariable homeVariable("HOME", home);
        const testsupport::ScopedVariable configVariable("XDG_CONFIG_HOME", home + "/.config");
        const testsupport::ScopedVariable tmpdir("TMPDIR", home);
        ASSERT_EQ(PersonalProgramFolder(), std::u16string(keptIn.begin(), keptIn.end()));
        const std::string copy = keptIn + "ende-usr (unsaved).udx";
        if (switchSets) {
            CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
            ASSERT_TRUE(document);
            DocConfigSet("Dict", 1, "German - English|DE-EN:de:en:*de-en-sample::*en-de-sample:");
            document->GetOptions().setCount = 2;
            EXPECT_TRUE(document->SelectDictionarySet(1));
        } else {
            Stop();
        }

        ASSERT_EQ(shelltest::Boxes().size(), 1u);
        const std::u16string& box = shelltest::Boxes().front();
        for (const std::string& named : {UserFile(), copy})
            EXPECT_NE(box.find(std::u16string(named.begin(), named.end())), std::u16string::npos)
                << named;
        FsFaultClear();
        EXPECT_EQ(userfixtures::ReadBytes(UserFile()), saved);
        UserDictionary kept;
        ASSERT_TRUE(UsrOpen(kept, copy.c_str(), kUserTypeDictionary));
        for (const std::u16string& word : {first, second})
            EXPECT_NE(UsrFindItem(kept, std::string(word.begin(), word.end()).c_str()), 0u);
        EXPECT_TRUE(Leftovers().empty());
        if (switchSets)
            Stop();
        shelltest::Boxes().clear();
    }
}

// A save that fails (a folder that takes no new file, a full disk, the file replaced by a folder):
// the user is told, the list and the dictionary keep every word, the old file stays as it was,
// and the next save once the cause is gone writes everything.
TEST_F(UserDictionaryOnSample, AFailedSaveTellsTheUserAndKeepsTheWordsAndTheOldFile)
{
    StartOnSample();
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    Act(u"ShowUsrDict");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list);
    shelltest::Boxes().clear();
    AddWord(u"alpha", u"=Eins");
    ASSERT_TRUE(shelltest::Boxes().empty());
    const std::string path = UserFile();
    std::string saved = userfixtures::ReadBytes(path);
    ASSERT_FALSE(saved.empty());

    struct Case {
        const char* what;
        std::function<void()> cause;
        std::function<void()> mend;
    };
    // The tests run with rights that ignore a folder's permissions, so the folder's refusal and
    // the full disk are the file system's own errors, injected.
    const Case cases[] = {
        {"a read-only folder",
            [] {
                FsFaultAdd({FsOperation::Open, u"*ende-usr.ud~", ERROR_ACCESS_DENIED, kFaultAlways,
                    std::nullopt});
            },
            [] { FsFaultClear(); }},
        {"a full disk",
            [] {
                FsFaultAdd({FsOperation::Write, u"*ende-usr.ud~", ERROR_DISK_FULL, kFaultAlways,
                    DWORD {7}});
            },
            [] { FsFaultClear(); }},
        {"the file replaced by a folder",
            [&path] {
                std::filesystem::remove(path);
                std::filesystem::create_directories(path + "/inside");
            },
            [&path, &saved] {
                std::filesystem::remove_all(path);
                userfixtures::WriteBytes(path, saved);
            }},
    };
    std::vector<std::u16string> words {u"alpha"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string word = u"word" + std::u16string(1, char16_t(u'a' + n++));
        saved = userfixtures::ReadBytes(path); // as the last save left it
        c.cause();
        const bool folder = std::filesystem::is_directory(path);
        AddWord(word, u"=Wort");
        words.push_back(word);
        EXPECT_EQ(shelltest::Boxes(), std::vector<std::u16string> {pdkactions::kUserSaveFailedText});
        shelltest::Boxes().clear();
        EXPECT_EQ(Rows(state->dictionary.list), words) << "the list keeps every word";
        document->FindWord(word.c_str(), 0, 0, 0);
        EXPECT_NE(ShownEntry().find(u"Wort"), std::u16string::npos) << "the dictionary has it";
        if (folder)
            EXPECT_TRUE(std::filesystem::exists(path + "/inside"));
        else
            EXPECT_EQ(userfixtures::ReadBytes(path), saved) << "the old file, byte for byte";
        EXPECT_TRUE(Leftovers().empty());
        c.mend();
        Act(u"ShowUsrDict");
    }
    // The cause gone, the next save writes every word, and a restart finds them.
    Act(u"DoneUsrThm", {{u"typ", u"43"}});
    EXPECT_TRUE(shelltest::Boxes().empty());
    Restart();
    Act(u"ShowUsrDict");
    state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list);
    EXPECT_EQ(Rows(state->dictionary.list), words);
}

// A text longer than an item holds is refused by the dictionary: the user is told, and the item
// keeps what it held.
TEST_F(UserDictionaryOnSample, AnItemTooLongToStoreIsToldAndKeepsItsText)
{
    StartOnSample();
    Act(u"ShowUsrDict");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list && state->dictionary.edit);
    shelltest::Boxes().clear();
    AddWord(u"alpha", u"=Eins");
    ASSERT_TRUE(shelltest::Boxes().empty());
    state->dictionary.edit->SetText((u"=" + std::u16string(600, u'x')).c_str(), true);
    Act(u"DoneUsrThm", {{u"typ", u"43"}});
    EXPECT_EQ(shelltest::Boxes(), std::vector<std::u16string> {pdkactions::kUserItemNotStoredText});
    std::u16string lines;
    ASSERT_TRUE(CPdkDoc::GetCurrentPdkDoc()->GetUserItemTexts(state->shownItem, nullptr, nullptr, &lines));
    EXPECT_NE(lines.find(u"Eins"), std::u16string::npos);
}

} // namespace
} // namespace pdkdoctest
