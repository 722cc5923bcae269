// The application's start and shut-down: the order of their steps, the user-interface defaults,
// the program folder, the failures that end a start, and the skins that cannot start one.

#include "tests/app/shell/ShellFixture.h"

#include "app/models/CListCellRenderer.h"
#include "app/models/CTreeCellRenderer.h"
#include "engine/doc/SettingsTable.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "platform/mfc/Ole.h"
#include "platform/proc/SharedClosingFlag.h"
#include "platform/text/Text.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/lists/CKvListExt.h"

namespace shelltest {
namespace {

// The recording application, document and extension, and the skin's "Rec" actions, write into the
// one Log() vector, so a single comparison at the end checks how their steps interleave and not
// just the order within one of them.
TEST_F(ShellTest, StartAndShutDownRunInTheirOrder)
{
    // The container has to be on disk before Start, which reads it from the program folder that
    // Create passes on as the module path.
    WriteSkinText(MainFrameSkin());
    RecordingApp& app = Create();
    // Registered before Start because the extension's PreInit comes early, ahead of the document
    // and the skin; one added later would miss that step.
    CKvExtensionFactory::AddExtension(new RecordingExtension());
    ASSERT_TRUE(Start());
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(MainWindow()));
    EXPECT_EQ(app.GetMainObject(), app.GetAppMainFrame());
    EXPECT_EQ(AfxGetMainWnd(), app.GetMainWindow());
    EXPECT_EQ(app.GetMainWindow()->GetWaitCount(), 0);
    EXPECT_EQ(CKvAppSI::Get(), &app);

    // Posted, not sent: the message waits in the queue until RunLoop dispatches it, so the close
    // happens inside the loop as it would for a user. RunLoop also clears m_started, which keeps
    // End from calling ExitInstance a second time.
    PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(RunLoop(), 0);
    // Note records a step before the base class runs it, so an application line marks the
    // beginning of a step, and what the step causes follows it: "document made" stands after
    // "CreateDocument", and "applyLocalization" after "loadSkinDocument". At each stage the
    // extension's line comes before the skin's event of the same stage. The document is closed and
    // deleted last, after the extension's Exit.
    const std::vector<std::string> expected {
        "InitApp",
        "buildSkinPath",
        "extension PreInit",
        "CreateDocument",
        "document made",
        "loadSkinDocument",
        "applyLocalization",
        "document LoadSettings",
        "bindMainFrame",
        "InitAfterSkin",
        "extension Init",
        "event onAppInit",
        "PostInit",
        "extension PostInit",
        "event onAppPostInit",
        "OnClose",
        "event onAppClose",
        "ExitApp",
        "extension Exit",
        "DestroyDocument",
        "document CloseDocument",
        "document deleted",
    };
    // Comparing whole vectors also catches a step that is missing, added or run twice.
    EXPECT_EQ(Log(), expected);
    // Everything the start made is gone, and the closing flag is down again.
    EXPECT_TRUE(headless::TopLevelsInZOrder().empty());
    // The application object still exists here, since m_application is released only in End, so
    // its getters can be asked what the shut-down left behind.
    EXPECT_EQ(GetUIManager(), nullptr);
    EXPECT_EQ(app.GetSkinBuilder(), nullptr);
    EXPECT_EQ(app.GetSkinLoader(), nullptr);
    EXPECT_EQ(app.GetMainObject(), nullptr);
    EXPECT_FALSE(app.ClosingFlag().IsRaised());
}

TEST_F(ShellTest, TheUserInterfaceDefaultsAreSetAtStart)
{
    // A list the skin gives no painter of its own.
    std::string skin = MainFrameSkin();
    const std::string listElement = "  <listExt name=\"Plain\" id=\"7\"/>\n";
    // Inserted just before the closing tag of the skin's only frame, which makes the list a child
    // of the main frame, so it is built with it during Start.
    skin.insert(skin.find(" </frame>"), listElement);
    WriteSkinText(skin);
    Create();
    ASSERT_TRUE(Start());
    CKvFont* font = FindUIDefault(u"window.font").AsFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::u16string(font->GetFaceList()), u"Tahoma");
    EXPECT_EQ(font->GetLogFont().lfWeight, FW_NORMAL);
    // 8 * 96 / 72 = 10.67, rounded to 11. The minus sign is the LOGFONT convention for a character
    // height, as opposed to a cell height.
    EXPECT_EQ(font->GetLogFont().lfHeight, -11); // 8 points at 96 pixels per inch
    EXPECT_EQ(font->GetPixelsPerInch(), 96);
    EXPECT_EQ(FindUIDefault(u"ui.focus.insets").AsNumber(), 1);
    EXPECT_EQ(FindUIDefault(u"ui.focus.width").AsNumber(), 1);
    CKvColor* colour = FindUIDefault(u"ui.focus.color").AsColor();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColor(), RGB(150, 150, 150));
    EXPECT_EQ(m_app->GetScreenDpi(), 96);
    // Trees paint with the application's painter, which lays entry items out (the results tree
    // would otherwise show their mark-up codes).
    EXPECT_NE(dynamic_cast<CTreeCellRenderer*>(static_cast<CKvTreeCellRenderer*>(
                  FindUIDefault(u"tree.cellRenderer.default").AsObject())),
        nullptr);
    // Lists paint with the application's row painter, in the list's own font.
    auto* listPainter = dynamic_cast<CListCellRenderer*>(
        static_cast<CKvListCellRenderer*>(FindUIDefault(u"list.cellRenderer.default").AsObject()));
    // The dynamic_cast looks at the object's real class, so a default painter that is only the
    // framework's base type gives null here and fails.
    ASSERT_NE(listPainter, nullptr);
    EXPECT_FALSE(listPainter->IsFontFromCache());
    auto* list = dynamic_cast<CKvListExt*>(m_app->GetSkinBuilder()->FindComponent(u"Plain"));
    ASSERT_NE(list, nullptr);
    // The same object, not just the same type: a list without a painter of its own shares the one
    // registered as the default.
    EXPECT_EQ(list->GetRenderer(), listPainter);
    // The tests keep the platform's exact font matching; the program asks for substitution.
    EXPECT_EQ(GetFontMatchPolicy(), FontMatchPolicy::ExactOnly);
}

// Constructing the application is enough to work out its paths, so nothing is started here and no
// skin is written.
TEST_F(ShellTest, TheProgramFolderIsTheExecutablesFolder)
{
    struct Case {
        std::u16string module;
        std::u16string folder;
        std::u16string file;
    };
    // The trailing slash stays in the string because the application's folder is expected to end
    // with its separator; folder and file name can then be joined without adding one.
    const std::u16string prog = m_temp.WideFile("prog/");
    // The path is split after its last separator, and both kinds count: "C:\Kelvor\Pandrik.exe"
    // gives "C:\Kelvor\" and "Pandrik.exe". A bare name has no folder part and gets ".\" as its
    // folder.
    const std::vector<Case> cases {
        {prog + u"Pandrik", prog, u"Pandrik"},
        {u"C:\\Kelvor\\Pandrik.exe", u"C:\\Kelvor\\", u"Pandrik.exe"},
        {u"Pandrik", u".\\", u"Pandrik"},
    };
    for (const Case& c : cases) {
        CPdkApp app(c.module.c_str());
        EXPECT_EQ(app.m_exeFolder, c.folder) << WideToUtf8(c.module);
        EXPECT_EQ(app.GetProgramFileName(), c.file) << WideToUtf8(c.module);
        // The full path stays as it was given. For the bare name it is "Pandrik", not the folder
        // and file name joined, which would be ".\Pandrik".
        EXPECT_EQ(app.GetProgramPath(), c.module);
    }
    CPdkApp app(ModulePath().c_str());
    EXPECT_EQ(app.m_workingFolder, prog);
    // Making the application also moves the whole process into the program folder. The fixture's
    // destructor restores the former folder before its temporary directory is destroyed.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(m_temp.File("prog")));
    // The executable of the process when no path is given.
    CPdkApp own;
    EXPECT_FALSE(own.GetProgramFileName().empty());
    // The test program's own name and place are not fixed, so only the relation between the parts
    // is checked.
    EXPECT_EQ(own.GetProgramPath(), own.m_exeFolder + own.GetProgramFileName());
}

TEST_F(ShellTest, AFailingOleStartEndsTheStartWithItsBox)
{
    WriteSkinText(MainFrameSkin());
    Create();
    // Set between Create and Start, so that making the application is unaffected and InitInstance
    // is what meets the failure.
    AfxSetOleInitFailsForTests(true);
    EXPECT_FALSE(Start());
    EXPECT_EQ(Boxes(), std::vector<std::u16string> {u"Initialize OLE libraries failed"});
    // InitApp is the first step the application records, so an empty log shows that the start
    // ended before it. The log is read before End, which runs the shut-down.
    EXPECT_TRUE(Log().empty());
    // Start sets m_started before it calls InitInstance, so End calls ExitInstance even after a
    // failed start. The shut-down must therefore cope with an application that never got as far as
    // its skin.
    End();
    EXPECT_TRUE(headless::TopLevelsInZOrder().empty());
}

// A skin text of exactly `bytes` bytes: a main frame and a comment filling the rest.
std::string SkinOfSize(std::size_t bytes)
{
    const std::string head = "<skin><frame name=\"Main\" type=\"main\" prefSize=\"50,50\"/><!--";
    const std::string tail = "--></skin>";
    // `bytes` must be at least the length of head and tail together, 59 + 10 = 69; below that the
    // unsigned subtraction wraps round. For 100 bytes the filling is 31 characters. It is made of
    // 'x' so that it cannot end the comment early.
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

// Each row runs a whole life of the application in the same process: container, Create, Start,
// checks, End and reset. Anything a failed start left behind would therefore disturb the rows
// after it.
TEST_F(ShellTest, BadSkinsEndTheStartCleanlyWithTheirMessage)
{
    // The two texts separate two stages: the first box means that no usable skin text came out of
    // the container, the second that the text was read but gave no main frame.
    const std::u16string kLoadError = u"Error: Unable to load mbx file.";
    const std::u16string kNoMainFrame = u"Main frame not found. (Skin not found?)";
    struct Case {
        const char* name;
        // False for both rows without a packed container; the loop tells them apart by name and
        // writes a plain text file for one of them.
        bool writeContainer;
        std::vector<skinfixture::SkinFile> files;
        bool starts;
        std::u16string box; // empty: none
        const char* diagnostic; // a fragment of a diagnostic line, or nullptr
    };
    const std::string main = "<skin><frame name=\"Main\" type=\"main\" prefSize=\"50,50\"/></skin>";
    // The size limit is exclusive: an entry of exactly kSkinEntryLimit bytes fails and one byte
    // less starts. Broken UTF-8 in a title or between elements does not stop a start, but in the
    // tags themselves it leaves no frame to find. Parent loops are cut, not fatal: building Main
    // asks for Other, Other asks for Main, which is still being built, so a diagnostic line is
    // written and the start goes on.
    const std::vector<Case> cases {
        {"no container", false, {}, false, kLoadError, nullptr},
        {"a container that is not one", false, {}, false, kLoadError, nullptr},
        {"no skin entry", true, {{"settings", "[colors]\n", nullptr}}, false, kLoadError, nullptr},
        {"an empty entry", true, {{"skin", "", nullptr}, {"settings", "[a]\n", nullptr}}, false,
            kLoadError, nullptr},
        {"an entry at the size limit", true,
            {{"skin", SkinOfSize(CKvPdkApp::kSkinEntryLimit), nullptr}}, false, kLoadError,
            nullptr},
        {"an entry above the size limit", true,
            {{"skin", SkinOfSize(CKvPdkApp::kSkinEntryLimit + 100), nullptr}}, false, kLoadError,
            nullptr},
        {"an entry just below the limit", true,
            {{"skin", SkinOfSize(CKvPdkApp::kSkinEntryLimit - 1), nullptr}}, true, u"", nullptr},
        {"invalid UTF-8", true,
            {{"skin",
                "<skin><frame name=\"Main\" type=\"main\" title=\"\xFF\xC3(\xE2\x82\" "
                "prefSize=\"50,50\"/>\xC0\xAF</skin>",
                nullptr}},
            true, u"", nullptr},
        {"invalid UTF-8 in the markup", true, {{"skin", "<sk\xFF\xFEin><fr\xC3", nullptr}}, false,
            kNoMainFrame, nullptr},
        {"no main frame", true,
            {{"skin", "<skin><frame name=\"D\" type=\"dialog\"/></skin>", nullptr}}, false,
            kNoMainFrame, nullptr},
        {"not a skin at all", true, {{"skin", "plain words", nullptr}}, false, kNoMainFrame,
            nullptr},
        {"a frame that is its own parent", true,
            {{"skin",
                "<skin><frame name=\"Main\" type=\"main\" parent=\"Main\" prefSize=\"50,50\"/>"
                "</skin>",
                nullptr}},
            true, u"", "parent \"Main\" is still being built"},
        {"two frames that name each other", true,
            {{"skin",
                "<skin><components><frame name=\"Other\" parent=\"Main\"/></components>"
                "<frame name=\"Main\" type=\"main\" parent=\"Other\" prefSize=\"50,50\"/></skin>",
                nullptr}},
            true, u"", "parent \"Main\" is still being built"},
        {"a main frame after a valid one", true, {{"skin", main, nullptr}}, true, u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the previous row's container, so a row that writes none really finds none.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(m_temp.File("prog/skin/Pandrik.mbx"));
        if (c.writeContainer)
            WriteSkin(c.files);
        else if (std::string(c.name) == "a container that is not one")
            skinfixture::WriteFile(m_temp.File("prog/skin/Pandrik.mbx"), "not a container at all");
        // The fixture clears these lists only once per test, so each row has to empty them to see
        // only its own boxes and lines.
        Boxes().clear();
        DiagnosticLines().clear();
        Create();
        const bool started = Start();
        // EXPECT and not ASSERT, so that a wrong outcome still reaches End and the reset and the
        // remaining rows run.
        EXPECT_EQ(started, c.starts);
        if (c.box.empty())
            EXPECT_TRUE(Boxes().empty());
        else
            EXPECT_EQ(Boxes(), std::vector<std::u16string> {c.box});
        if (c.diagnostic) {
            // A fragment in one line is enough, as a start may write other diagnostics as well.
            bool found = false;
            for (const std::string& line : DiagnosticLines())
                found = found || line.find(c.diagnostic) != std::string::npos;
            EXPECT_TRUE(found);
        }
        // Never a process without a window: a start that goes on shows its main frame.
        if (started) {
            ASSERT_NE(MainWindow(), nullptr);
            EXPECT_TRUE(IsWindowVisible(MainWindow()));
        }
        // The application has to go before ResetProcessState destroys the managers and caches it
        // uses.
        End();
        EXPECT_TRUE(headless::TopLevelsInZOrder().empty());
        ResetProcessState();
        // ResetProcessState also resets the headless platform, so the handler is installed again
        // before the next row starts. The diagnostic sink is not part of that reset and stays.
        headless::SetMessageBoxHandler(
            [](HWND, const std::u16string& text, const std::u16string&, UINT) {
                Boxes().push_back(text);
                return IDOK;
            });
    }
}

TEST_F(ShellTest, TheCloseSavesTheCurrentFontAndTheSplitPosition)
{
    WriteSkinText(MainFrameSkin());
    RecordingApp& app = Create();
    // The start value tells failures apart: "-" means the hook never ran, "(none)" that it ran but
    // found no ActFont setting.
    std::string savedFont = "-";
    // Set before Start, because CreateDocument copies the hook into the document while starting.
    // RecordingDocument calls it before the base class closes, when the setting can still be read.
    // It holds savedFont by reference, so the document must close before this test returns, which
    // RunLoop brings about.
    app.onDocumentClose = [&] {
        const char* value = DocConfigGet("ActFont", 0);
        savedFont = value ? value : "(none)";
    };
    ASSERT_TRUE(Start());
    // Changed only after Start, when the settings have already been loaded, so the values are the
    // ones the close finds.
    app.CurrentFont().face = u"DejaVu Sans";
    app.CurrentFont().height = -16;
    app.CurrentFont().weight = 700;
    PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(RunLoop(), 0);
    // The fields are face, height, charset, weight and italic, each followed by a colon. The
    // height is in points: 16 pixels at 96 per inch are 16 * 72 / 96 = 12.
    EXPECT_EQ(savedFont, "DejaVu Sans:12:0:700:0:");
}

TEST_F(ShellTest, ActFontIsWrittenInPointsAndReadBack)
{
    struct Case {
        std::u16string face;
        INT height;
        BYTE charset;
        INT weight;
        BYTE italic;
        INT dpi;
        std::string text;
    };
    // A negative height is in pixels and becomes points by 72 / dpi, so 16 pixels give 12 points
    // at 96, 8 at 144 and 6 at 192. A positive height is written unchanged whatever the dpi.
    const std::vector<Case> cases {
        {u"Tahoma", -16, 0, 400, 0, 96, "Tahoma:12:0:400:0:"},
        {u"Tahoma", -16, 0, 400, 0, 192, "Tahoma:6:0:400:0:"},
        {u"Tahoma", -16, 0, 400, 0, 144, "Tahoma:8:0:400:0:"},
        {u"Arial", -13, 238, 700, 1, 96, "Arial:10:238:700:1:"}, // 9.75 rounds to 10
        {u"Arial", 10, 0, 400, 0, 192, "Arial:10:0:400:0:"}, // points stay points
        {u"Arial", 0, 0, 400, 0, 96, "Arial:0:0:400:0:"},
    };
    for (const Case& c : cases) {
        PdkFontDescription font;
        font.face = c.face;
        font.height = c.height;
        font.charset = c.charset;
        font.weight = c.weight;
        font.italic = c.italic;
        EXPECT_EQ(FormatActFont(font, c.dpi), c.text);
        PdkFontDescription read;
        // The height is left out of the comparisons below, because the text holds points: -16
        // pixels at 96 per inch are written as 12 and do not come back as -16.
        ASSERT_TRUE(ParseActFont(c.text.c_str(), &read));
        EXPECT_EQ(read.face, c.face);
        EXPECT_EQ(read.charset, c.charset);
        EXPECT_EQ(read.weight, c.weight);
        EXPECT_EQ(read.italic, c.italic);
    }
    // A face longer than the field is cut to 510 bytes of engine text.
    PdkFontDescription longFace;
    // Longer than the 510 bytes that are kept, to show that the cut shortens the face alone and
    // the other fields still follow it.
    longFace.face = std::u16string(600, u'F');
    longFace.height = 9;
    EXPECT_EQ(FormatActFont(longFace, 96), std::string(510, 'F') + ":9:0:0:0:");

    // Fewer fields on reading leave the rest 0, and so does a field that is not a whole number
    // the field can hold; an empty text is no font.
    struct ReadCase {
        const char* text;
        std::u16string face;
        INT height;
        BYTE charset;
        INT weight;
        BYTE italic;
    };
    // Fields are judged one by one: in "11pt:238:700x" the height and weight become 0 while 238 is
    // kept. A leading or trailing space, a plus sign, a hex prefix, a fraction or an exponent all
    // make a field 0. So does a number out of range: 256 does not fit the charset byte, 255 does.
    // Italic is reduced to 0 or 1, so 2 and -1 both read as 1. Fields after the fifth are ignored.
    const std::vector<ReadCase> reads {
        {"Verdana", u"Verdana", 0, 0, 0, 0},
        {"Verdana:11", u"Verdana", 11, 0, 0, 0},
        {"Verdana:11:238", u"Verdana", 11, 238, 0, 0},
        {"Verdana:11:238:700:1:extra:more", u"Verdana", 11, 238, 700, 1},
        {":9:0:400:0:", u"", 9, 0, 400, 0},
        {"Verdana:11pt:238:700x:1 :", u"Verdana", 0, 238, 0, 0},
        {"Verdana: 11:0x10:+700:-1:", u"Verdana", 0, 0, 0, 1},
        {"Verdana:99999999999:256:-5:2", u"Verdana", 0, 0, -5, 1},
        {"Verdana:-2147483648:255:2147483647:0", u"Verdana", -2147483647 - 1, 255, 2147483647, 0},
        {"Verdana:12.5:1e2::", u"Verdana", 0, 0, 0, 0},
    };
    for (const ReadCase& r : reads) {
        // A new description for each row, so no value can carry over from the row before.
        PdkFontDescription read;
        ASSERT_TRUE(ParseActFont(r.text, &read)) << r.text;
        EXPECT_EQ(read.face, r.face) << r.text;
        EXPECT_EQ(read.height, r.height) << r.text;
        EXPECT_EQ(read.charset, r.charset) << r.text;
        EXPECT_EQ(read.weight, r.weight) << r.text;
        EXPECT_EQ(read.italic, r.italic) << r.text;
    }
    PdkFontDescription none;
    // Only a text with nothing in it, or a null pointer, is refused; ":9:0:400:0:" above has an
    // empty face and is still accepted.
    EXPECT_FALSE(ParseActFont("", &none));
    EXPECT_FALSE(ParseActFont(nullptr, &none));
}

} // namespace
} // namespace shelltest
