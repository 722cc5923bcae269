// The bitmap cache's lookups (a hit, and a miss that reads and decodes a 64 x 64 BMP or PNG from
// the packed test skin) and a line border framing a 400 x 300 component, per operation.

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvComponentI.h"
#include "framework/graphics/CKvLineBorder.h"
#include "platform/base/Utf.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "tools/ldbuilder/LdFolderPacker.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The test skin packed into the temporary folder and loaded as the application's skin.
class LoadedSkin {
public:
    // If packing fails, the constructor returns early with no loader and nothing published, and
    // IsLoaded tells the caller. The destructor still runs in that case, so its steps must also
    // work without a loader.
    LoadedSkin()
    {
        m_folder = std::filesystem::temp_directory_path() / "pdk-bench-graphics-skin";
        std::filesystem::create_directories(m_folder);
        const std::u16string container = Utf8ToWide((m_folder / "skin.mbx").string());
        if (!LdPackFolderToFile(Utf8ToWide(PDK_GRAPHICS_SKIN_FOLDER), container))
            return;
        m_loader = std::make_unique<CKvDirMBXLoader>(
            Utf8ToWide(m_folder.string() + "/").c_str(), container.c_str());
        CKvAppSI::Set(&m_script);
        m_script.SetSkinLoader(m_loader.get());
    }
    // The links are cut by hand because members are destroyed in reverse order: the loader goes
    // before the script, which would otherwise hold a pointer to a deleted loader for a while.
    ~LoadedSkin()
    {
        m_script.SetSkinLoader(nullptr);
        CKvAppSI::Set(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    LoadedSkin(const LoadedSkin&) = delete;
    LoadedSkin& operator=(const LoadedSkin&) = delete;

    bool IsLoaded() const { return m_loader != nullptr; }

private:
    std::filesystem::path m_folder;
    CKvAppSI m_script;
    std::unique_ptr<CKvDirMBXLoader> m_loader;
};

void BM_BitmapCacheHit(benchmark::State& state)
{
    LoadedSkin skin;
    GetBmpCache()->SetSkinSource(true);
    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
    // This first lookup reads and decodes the image, so the lookups in the timed loop find it
    // already in the cache.
    if (!skin.IsLoaded()
        || !GetBmpCache()->GetBitmap(u"images/bench64.bmp", -1, -1, &bitmap, &size)) {
        state.SkipWithError("the test skin did not load");
        return;
    }
    for (auto _ : state) {
        GetBmpCache()->GetBitmap(u"images/bench64.bmp", -1, -1, &bitmap, &size);
        benchmark::DoNotOptimize(bitmap);
    }
    DestroyBmpCache();
}
BENCHMARK(BM_BitmapCacheHit);

void BM_BitmapCacheMiss(benchmark::State& state, const WCHAR* name)
{
    LoadedSkin skin;
    if (!skin.IsLoaded()) {
        state.SkipWithError("the test skin did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The cache is thrown away and set up again with the clock stopped, so the timed lookup
        // always starts from an empty cache and has to read the file and decode it.
        DestroyBmpCache();
        GetBmpCache()->SetSkinSource(true);
        state.ResumeTiming();
        HBITMAP bitmap = nullptr;
        SIZE size {0, 0};
        if (!GetBmpCache()->GetBitmap(name, -1, -1, &bitmap, &size)) {
            // SkipWithError does not leave the loop by itself, so the break is needed; the cache
            // is still destroyed afterwards.
            state.SkipWithError("the image did not decode");
            break;
        }
    }
    DestroyBmpCache();
}
BENCHMARK_CAPTURE(BM_BitmapCacheMiss, bmp64, u"images/bench64.bmp");
BENCHMARK_CAPTURE(BM_BitmapCacheMiss, png64, u"images/bench64.png");

// The least a border needs in order to paint: a fixed 400 x 300 client area, a DC, and an optional
// shape region. The pointers are borrowed, and BM_LineBorderPaint creates and frees what they
// point to.
class BenchComponent : public CKvComponentI {
public:
    bool IsPainting() const override { return true; }
    bool GetClientRect(RECT* rect) const override
    {
        *rect = RECT {0, 0, 400, 300};
        return true;
    }
    void AfterPaint(CDC*) override { }
    HRGN GetShapeRegion() const override { return shape; }
    HRGN GetWindowRegion() const override { return nullptr; }
    CDC* GetPaintDC() const override { return dc; }
    CKvFont* GetComponentFont() const override { return nullptr; }

    HRGN shape = nullptr;
    CDC* dc = nullptr;
};

void BM_LineBorderPaint(benchmark::State& state)
{
    const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    CDC dc;
    dc.Attach(memory);
    BenchComponent component;
    component.dc = &dc;
    // Argument 0 leaves the shape null, for a plain rectangle; argument 1 gives the component a
    // region with rounded corners.
    if (state.range(0))
        component.shape = CreateRoundRectRgn(0, 0, 400, 300, 20, 20);
    CKvLineBorder border(GetColorRGB(10, 20, 30));
    border.SetInset(2);
    for (auto _ : state)
        border.Paint(&component, 0, 0, 400, 300);
    if (component.shape)
        DeleteObject(component.shape);
    // Detached first because a CDC deletes the handle it still holds when it is destroyed, and the
    // handle is deleted by hand below. The old bitmap must go back before `bitmap` can be deleted.
    dc.Detach();
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteDC(screen);
    DestroyColorCache();
}
BENCHMARK(BM_LineBorderPaint)->Arg(0)->Arg(1)->ArgName("shape");

} // namespace
