// The settings, About and system information frames on the sample skin: the settings bound once
// and refreshed on every opening, About raised, the system information listed and copied to the
// clipboard, the version, and bad values from the settings that the panels show sanely and never
// write back unasked.

#include "app/actions/ViewOptions.h"
#include "app/models/CListSystRenderer.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/OptionLetters.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/Clipboard.h"
#include "platform/shell/Clipboard.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/reg/Registry.h"
#include "platform/shell/GlobalMemory.h"
#include "tests/app/actions/TeachHelpFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <cstring>

namespace pdkdoctest {
namespace {

// What the sample skin asks of "SetFont", one line per call: the face and the height given.
std::vector<std::u16string>& FontRequests()
{
    static std::vector<std::u16string> requests;
    return requests;
}

WCHAR* RecordSetFont(CKvMapStringToPtr* params, void* context)
{
    std::u16string line;
    for (const WCHAR* name : {u"fontName", u"fontHeight"}) {
        const KvWideText value = EvaluateActionParam(params, name, context);
        line += std::u16string(name) + u"=" + (value ? value.get() : u"-") + u" ";
    }
    FontRequests().push_back(line);
    return nullptr;
}

class SettingsFrames : public TeachHelpTest {
protected:
    static constexpr char16_t kKey[] = u"SOFTWARE\\Kelvor\\Pandrik\\5.0";
    static void SetRegistryValue(const char16_t* name, const std::u16string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
            DWORD((value.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    static std::u16string RegistryValue(const char16_t* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"<no key>";
        std::vector<char16_t> buffer(2048, 0);
        DWORD type = 0;
        DWORD size = DWORD(buffer.size() * sizeof(char16_t));
        const LSTATUS status = RegQueryValueExW(
            key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        RegCloseKey(key);
        buffer.back() = 0;
        return status == ERROR_SUCCESS ? std::u16string(buffer.data()) : u"<none>";
    }
    void TearDown() override
    {
        while (DocCurrentLanguage() >= 0)
            DocCloseLanguage();
        TeachHelpTest::TearDown();
    }
    std::u16string TextOf(const WCHAR* name)
    {
        auto* model = Find<CKvTextDataModel>(name);
        if (!model)
            return u"<none>";
        std::u16string text(2048, u'\0');
        model->GetText(text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }
    static std::string Clipboard()
    {
        if (!OpenClipboard(nullptr))
            return "<closed>";
        std::string text = "<none>";
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            const char* bytes = static_cast<const char*>(GlobalLock(data));
            text = bytes ? std::string(bytes, strnlen(bytes, GlobalSize(data))) : "<locked>";
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }
    static void PutOnClipboard(const char* text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, GlobalAllocAnsiText(text));
        CloseClipboard();
    }
};

TEST_F(SettingsFrames, TheSettingsAreFilledOnceAndTheirOptionsOnEveryOpening)
{
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    DocConfigSet("ActFont", 0, "DejaVu Sans:12:0:400:0:");
    m_document->SetViewOptions(pdkactions::kViewSettRef);
    Run(u"ShowSettings", {{u"owner", u"Main"}});
    auto* frame = Find<CKvFrame>(u"SettingsDlg");
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsVisible(false));
    auto* sizes = Find<CKvComboBox>(u"FontSizeCombo");
    auto* faces = Find<CKvComboBox>(u"FontCombo");
    auto* languages = Find<CKvComboBox>(u"LangCombo");
    ASSERT_TRUE(sizes && faces && languages);
    EXPECT_EQ(sizes->GetItemCount(), 14);
    EXPECT_EQ(sizes->GetSelectedIndex(), 12 - 6);
    EXPECT_GT(faces->GetItemCount(), 0);
    EXPECT_GE(faces->FindString(u"DejaVu Sans"), 0);
    EXPECT_EQ(faces->GetSelectedIndex(), faces->FindString(u"DejaVu Sans"));
    EXPECT_GE(languages->GetItemCount(), 1);
    EXPECT_EQ(TextOf(u"UserDir"), Wide(m_user.Path() + "/"));
    auto ticked = [this](const WCHAR* name) { return Find<CKvSelectableModel>(name)->IsSelected(); };
    EXPECT_TRUE(ticked(u"SettRef"));
    EXPECT_FALSE(ticked(u"SettFull"));

    // The second opening rebuilds no list; it only refreshes the two options.
    sizes->AddItem(u"99", nullptr, true);
    m_document->SetViewOptions(pdkactions::kViewSettFull);
    Run(u"ShowSettings");
    EXPECT_EQ(sizes->GetItemCount(), 15);
    EXPECT_FALSE(ticked(u"SettRef"));
    EXPECT_TRUE(ticked(u"SettFull"));
}

// "Keep the main window on top" takes at once: ticked, the main frame stays on top and the view
// option that is kept at close is set; unticked, both are undone. Opening the settings again
// shows the option without changing it.
TEST_F(SettingsFrames, KeepingTheMainWindowOnTopTakesAtOnce)
{
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    m_script.RegisterAction(u"SetOptView", &pdkactions::SetOptView);
    m_document->SetViewOptions(0);
    Run(u"ShowSettings", {{u"owner", u"Main"}});
    auto* onTop = Find<CKvSelectableModel>(u"SettRef");
    ASSERT_TRUE(onTop && m_parts.mainFrame);
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        onTop->SetSelected(tick, true); // as a click does
        EXPECT_EQ((m_document->GetViewOptions() & pdkactions::kViewOnTop) != 0, tick);
        EXPECT_EQ(m_parts.mainFrame->IsOnTop(), tick);
        Run(u"ShowSettings");
        EXPECT_EQ(onTop->IsSelected(), tick);
        EXPECT_EQ(m_parts.mainFrame->IsOnTop(), tick);
    }
}

// "Show the full-text results beside the entry" sets and clears the view option that lookups
// follow, and the next opening shows it as it is.
TEST_F(SettingsFrames, TheFullTextResultsBoxSetsItsOption)
{
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    m_script.RegisterAction(u"SetOptView", &pdkactions::SetOptView);
    m_document->SetViewOptions(pdkactions::kViewOnTop);
    Run(u"ShowSettings", {{u"owner", u"Main"}});
    auto* box = Find<CKvSelectableModel>(u"SettFull");
    ASSERT_TRUE(box);
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        box->SetSelected(tick, true);
        EXPECT_EQ(m_document->GetViewOptions(),
            pdkactions::kViewOnTop | (tick ? pdkactions::kViewFullTextResults : 0u));
        Run(u"ShowSettings");
        EXPECT_EQ(box->IsSelected(), tick);
    }
}

// The entry font boxes change the entry font: a face chosen in "FontCombo" and a size in
// "FontSizeCombo" each reach "SetFont", and filling them when the frame opens reaches nothing.
TEST_F(SettingsFrames, TheEntryFontBoxesSetTheFont)
{
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    DocConfigSet("ActFont", 0, "DejaVu Sans:12:0:400:0:");
    m_script.RegisterAction(u"SetFont", &RecordSetFont);
    FontRequests().clear();
    Run(u"ShowSettings", {{u"owner", u"Main"}});
    auto* sizes = Find<CKvComboBox>(u"FontSizeCombo");
    auto* faces = Find<CKvComboBox>(u"FontCombo");
    ASSERT_TRUE(sizes && faces);
    EXPECT_EQ(FontRequests(), std::vector<std::u16string> {});
    const INT face = faces->FindString(u"DejaVu Sans");
    ASSERT_GE(face, 0);
    struct Case {
        const char* what;
        CKvComboBox* box;
        INT row;
        std::u16string request;
    };
    const Case cases[] = {
        {"a size", sizes, sizes->FindString(u"16"), u"fontName=- fontHeight=16 "},
        {"a face", faces, face, u"fontName=DejaVu Sans fontHeight=- "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontRequests().clear();
        ASSERT_GE(c.row, 0);
        c.box->SelectItem(c.row);
        EXPECT_EQ(FontRequests(), std::vector<std::u16string> {c.request});
    }
}

TEST_F(SettingsFrames, AboutIsRaisedAndTheVersionIsTheProjects)
{
    const std::string version = std::string("Kelvor Pandrik 5, ver. ") + PDK_PROJECT_VERSION;
    EXPECT_EQ(Run(u"GetVersion"), version);
    Run(u"ShowAbout");
    auto* about = Find<CKvFrame>(u"AboutFrame");
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->IsVisible(false));
    EXPECT_EQ(TextOf(u"AboutVersion"), Wide(version));
    RECT first {};
    GetWindowRect(about->GetSafeHwnd(), &first);
    SetWindowPos(about->GetSafeHwnd(), nullptr, first.left + 30, first.top + 20, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER);
    Run(u"ShowAbout");
    RECT second {};
    GetWindowRect(about->GetSafeHwnd(), &second);
    EXPECT_TRUE(about->IsVisible(false));
    EXPECT_EQ(second.left, first.left + 30) << "a visible About frame is only raised, not centred";
}

TEST_F(SettingsFrames, TheSystemInformationIsListedAndCopied)
{
    Run(u"ShowSystInfo");
    auto* list = Find<CKvListExt>(u"SystErrList");
    ASSERT_TRUE(list);
    EXPECT_TRUE(Find<CKvFrame>(u"SysInfo")->IsVisible(false));
    EXPECT_NE(dynamic_cast<CListSystRenderer*>(list->GetRenderer()), nullptr);
    const std::vector<std::string> lines = pdkactions::SystemInfoLines();
    ASSERT_EQ(list->GetModel()->GetCount(), INT(lines.size()));
    std::size_t bytes = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WCHAR text[300] = {};
        list->GetItemText(INT(i), text, 299);
        EXPECT_EQ(std::u16string(text), Wide(lines[i]));
        EXPECT_NE(lines[i].find('\t'), std::string::npos) << lines[i];
        EXPECT_LE(std::u16string(text).size(), pdkactions::kSystemInfoLineMax);
        bytes += lines[i].size() + 1;
    }
    EXPECT_LE(bytes, pdkactions::kSystemInfoBytes);
    EXPECT_EQ(lines.front().rfind("Version\tKelvor Pandrik 5, ver. ", 0), 0u);
    // A second showing keeps the one renderer and lists the lines anew.
    CKvListCellRenderer* renderer = list->GetRenderer();
    Run(u"ShowSystInfo");
    EXPECT_EQ(list->GetRenderer(), renderer);
    EXPECT_EQ(list->GetModel()->GetCount(), INT(lines.size()));

    PutOnClipboard("before");
    Run(u"CopySystInfo");
    const std::string copied = Clipboard();
    EXPECT_EQ(copied.rfind("Version\tKelvor Pandrik 5, ver. ", 0), 0u);
    EXPECT_EQ(copied.back(), '\n');
    EXPECT_NE(copied.find("\nSystem\t"), std::string::npos);
}

TEST_F(SettingsFrames, CopyingKeepsEveryByteAndAnEmptyTextLeavesTheClipboard)
{
    PutOnClipboard("before");
    EXPECT_FALSE(pdkactions::CopySystemInfoText(std::string(1, '\0')));
    EXPECT_FALSE(pdkactions::CopySystemInfoText(""));
    EXPECT_EQ(Clipboard(), "before");

    // A full text: lines of 99 bytes and their terminators up to 2,047 bytes, then the empty line.
    std::string full;
    std::string expected;
    for (char letter = 'a'; full.size() + 100 <= pdkactions::kSystemInfoBytes - 1; ++letter) {
        const std::string line = "n\t" + std::string(97, letter);
        full += line + '\0';
        expected += line + '\n';
    }
    const std::size_t rest = pdkactions::kSystemInfoBytes - 1 - full.size();
    ASSERT_GT(rest, 1u);
    full += std::string(rest - 1, 'z') + '\0';
    expected += std::string(rest - 1, 'z') + '\n';
    full += '\0';
    ASSERT_EQ(full.size(), pdkactions::kSystemInfoBytes);
    EXPECT_TRUE(pdkactions::CopySystemInfoText(full));
    EXPECT_EQ(Clipboard(), expected);
    EXPECT_EQ(expected.size(), pdkactions::kSystemInfoBytes - 1);
    EXPECT_EQ(pdkactions::SystemInfoText({"a\tb", "c\td"}), std::string("a\tb\0c\td\0\0", 9));
}

TEST_F(SettingsFrames, BadValuesFromTheSettingsShowSanelyAndAreNotWrittenBack)
{
    const std::u16string longFolder = u"/" + std::u16string(599, u'u');
    struct Bad {
        const char16_t* name;
        std::u16string value;
    };
    const Bad bads[] = {
        {u"OptTeac", u"ZZZ"},
        {u"OptView", u"A"}, // the tip of the day on a pack without tips
        {u"DirUsr", longFolder},
        {u"ActFont", u"DejaVu Sans:400:0:400:0:"},
        {u"WinSplit", u"-1"},
    };
    // The values the settings hold when the program starts.
    m_document->CloseDocument();
    m_document.reset();
    DocConfigFree();
    for (const Bad& bad : bads)
        SetRegistryValue(bad.name, bad.value);
    OpenWithLessons(false);

    // The teacher: no option ticked; the tab opens and closes with a sane divider.
    Run(u"ShowTeach", {{u"show", u"true"}});
    for (const WCHAR* box : {u"TeacRand", u"TeacCycl", u"TeacAuto"})
        EXPECT_FALSE(Find<CKvSelectableModel>(box)->IsSelected());
    DocConfigSet("WinSplit", 0, "-1");
    Run(u"ShowTeach", {{u"show", u"false"}});
    EXPECT_GE(m_parts.toolSplit->GetDividerLocation(), 0);
    // No pack, so the tip is an entry of the set's flagged dictionary (the sample's grammar),
    // and no error.
    Run(u"ShowNextTip");
    CKvBaseEntryWnd* tip = Find<CKvBaseEntryWnd>(u"TipEntry");
    ASSERT_TRUE(tip);
    const std::u16string tipText(tip->GetTextBuffer(), std::size_t(tip->GetTextBufferLength()));
    EXPECT_TRUE(tipText.find(u"Adjectives") != std::u16string::npos
        || tipText.find(u"Articles") != std::u16string::npos
        || tipText.find(u"Nouns") != std::u16string::npos
        || tipText.find(u"Verbs") != std::u16string::npos)
        << WideToUtf8(tipText);
    // The long folder is shown whole, read-only, with a note; a size of 400 selects no row.
    Run(u"ShowSettings");
    EXPECT_EQ(TextOf(u"UserDir"), longFolder);
    EXPECT_EQ(TextOf(u"UserDirNote"), pdkactions::kLongUserDirNote);
    EXPECT_FALSE(Find<CKvBaseEdit>(u"UserDir")->IsEditable());
    EXPECT_EQ(Find<CKvComboBox>(u"FontSizeCombo")->GetSelectedIndex(), -1);

    // Closing writes the document's settings: what the user did not change stays as it was
    // ("WinSplit" is the program's own: opening the teacher keeps the divider there).
    m_document->CloseDocument();
    for (const Bad& bad : bads) {
        if (std::u16string_view(bad.name) == u"WinSplit")
            continue;
        EXPECT_EQ(RegistryValue(bad.name), bad.value) << toolkittest::Narrow(bad.name);
    }
}

} // namespace
} // namespace pdkdoctest
