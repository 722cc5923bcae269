#pragma once
// What the graphics tests share: the packed test skin loaded as the application's skin, memory
// surfaces to draw on and read back, and a collector of diagnostic lines.

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/KvDiagnostics.h"
#include "platform/base/Utf.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/mfc/Dc.h"

#include <memory>
#include <string>
#include <vector>

namespace graphicstest {

// The test skin (tests/framework/graphics/skin, packed at build time) as the loaded skin.
class TestSkin {
public:
    TestSkin()
    {
        const std::u16string container = Utf8ToWide(PDK_GRAPHICS_SKIN_CONTAINER);
        const std::u16string folder = container.substr(0, container.find_last_of(u'/') + 1);
        m_loader = std::make_unique<CKvDirMBXLoader>(folder.c_str(), container.c_str());
        CKvAppSI::Set(&m_script);
        m_script.SetSkinLoader(m_loader.get());
        GetBmpCache()->SetSkinSource(true);
    }
    ~TestSkin()
    {
        m_script.SetSkinLoader(nullptr);
        CKvAppSI::Set(nullptr);
    }
    TestSkin(const TestSkin&) = delete;
    TestSkin& operator=(const TestSkin&) = delete;

private:
    CKvAppSI m_script;
    std::unique_ptr<CKvDirMBXLoader> m_loader;
};

// A memory DC over a 32-bit bitmap, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : m_width(width)
        , m_height(height)
    {
        const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        DeleteDC(screen);
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
        Fill(fill);
        m_cdc.Attach(m_dc);
    }
    ~Canvas()
    {
        m_cdc.Detach();
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(COLORREF colour)
    {
        const HBRUSH brush = CreateSolidBrush(colour);
        const RECT all {0, 0, m_width, m_height};
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // Whether some pixel of the rectangle differs from the colour.
    bool HasInkIn(const RECT& area, COLORREF background) const
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Pixel(x, y) != background)
                    return true;
        return false;
    }
    CDC* Dc() { return &m_cdc; }
    HDC Handle() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
    CDC m_cdc;
};

// Diagnostic lines written while it lives.
class DiagnosticLines {
public:
    DiagnosticLines()
    {
        Lines().clear();
        SetDiagnosticSink([](const std::string& line) { Lines().push_back(line); });
    }
    ~DiagnosticLines() { SetDiagnosticSink(nullptr); }
    DiagnosticLines(const DiagnosticLines&) = delete;
    DiagnosticLines& operator=(const DiagnosticLines&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

} // namespace graphicstest
