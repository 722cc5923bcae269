/*
 * Builds one shared cursor object for each system id the first time any of them is loaded, and
 * answers later loads from that table. LoadCursorW picks the source by its instance: a non-null
 * one goes to the program's resources, a null one has the name read as a number and looked up
 * among the ids. The objects are marked as stock, and the table is never freed, so the handles
 * last as long as the process.
 */
#include "platform/win/Cursors.h"

#include "platform/base/WinError.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/win/Resources.h"

#include <array>
#include <mutex>

namespace {

constexpr std::array<unsigned, 11> kCursorIds
    = {32512, 32513, 32514, 32515, 32642, 32643, 32644, 32645, 32646, 32649, 32651};
constexpr int kCursorSize = 16;

// A plain shape per cursor: the backends show system cursors by id, so the image only has to
// exist and differ from the others.
HCURSOR MakeSharedCursor(unsigned id)
{
    IconImage image;
    image.width = kCursorSize;
    image.height = kCursorSize;
    image.isIcon = false;
    image.argb.assign(std::size_t(kCursorSize * kCursorSize), 0);
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x <= y % kCursorSize; ++x) {
            // Fills the lower left triangle with opaque black, leaving every fourth diagonal
            // transparent; the id shifts where those gaps fall.
            if (((x + y + int(id)) & 3) != 0)
                image.argb[std::size_t(y * kCursorSize + x)] = 0xFF000000;
        }
    }
    const HICON handle = CreateIconFromImage(std::move(image));
    if (GdiObject* object = FindGdiObject(handle))
        object->isStock = true;
    return handle;
}

struct SharedCursors {
    std::array<HCURSOR, kCursorIds.size()> cursors {};
};

SharedCursors& Shared()
{
    static SharedCursors* shared = [] {
        auto* made = new SharedCursors;
        for (std::size_t index = 0; index < kCursorIds.size(); ++index)
            made->cursors[index] = MakeSharedCursor(kCursorIds[index]);
        return made;
    }();
    return *shared;
}

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance)
        return LoadProgramCursor(instance, name);
    // An integer resource name is the number itself cast to a pointer, so it is compared and never
    // dereferenced.
    const auto id = unsigned(reinterpret_cast<ULONG_PTR>(name));
    for (std::size_t index = 0; index < kCursorIds.size(); ++index) {
        if (kCursorIds[index] == id)
            return Shared().cursors[index];
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}
