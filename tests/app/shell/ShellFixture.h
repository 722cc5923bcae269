#pragma once
// What the application shell's tests share: a temporary program folder with a skin container
// packed from files the test writes, the file-backed registry in the test's folder, the closing
// flag in a private folder of the test, message boxes answered and recorded, and an application
// that records the steps of its start and shut-down (with a recording document and extension).

#include "app/document/KelvorDocument.h"
#include "app/shell/Application.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvDiagnostics.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/reg/Registry.h"
#include "skin/script/CKvExtension.h"
#include "tests/framework/base/SkinFixture.h"
#include "tests/support/TempDir.h"
#include "toolkit/windows/CKvFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// The steps the recording application, document and extension went through, in order.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// The texts of the message boxes shown.
inline std::vector<std::u16string>& Boxes()
{
    static std::vector<std::u16string> boxes;
    return boxes;
}

inline std::vector<std::string>& DiagnosticLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// The skin's "Rec" action: records "event <tag>".
inline WCHAR* RecHandler(CKvMapStringToPtr* params, void*)
{
    const KvWideText tag = EvaluateActionParam(params, u"tag", nullptr);
    Log().push_back("event " + WideToUtf8(tag ? tag.get() : u"-"));
    return nullptr;
}

class RecordingExtension : public CKvExtension {
public:
    void PreInit() override { Log().push_back("extension PreInit"); }
    void Init() override { Log().push_back("extension Init"); }
    void PostInit() override { Log().push_back("extension PostInit"); }
    void Exit() override { Log().push_back("extension Exit"); }
};

class RecordingDocument : public CKvKelvorDocument {
public:
    RecordingDocument() { Log().push_back("document made"); }
    ~RecordingDocument() override { Log().push_back("document deleted"); }
    void LoadSettings() override
    {
        Log().push_back("document LoadSettings");
        CKvKelvorDocument::LoadSettings();
    }
    void CloseDocument() override
    {
        Log().push_back("document CloseDocument");
        if (onClose)
            onClose();
        CKvKelvorDocument::CloseDocument();
    }
    std::function<void()> onClose;
};

// The application with every step it overrides recorded before it runs; `after` runs after a
// step was recorded (tests hold a step or change what it finds).
class RecordingApp : public CPdkApp {
public:
    using CPdkApp::CPdkApp;
    using CPdkApp::loadSkinDocument;

    void Note(const std::string& step)
    {
        Log().push_back(step);
        if (after)
            after(step);
    }
    bool InitApp() override
    {
        Note("InitApp");
        return CPdkApp::InitApp();
    }
    bool buildSkinPath() override
    {
        Note("buildSkinPath");
        return CPdkApp::buildSkinPath();
    }
    CKvDictDocumentI* CreateDocument() override
    {
        Note("CreateDocument");
        auto* document = new RecordingDocument();
        document->onClose = onDocumentClose;
        return document;
    }
    bool loadSkinDocument(const WCHAR* entry) override
    {
        Note("loadSkinDocument");
        return CPdkApp::loadSkinDocument(entry);
    }
    void applyLocalization() override
    {
        Note("applyLocalization");
        CPdkApp::applyLocalization();
    }
    void bindMainFrame() override
    {
        Note("bindMainFrame");
        CPdkApp::bindMainFrame();
    }
    bool InitAfterSkin() override
    {
        Note("InitAfterSkin");
        return CPdkApp::InitAfterSkin();
    }
    bool PostInit() override
    {
        Note("PostInit");
        return CPdkApp::PostInit();
    }
    bool ExitApp() override
    {
        Note("ExitApp");
        return CPdkApp::ExitApp();
    }
    void OnClose() override
    {
        Note("OnClose");
        CPdkApp::OnClose();
    }
    bool DestroyDocument(CKvDictDocumentI* document) override
    {
        Note("DestroyDocument");
        return CPdkApp::DestroyDocument(document);
    }

    std::function<void(const std::string& step)> after;
    std::function<void()> onDocumentClose;
};

// A skin with a main frame that records the application's events.
inline std::string MainFrameSkin(const std::string& applicationDefines = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<skin name=\"ShellTest\">\n"
           " <configuration><section name=\"application\">\n"
           "  <define name=\"reg_key\" value=\"SOFTWARE\\Kelvor\\ShellTest\"/>\n"
        + applicationDefines
        + " </section></configuration>\n"
          " <frame name=\"Main\" type=\"main\" title=\"Shell test\" systemBorder=\"true\""
          " prefSize=\"200,120\">\n"
          "  <action trigger=\"onAppInit\" action=\"Rec\" scope=\"GLOBAL\">"
          "<actionParam name=\"tag\" value=\"onAppInit\"/></action>\n"
          "  <action trigger=\"onAppPostInit\" action=\"Rec\" scope=\"GLOBAL\">"
          "<actionParam name=\"tag\" value=\"onAppPostInit\"/></action>\n"
          "  <action trigger=\"onAppClose\" action=\"Rec\" scope=\"GLOBAL\">"
          "<actionParam name=\"tag\" value=\"onAppClose\"/></action>\n"
          " </frame>\n"
          "</skin>\n";
}

inline void ResetProcessState()
{
    headless::Reset();
    CKvAppSI::Set(nullptr);
    DestroyUIManager();
    DestroyBorderList();
    CKvGUIUtils::Destroy();
    DestroyColorCache();
    DestroyFontCache();
    DestroyConfigFile();
    ResetScreenLogPixelsY();
    CKvExtensionFactory::ResetList();
}

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        ResetProcessState();
        m_savedFolder = std::filesystem::current_path();
        std::filesystem::create_directories(m_temp.File("registry"));
        std::filesystem::create_directories(m_temp.File("prog/skin"));
        RegistrySetFolder(m_temp.File("registry"));
        Log().clear();
        Boxes().clear();
        DiagnosticLines().clear();
        SetDiagnosticSink([](const std::string& line) { DiagnosticLines().push_back(line); });
        headless::SetMessageBoxHandler(
            [](HWND, const std::u16string& text, const std::u16string&, UINT) {
                Boxes().push_back(text);
                return IDOK;
            });
    }
    ~ShellTest() override
    {
        End();
        ResetProcessState();
        ResetDiagnostics();
        std::filesystem::current_path(m_savedFolder);
    }

    // The skin container <program folder>/skin/Pandrik.mbx packed from the files.
    void WriteSkin(const std::vector<skinfixture::SkinFile>& files)
    {
        const std::string source = m_temp.File("skinsource");
        std::filesystem::remove_all(source);
        skinfixture::WriteFolder(source, files);
        const auto packed = LdPackFolderToFile(
            m_temp.WideFile("skinsource"), m_temp.WideFile("prog/skin/Pandrik.mbx"));
        ASSERT_TRUE(packed) << (packed ? std::string() : packed.error());
    }
    void WriteSkinText(const std::string& text) { WriteSkin({{"skin", text, nullptr}}); }

    std::u16string ModulePath() const { return m_temp.WideFile("prog/Pandrik"); }
    std::string ClosingFolder() const { return m_temp.File("run"); }

    // The process-wide objects with a recording application.
    RecordingApp& Create(bool closeOnTermination = false)
    {
        PdkApplicationOptions options;
        const std::u16string module = ModulePath();
        options.modulePath = module.c_str();
        options.closeOnTermination = closeOnTermination;
        options.substituteFonts = false;
        const std::string closing = ClosingFolder();
        options.makeApp = [closing](const WCHAR* path) -> std::unique_ptr<CPdkApp> {
            auto app = std::make_unique<RecordingApp>(path);
            app->RegisterAction(u"Rec", &RecHandler);
            app->SetClosingFlagFolder(closing);
            return app;
        };
        m_application = CreateApplication(options);
        m_app = static_cast<RecordingApp*>(&m_application->App());
        return *m_app;
    }
    // InitInstance; the application is exited at the end of the test when it was started.
    bool Start()
    {
        m_started = true;
        return m_app->InitInstance() != FALSE;
    }
    // ExitInstance when started and not exited yet, then the process-wide objects go.
    void End()
    {
        if (m_app && m_started)
            m_app->ExitInstance();
        m_started = false;
        m_app = nullptr;
        m_application.reset();
    }
    // Runs the loop to its end (ExitInstance included); its result.
    int RunLoop()
    {
        m_started = false;
        return m_app->Run();
    }
    HWND MainWindow() const
    {
        CKvFrame* main = m_app ? m_app->GetMainWindow() : nullptr;
        return main ? main->GetSafeHwnd() : nullptr;
    }

    testsupport::TempDir m_temp;
    std::filesystem::path m_savedFolder;
    std::unique_ptr<CPdkApplication> m_application;
    RecordingApp* m_app = nullptr;
    bool m_started = false;
};

} // namespace shelltest
