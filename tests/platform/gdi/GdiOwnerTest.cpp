/*
 * Checks that the owner classes delete a GDI handle exactly when they still hold it, and that a
 * saved device context gets its state back at the end of a scope. Inner blocks set the moment the
 * destructors run, and the handles are then queried from outside.
 */
#include "platform/gdi/GdiOwner.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(GdiOwner, DeletesWhatItHoldsOnceAndGivesUpOnRelease)
{
    HRGN kept = nullptr;
    HRGN replaced = ::CreateRectRgn(0, 0, 4, 4);
    HRGN last = ::CreateRectRgn(0, 0, 2, 2);
    {
        RegionOwner owner(replaced);
        owner.Reset(last); // the first is deleted
        // A type of 0 means that the handle no longer names an object.
        EXPECT_EQ(::GetObjectType(replaced), 0u);
        EXPECT_EQ(owner.Get(), last);
        owner.Reset(last); // the same handle again: kept
        EXPECT_EQ(::GetObjectType(last), DWORD(OBJ_REGION));

        // Moving empties the source, so just one of the two owners deletes the region.
        RegionOwner moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.Get(), last);
        kept = moved.Release();
        EXPECT_FALSE(moved);
    }
    EXPECT_EQ(kept, last);
    EXPECT_EQ(::GetObjectType(kept), DWORD(OBJ_REGION)) << "released, so not deleted";
    {
        const RegionOwner owner(kept);
    }
    EXPECT_EQ(::GetObjectType(kept), 0u);
}

TEST(SavedDc, PutsTheSelectedObjectsAndModesBack)
{
    const HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const HGDIOBJ penBefore = ::GetCurrentObject(dc, OBJ_PEN);
    const int modeBefore = ::GetBkMode(dc);
    {
        // The pen is declared before the saved state, so it is destroyed after it: the context has
        // its former pen back by the time this one is deleted.
        const PenOwner pen(::CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
        const SavedDc saved(dc);
        ::SelectObject(dc, pen.Get());
        ::SetBkMode(dc, modeBefore == TRANSPARENT ? OPAQUE : TRANSPARENT);
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), pen.Get());
    }
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), penBefore);
    EXPECT_EQ(::GetBkMode(dc), modeBefore);
    ::DeleteDC(dc);
}

} // namespace
