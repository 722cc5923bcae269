#pragma once
// What the skin tests share: the toolkit fixture over the skin layer's script interface, a skin
// builder with a frame factory and a skin listener that record, diagnostics caught, and helpers
// that parse skin texts and pack skin containers.

#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/SkinAttributes.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/KvDiagnostics.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinListener.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvSkinAppSI.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "tests/framework/base/SkinFixture.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/windows/CKvFrame.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skintest {

using toolkittest::Call;
using toolkittest::Recorder;

// The extent of a text in a font, measured on the window of the component that paints it.
inline int TextWidth(CKvContainer* component, CKvFont* font, std::u16string_view text)
{
    const HWND window = component->GetClientWindow();
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font->GetFontHandle());
    SIZE size {};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// Diagnostic lines written during the test.
inline std::vector<std::string>& Diagnostics()
{
    static std::vector<std::string> lines;
    return lines;
}

// A frame that records the looks the skin gives it ("color 6 ff0000 -", "font 0", ...), and
// keeps them as a frame does.
class RecordingFrame : public CKvFrame {
public:
    explicit RecordingFrame(INT id)
        : CKvFrame(new CKvWndSettings(id))
    {
    }
    static std::string Hex(const CKvColor* colour)
    {
        if (!colour)
            return "-";
        char text[16];
        std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(colour->GetColor()));
        return text;
    }
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override
    {
        looks.push_back(
            "color " + std::to_string(state) + " " + Hex(foreground) + " " + Hex(background));
        CKvFrame::SetColor(state, foreground, background);
    }
    void SetFont(CKvFont* font, bool repaint, INT state) override
    {
        looks.push_back("font " + std::to_string(state));
        fonts.push_back(font);
        CKvFrame::SetFont(font, repaint, state);
    }
    void SetFontByName(const WCHAR* name, bool load, bool repaint, INT state) override
    {
        looks.push_back("fontName " + toolkittest::Narrow(name) + " " + std::to_string(state));
        CKvFrame::SetFontByName(name, load, repaint, state);
    }
    void SetBorder(CKvBorderI* border, bool relayout) override
    {
        INT left = 0, right = 0, top = 0, bottom = 0;
        INT a = 0, b = 0, c = 0, d = 0;
        if (border) {
            border->GetInsets(&left, &right, &top, &bottom);
            border->GetCornerRadii(&a, &b, &c, &d);
        }
        looks.push_back("border " + std::to_string(left) + "," + std::to_string(right) + ","
            + std::to_string(top) + "," + std::to_string(bottom) + " shape " + std::to_string(a)
            + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d));
        CKvFrame::SetBorder(border, relayout);
    }
    bool SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state) override
    {
        looks.push_back("image " + std::to_string(row) + "," + std::to_string(column) + " "
            + std::to_string(state));
        return CKvFrame::SetImagePart(icon, row, column, state);
    }
    void SetImageLayout(INT mode) override
    {
        looks.push_back("layout " + std::to_string(mode));
        CKvFrame::SetImageLayout(mode);
    }
    std::vector<std::string> looks;
    std::vector<CKvFont*> fonts;
};

// Makes a plain frame from the attributes: its "id", its "prefSize", and a flow layout for
// "testFlowLayout"; remembers what it made.
class TestFrameFactory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR* type, const CKvMapStringToString* attributes) override
    {
        types.push_back(type ? type : u"-");
        auto* frame = new RecordingFrame(GetIntAttribute(attributes, u"id", 0));
        // The size the skin gives ("prefSize"), as a program's factory opens it; 200x100 else.
        int width = 200;
        int height = 100;
        if (const WCHAR* size = GetStringAttribute(attributes, u"prefSize")) {
            int w = 0;
            int h = 0;
            if (std::sscanf(DiagnosticText(size).c_str(), "%d,%d", &w, &h) == 2
                && w > 0 && h > 0) {
                width = w;
                height = h;
            }
        }
        frame->SetPreferredSize(width, height);
        if (GetBoolAttribute(attributes, u"testFlowLayout", false))
            frame->SetLayout(new CKvFlowLayout(0, 0, 0, 0), true);
        if (!frame->CreateFrame(WS_POPUP, nullptr)) {
            delete frame;
            return nullptr;
        }
        frames.push_back(frame->GetSafeHwnd());
        return frame;
    }
    void EnableOtherFrames(CKvContainer*, bool) override { }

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

    // Parses the text and builds its frame "F".
    RecordingFrame* BuildF(const std::string& text)
    {
        EXPECT_EQ(Parse(text), 0);
        return dynamic_cast<RecordingFrame*>(m_builder->GetFrame(u"F"));
    }

    TestFrameFactory m_factory;
    RecordingSkinListener m_listener;
    std::unique_ptr<CKvSkinBuilder> m_builder;
    std::unique_ptr<CKvSkinLoaderLBL> m_loader;
    testsupport::TempDir m_temp;
    std::unique_ptr<CKvDirMBXLoader> m_skinLoader;
};

} // namespace skintest
