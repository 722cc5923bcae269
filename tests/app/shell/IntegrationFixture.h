#pragma once
// What the integration tests share: the shell's program folder and recording application, with a
// document that records its lookups, a skin whose main frame has the search field, the word list
// and the entry window, and the hook library in the program folder's syst/.

#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/shell/MainFrameBinding.h"
#include "app/shell/MouseHookBinding.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/SettingsTable.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/Messages.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace integtest {

struct Lookup {
    std::u16string word;
    INT mode = 0;
    INT reserved = 0;
    bool operator==(const Lookup&) const = default;
};

inline std::vector<Lookup>& Lookups()
{
    static std::vector<Lookup> lookups;
    return lookups;
}

// The texts "onAppPaste" carried in its variable "clipboard".
inline std::vector<std::u16string>& Pasted()
{
    static std::vector<std::u16string> pasted;
    return pasted;
}

inline WCHAR* RecordPasteHandler(CKvMapStringToPtr*, void*)
{
    const WCHAR* text = CKvAppSI::Get() ? CKvAppSI::Get()->GetVariable(u"clipboard") : nullptr;
    Pasted().push_back(text ? text : u"");
    return nullptr;
}

// The application document with its lookups recorded instead of run (the skin has no set).
class LookupRecordingDocument : public CPdkDoc {
public:
    INT FindWord(const WCHAR* word, INT mode, INT position, INT reserved) override
    {
        Lookups().push_back({word ? word : u"", mode, reserved});
        if (onLookup)
            onLookup();
        return RunLookups() ? CPdkDoc::FindWord(word, mode, position, reserved) : 0;
    }
    // Whether the lookups also run (over the sample set), beside being recorded.
    static bool& RunLookups()
    {
        static bool run = false;
        return run;
    }
    std::function<void()> onLookup;

    // The document's key operations, recorded as "document <name>".
    void AlphaPrev(CKvBaseEntryWnd*) override { Calls().push_back("AlphaPrev"); }
    void AlphaNext(CKvBaseEntryWnd*) override { Calls().push_back("AlphaNext"); }
    void HistoryPrev(CKvBaseEntryWnd*) override { Calls().push_back("HistoryPrev"); }
    void HistoryNext(CKvBaseEntryWnd*) override { Calls().push_back("HistoryNext"); }
    void Copy(CKvBaseEntryWnd*) override { Calls().push_back("Copy"); }
    void Paste() override
    {
        Calls().push_back("Paste");
        CPdkDoc::Paste();
    }
    void PlayEntrySound(CKvBaseEntryWnd*, INT, INT) override { Calls().push_back("PlayEntrySound"); }

    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
};

class IntegrationApp : public shelltest::RecordingApp {
public:
    using RecordingApp::RecordingApp;
    CKvDictDocumentI* CreateDocument() override
    {
        Note("CreateDocument");
        return new LookupRecordingDocument();
    }
};

// A main frame with the search field (501), the word list (3232) and the entry window; pasting
// records the pasted text, then the paste action looks it up.
inline std::string IntegrationSkin()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<skin name=\"IntegrationTest\">\n"
           " <configuration>\n"
           "  <section name=\"application\"><define name=\"reg_key\" value=\"SOFTWARE\\Kelvor\\ShellTest\"/></section>\n"
           "  <section name=\"fonts\"><define name=\"current\">"
           "<define name=\"face_name\" value=\"DejaVu Sans\"/><define name=\"height\" value=\"10\"/>"
           "<define name=\"weight\" value=\"400\"/></define></section>\n"
           " </configuration>\n"
           " <frame name=\"Main\" type=\"main\" title=\"Integration test\" systemBorder=\"true\""
           " prefSize=\"480,300\" width=\"480\" height=\"300\">\n"
           "  <action trigger=\"onAppPaste\" action=\"RecordPaste\" scope=\"GLOBAL\"/>\n"
           "  <action trigger=\"onAppPaste\" action=\"MyPaste\" scope=\"GLOBAL\">"
           "<actionParam name=\"word\" value=\"$clipboard\"/></action>\n"
           "  <borderLayout>\n"
           "   <north><panel name=\"Toolbar\" height=\"30\"><flowLayout hGap=\"2\" vGap=\"2\" align=\"left\"/>\n"
           "    <comboBox name=\"DictCombo\" id=\"500\" width=\"160\" height=\"22\" editable=\"true\">"
           "<edit name=\"DictEdit\" id=\"501\" editable=\"true\"/>"
           "<listWnd id=\"510\" visibleItem=\"8\"><listExt id=\"511\"/></listWnd></comboBox>\n"
           "   </panel></north>\n"
           "   <west><listExt name=\"WordList\" id=\"3232\" width=\"120\" height=\"200\"/></west>\n"
           "   <center><entryWnd name=\"DictEntry\" id=\"3200\" type=\"0\" view=\"1\" split=\"true\""
           " dividerPos=\"40\"><entryHead id=\"3201\" head=\"true\"/><dividerItem/>"
           "<entryBody id=\"3202\" body=\"true\"/></entryWnd></center>\n"
           "  </borderLayout>\n"
           " </frame>\n"
           "</skin>\n";
}

class IntegrationTest : public shelltest::ShellTest {
protected:
    IntegrationTest()
    {
        LookupRecordingDocument::RunLookups() = false;
        Lookups().clear();
        Pasted().clear();
        ResetMouseHookLibrary();
        SetMouseHookSetter(nullptr);
    }
    ~IntegrationTest() override
    {
        End();
        LookupRecordingDocument::RunLookups() = false;
        DictEngineConfig().flags = 0;
        ResetMouseHookLibrary();
        SetMouseHookSetter(nullptr);
    }

    // The hook library the program folder holds (none: no syst/Trevane.dll).
    void PutHookLibrary(const char* library)
    {
        std::filesystem::create_directories(m_temp.File("prog/syst"));
        std::filesystem::remove(m_temp.File("prog/syst/Trevane.dll"));
        if (library)
            std::filesystem::copy_file(library, m_temp.File("prog/syst/Trevane.dll"));
    }

    IntegrationApp& CreateIntegration()
    {
        PdkApplicationOptions options;
        const std::u16string module = ModulePath();
        options.modulePath = module.c_str();
        options.closeOnTermination = false;
        options.substituteFonts = false;
        const std::string closing = ClosingFolder();
        options.makeApp = [closing](const WCHAR* path) -> std::unique_ptr<CPdkApp> {
            auto app = std::make_unique<IntegrationApp>(path);
            app->RegisterAction(u"Rec", &shelltest::RecHandler);
            app->RegisterAction(u"RecordPaste", &RecordPasteHandler);
            app->SetClosingFlagFolder(closing);
            return app;
        };
        m_application = CreateApplication(options);
        m_app = static_cast<IntegrationApp*>(&m_application->App());
        return static_cast<IntegrationApp&>(*m_app);
    }

    // The skin written, the application made and started, the messages of the start handled.
    IntegrationApp& StartIntegration()
    {
        WriteSkinText(IntegrationSkin());
        IntegrationApp& app = CreateIntegration();
        EXPECT_TRUE(Start());
        PumpWaitingMessages();
        return app;
    }

    // The program as it ships over the build tree's sample skin, set and keyboard layouts (linked
    // into the test's program folder), with the user's own files (a user dictionary and user
    // relations, made on first use) in the test's folder; lookups run as well as being recorded.
    IntegrationApp& StartOnSample()
    {
        namespace fs = std::filesystem;
        const fs::path root = PDK_BUILD_ROOT;
        fs::remove_all(m_temp.File("prog/skin"));
        for (const char* folder : {"skin", "data", "lang", "morf"}) {
            if (fs::exists(root / folder))
                fs::create_directory_symlink(root / folder, m_temp.File("prog/") + folder);
        }
        const std::string user = m_temp.File("user") + "/";
        fs::create_directories(user);
        LookupRecordingDocument::RunLookups() = true;
        // As the program's document is made (the recording one is made in its place).
        DictEngineConfig().flags |= kConfigAddUserRelations | kConfigCreateUserFiles;
        IntegrationApp& app = CreateIntegration();
        // Before the document loads its options (when the main frame is bound).
        app.after = [user](const std::string& step) {
            if (step == "bindMainFrame")
                DocConfigSet("DirUsr", 0, user.c_str());
        };
        EXPECT_TRUE(Start());
        PumpWaitingMessages();
        return app;
    }

    // The option word "OptAuto" of the document, as the options would set it.
    void SetAutoOptions(std::uint32_t options)
    {
        CPdkDoc::GetCurrentPdkDoc()->SetAutoOptions(options);
    }

    // The search field's text.
    static std::u16string FieldText()
    {
        CKvBaseEdit* field = PdkBoundParts().dictEdit;
        if (!field)
            return u"<no field>";
        std::u16string text(1024, u'\0');
        field->GetText(text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }
};

// Runs the application's action by name with literal parameters, as a skin's script runs it, and
// returns its result as narrow text ("<null>" for none).
inline std::string RunProgramAction(
    const WCHAR* name, const std::vector<std::pair<std::u16string, std::u16string>>& params = {})
{
    CKvAction action(nullptr, name, nullptr, nullptr);
    for (const auto& [key, value] : params)
        action.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
    BYTE context[8] = {};
    WCHAR* result = CKvAppSI::Get()->RunAction(&action, context);
    const std::string text = result ? toolkittest::Narrow(result) : "<null>";
    KvFree(result);
    return text;
}

} // namespace integtest
