#pragma once
// What the skin tests share: the toolkit fixture over the skin layer's script interface, a skin
// builder with a frame factory and a skin listener that record, diagnostics caught, and helpers
// that parse skin texts and pack skin containers.

#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/TextHelpers.h"
#include "framework/graphics/KvDiagnostics.h"
#include "framework/graphics/ScreenResolution.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinListener.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvSkinAppSI.h"
#include "tests/framework/base/SkinFixture.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/windows/CKvFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace skintest {

using toolkittest::Call;
using toolkittest::Recorder;

// Diagnostic lines written during the test.
inline std::vector<std::string>& Diagnostics()
{
    static std::vector<std::string> lines;
    return lines;
}

// Makes a plain frame from the attributes: its "id", and a flow layout for "testFlowLayout";
// remembers what it made.
class TestFrameFactory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR* type, const CKvMapStringToString* attributes) override
    {
        types.push_back(type ? type : u"-");
        auto* frame = new CKvFrame(new CKvWndSettings(GetIntAttribute(attributes, u"id", 0)));
        frame->SetPreferredSize(200, 100);
        if (GetBoolAttribute(attributes, u"testFlowLayout", false))
            frame->SetLayout(new CKvFlowLayout(0, 0, 0, 0), true);
        if (!frame->CreateFrame(WS_POPUP, nullptr)) {
            delete frame;
            return nullptr;
        }
        frames.push_back(frame->GetSafeHwnd());
        return frame;
    }
    void EnableOtherFrames(CKvContainer*, bool) override {}

    std::vector<std::u16string> types;
    std::vector<HWND> frames;
};

class RecordingSkinListener : public CKvSkinListener {
public:
    void applyLocalization() override { events.push_back("localize"); }
    void bindMainFrame() override { events.push_back("bind"); }
    std::vector<std::string> events;
};

class SkinTest : public toolkittest::ToolkitTestOf<CKvSkinAppSI> {
protected:
    SkinTest()
    {
        Diagnostics().clear();
        SetDiagnosticSink([](const std::string& line) { Diagnostics().push_back(line); });
        DestroyConfigFile();
        m_script.SetFrameFactory(&m_factory);
        m_builder = std::make_unique<CKvSkinBuilder>();
        m_builder->SetSkinListener(&m_listener);
        m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());
    }
    ~SkinTest() override
    {
        m_loader.reset();
        for (HWND frame : m_factory.frames)
            if (IsWindow(frame))
                DestroyWindow(frame);
        m_builder.reset();
        m_script.SetFrameFactory(nullptr);
        m_script.SetSkinLoader(nullptr);
        DestroyConfigFile();
        ResetDiagnostics();
    }

    // Parses UTF-8 text; 0 when the whole text was read with every element closed.
    INT Parse(const std::string& text) { return m_loader->ParseNarrowText(text.c_str()); }

    // Diagnostics holding the fragment.
    static size_t CountDiagnostics(const std::string& fragment)
    {
        size_t count = 0;
        for (const std::string& line : Diagnostics())
            count += line.find(fragment) != std::string::npos ? 1 : 0;
        return count;
    }

    // A skin container of the files, opened as the application's skin loader.
    void UseContainer(const std::vector<skinfixture::SkinFile>& files)
    {
        const std::u16string container = skinfixture::BuildContainer(m_temp, "skin", files);
        m_skinLoader
            = std::make_unique<CKvDirMBXLoader>(m_temp.WideFile("").c_str(), container.c_str());
        m_script.SetSkinLoader(m_skinLoader.get());
    }

    CKvContainer* Find(const WCHAR* name) const { return m_builder->FindComponent(name); }

    TestFrameFactory m_factory;
    RecordingSkinListener m_listener;
    std::unique_ptr<CKvSkinBuilder> m_builder;
    std::unique_ptr<CKvSkinLoaderLBL> m_loader;
    testsupport::TempDir m_temp;
    std::unique_ptr<CKvDirMBXLoader> m_skinLoader;
};

} // namespace skintest
