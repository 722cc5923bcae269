// The program's registered resources, decoded by the load calls.
#include "platform/gdi/Icon.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tools/imagebuilder/BmpBuilder.h"

namespace wintest {
namespace {

using Resources = WindowTest;

// Registers a bitmap and a cursor built in memory, loads them through the Win32 calls and inspects
// the decoded pixels and hotspot. This made-up module handle owns the bitmap, while the cursor is
// registered under a null module and still loads through this handle. The test ends with loads
// that must fail with a set error code.
const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000));

TEST_F(Resources, RegisteredImagesLoadAndUnknownIdsFail)
{
    // 2 x 1, 24 bpp, bottom-up: blue then red.
    static const std::vector<std::uint8_t> bitmap
        = BuildBmp({2, 1, 24, BI_RGB, {}, {}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}});
    static const std::vector<std::uint8_t> cursor = BuildIconFile(
        {2, 2, 1, 1, 0, BuildDib({2, 2, 1, BI_RGB, {0, 0xFFFFFF}, {}, {0, 0, 0, 0, 0, 0, 0, 0}})});
    RegisterResource(kProgram, 101, ResourceKind::Bitmap, bitmap);
    RegisterResource(nullptr, 102, ResourceKind::Cursor, cursor);

    const HBITMAP loaded = LoadBitmapW(kProgram, MAKEINTRESOURCEW(101));
    ASSERT_TRUE(loaded);
    BITMAP info {};
    ASSERT_TRUE(GetObjectW(loaded, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 2);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, loaded);
    // A 24 bpp pixel is stored blue, green, red, so FF 00 00 reads back as RGB(0, 0, 255). The
    // row's six bytes are padded to eight.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(loaded);

    const HCURSOR loadedCursor = LoadCursorW(kProgram, MAKEINTRESOURCEW(102));
    ASSERT_TRUE(loadedCursor) << "a resource of the program answers for its module";
    const IconImage* image = GetIconImage(loadedCursor);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isIcon);
    EXPECT_EQ(image->hotspot.x, 1);
    EXPECT_EQ(image->hotspot.y, 0);
    DestroyCursor(loadedCursor);
    EXPECT_TRUE(LoadImageW(kProgram, MAKEINTRESOURCEW(101), IMAGE_BITMAP, 0, 0, 0));

    struct Case {
        const char* what;
        HINSTANCE module;
        UINT id;
        UINT type;
    };
    // Each row differs in one respect from the bitmap load that has just succeeded: the id, the
    // module or the type.
    const Case unknown[] = {
        {"unknown id", kProgram, 999, IMAGE_BITMAP},
        {"another module's bitmap", reinterpret_cast<HINSTANCE>(std::uintptr_t(0x500000)), 101,
            IMAGE_BITMAP},
        {"the wrong kind", kProgram, 101, IMAGE_CURSOR},
    };
    for (const Case& test : unknown) {
        SCOPED_TRACE(test.what);
        // Clearing the error makes each case prove that its own call set the code, not the case
        // before it.
        SetLastError(0);
        EXPECT_EQ(LoadImageW(test.module, MAKEINTRESOURCEW(test.id), test.type, 0, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    }
}

} // namespace
} // namespace wintest
