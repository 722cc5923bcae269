/*
 * Builds a table of four actions and walks it by event name, first with FindActionByEvent and then
 * with repeated FindNextActionByEvent calls, the INT cursor carrying the index of the last match
 * between them.
 */
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionClutch.h"

#include <gtest/gtest.h>

namespace {

// The cursor walks the actions whose "|"-separated trigger list holds the event as a whole item.
TEST(CKvActionClutch, FirstAndNextActionOfAnEvent)
{
    CKvActionClutch table;
    table.AddAction(new CKvAction(u"onClick|onKey", u"a", nullptr, nullptr));
    // "onClickAway" begins with "onClick", so a search by prefix or substring would stop here at
    // index 1 instead of going on to "d" at index 3.
    table.AddAction(new CKvAction(u"onClickAway", u"b", nullptr, nullptr));
    table.AddAction(new CKvAction(u"onSize", u"c", nullptr, nullptr));
    table.AddAction(new CKvAction(u"onKey|onClick", u"d", nullptr, nullptr));
    INT cursor = 0;
    CKvAction* first = table.FindActionByEvent(u"onClick", &cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string(first->GetName()), u"a");
    EXPECT_EQ(cursor, 0);
    CKvAction* next = table.FindNextActionByEvent(u"onClick", &cursor);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::u16string(next->GetName()), u"d");
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(table.FindNextActionByEvent(u"onClick", &cursor), nullptr);
    EXPECT_EQ(cursor, 3) << "the cursor stays on the last one found";
    cursor = -5; // a cursor before the start finds the first
    EXPECT_EQ(table.FindNextActionByEvent(u"onSize", &cursor), table.FindActionByEvent(u"onSize", nullptr));
    EXPECT_EQ(cursor, 2);
    // The next-search needs both a cursor and an event and gives null without either, while
    // FindActionByEvent above does take a null cursor.
    EXPECT_EQ(table.FindNextActionByEvent(u"onClick", nullptr), nullptr);
    EXPECT_EQ(table.FindNextActionByEvent(nullptr, &cursor), nullptr);
    CKvActionClutch empty;
    cursor = 0;
    EXPECT_EQ(empty.FindNextActionByEvent(u"onClick", &cursor), nullptr);
}

} // namespace
