/*
 * Exercises the hash maps, the pointer array and the rectangle through their public calls,
 * checking exact return codes, enumeration order, ownership and copying. Where ownership is not
 * the point, the containers hold addresses from one shared int table, so a result is recognised by
 * identity alone. Keys walks a map into a vector, and Hash recomputes the bucket formula
 * separately, so the expected order does not come from the map under test. Each test builds its
 * own containers, and none depends on another having run.
 */
#include "framework/base/CKvMapLongToPtr.h"
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/base/CKvRect.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Only the addresses matter: the ints are never read, and each slot serves as a distinct pointer
// value. They have static storage, so they must not go into a container that frees its elements.
int g_values[8];

// Reset makes the walk start at the beginning even after an earlier enumeration. Keys are copied
// into strings, so the result stays usable once the map changes. The enumeration is left at its
// end, which the order test relies on.
std::vector<std::u16string> Keys(CKvMapStringToPtr& map)
{
    std::vector<std::u16string> keys;
    map.Reset();
    while (map.HasMoreElements()) {
        const WCHAR* key = nullptr;
        void* value = nullptr;
        map.NextElement(&key, &value);
        keys.emplace_back(key);
    }
    return keys;
}

// The length seeds the hash, then each unit is folded in with unsigned arithmetic that wraps on
// overflow. For "a" and 150 buckets: 1 * 37 + 97 = 134, and 134 % 150 = 134.
UINT Hash(std::u16string_view key, UINT buckets)
{
    UINT hash = static_cast<UINT>(key.size());
    for (const WCHAR unit : key)
        hash = hash * 37u + unit;
    return hash % buckets;
}

TEST(CKvMapStringToPtr, SetLookupRemoveReportTheirStatus)
{
    CKvMapStringToPtr map(10);
    EXPECT_EQ(map.SetAt(u"Key", &g_values[0]), CKvMapStringToPtr::kAdded);
    EXPECT_EQ(map.SetAt(u"key", &g_values[1]), CKvMapStringToPtr::kAdded); // case matters
    EXPECT_EQ(map.SetAt(u"Key", &g_values[2]), CKvMapStringToPtr::kReplaced);
    EXPECT_EQ(map.GetCount(), 2);

    void* value = &g_values[7];
    EXPECT_TRUE(map.Lookup(u"Key", &value));
    EXPECT_EQ(value, &g_values[2]);
    // A miss also overwrites the output: value still held &g_values[2] from the lookup before and
    // must come back null.
    EXPECT_FALSE(map.Lookup(u"KEY", &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(map.Lookup(nullptr, &value));

    // Removing the lower-case key must leave "Key" in place, hence the count of 1 below.
    EXPECT_TRUE(map.RemoveKey(u"key"));
    EXPECT_FALSE(map.RemoveKey(u"key"));
    EXPECT_EQ(map.GetCount(), 1);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.Lookup(u"Key", &value));
}

TEST(CKvMapStringToPtr, HashesByLengthTimes37PlusUnits)
{
    CKvMapStringToPtr map(150);
    // The cases run from the empty key to one long enough to overflow 32 bits, so wrapping is
    // checked too.
    const std::u16string cases[] = {u"", u"a", u"frame", u"list.defaultCellRenderer.name"};
    for (const std::u16string& key : cases) {
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        EXPECT_EQ(map.HashKey(key.c_str()), Hash(key, 150));
    }
    EXPECT_EQ(map.HashKey(u""), 0u);
}

TEST(CKvMapStringToPtr, EnumeratesBucketsInOrderNewestFirst)
{
    CKvMapStringToPtr map(10);
    // With 10 buckets "eps" and "eta" share bucket 7, and "alpha" and "delta" share bucket 9, so
    // chains are covered. The full order is gamma, beta, eta, eps, zeta, delta, alpha.
    const std::u16string keys[] = {u"alpha", u"beta", u"gamma", u"delta", u"eps", u"zeta", u"eta"};
    for (const std::u16string& key : keys)
        map.SetAt(key.c_str(), nullptr);

    // Expected: buckets ascending; within one, the later insertion first.
    std::vector<std::u16string> expected;
    for (UINT bucket = 0; bucket < 10; ++bucket) {
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            if (Hash(*key, 10) == bucket)
                expected.push_back(*key);
        }
    }
    EXPECT_EQ(Keys(map), expected);

    // After the last element a null key and value.
    const WCHAR* key = u"x";
    // Keys has used up the enumeration, so this call steps past the end. The non-null starting
    // values prove that both outputs are written.
    void* value = &g_values[0];
    map.NextElement(&key, &value);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(map.HasMoreElements());
}

TEST(CKvMapStringToPtr, CloneHasHundredBucketsAndSameEntries)
{
    CKvMapStringToPtr map(10);
    map.SetAt(u"a", &g_values[0]);
    map.SetAt(u"b", &g_values[1]);
    std::unique_ptr<CKvCloneable> clone(map.Clone());
    auto* copy = dynamic_cast<CKvMapStringToPtr*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The clone takes 100 buckets instead of the source's 10, so its enumeration order may differ
    // while lookups agree.
    EXPECT_EQ(copy->GetBucketCount(), 100);
    void* value = nullptr;
    EXPECT_TRUE(copy->Lookup(u"b", &value));
    EXPECT_EQ(value, &g_values[1]);

    CKvMapStringToPtr target(20);
    target.SetAt(u"a", &g_values[5]);
    target.SetAt(u"c", &g_values[6]);
    target.CopyFrom(&map, false, true); // skip: nothing happens
    EXPECT_EQ(target.GetCount(), 2);
    // "a" is replaced, "b" is added and "c" is kept, so 2 entries become 3.
    target.CopyFrom(&map, false, false);
    EXPECT_EQ(target.GetCount(), 3); // not emptied first
    EXPECT_TRUE(target.Lookup(u"a", &value));
    EXPECT_EQ(value, &g_values[0]);
}

TEST(CKvMapStringToString, OwnsItsValues)
{
    CKvMapStringToString map(10);
    SetMapString(&map, u"x", u"1");
    SetMapString(&map, u"x", u"2"); // the first copy is freed (the sanitizer would see a leak)
    // The argument points into the entry being replaced, so it has to be copied before the old
    // text is freed.
    SetMapString(&map, u"x", map.GetText(u"x")); // its own stored value
    EXPECT_EQ(std::u16string(map.GetText(u"x")), u"2");
    // A null value still creates an entry, so the status of Lookup, not the value, tells whether
    // the key exists.
    SetMapString(&map, u"none", nullptr);
    EXPECT_EQ(std::u16string(map.GetText(u"x")), u"2");
    void* value = &g_values[0];
    EXPECT_TRUE(map.Lookup(u"none", &value));
    EXPECT_EQ(value, nullptr);

    // Here 0 means removed and 1 means not found, the reverse of RemoveKey in CKvMapStringToPtr.
    EXPECT_EQ(map.RemoveKey(u"x"), 0);
    EXPECT_EQ(map.RemoveKey(u"x"), 1);

    SetMapString(&map, u"y", u"why");
    std::unique_ptr<CKvCloneable> clone(map.Clone());
    auto* copy = dynamic_cast<CKvMapStringToString*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBucketCount(), 100);
    ASSERT_NE(copy->GetText(u"y"), nullptr);
    EXPECT_NE(copy->GetText(u"y"), map.GetText(u"y")); // a copy, not shared
    EXPECT_EQ(std::u16string(copy->GetText(u"y")), u"why");

    // The target already owns a text under "y", so the copy has to replace it.
    CKvMapStringToString target(5);
    SetMapString(&target, u"y", u"old");
    target.CopyFrom(&map, true, false);
    EXPECT_EQ(std::u16string(target.GetText(u"y")), u"why");
    target.RemoveAll();
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(CKvMapLongToPtr, ReplacesAKeyAnywhereInItsChain)
{
    // The default map has 100 buckets, as the HashKey check at the end shows, so 7 and 107 both
    // land in bucket 7.
    CKvMapLongToPtr map;
    EXPECT_EQ(map.SetAt(7, &g_values[0]), CKvMapLongToPtr::kAdded);
    EXPECT_EQ(map.SetAt(107, &g_values[1]), CKvMapLongToPtr::kAdded); // same bucket, now first
    EXPECT_EQ(map.SetAt(7, &g_values[2]), CKvMapLongToPtr::kReplaced); // further down the chain
    EXPECT_EQ(map.RemoveKey(7), 0);
    void* value = nullptr;
    EXPECT_FALSE(map.Lookup(7, &value)); // no stale older node shows up
    EXPECT_EQ(map.RemoveKey(7), 1);
    EXPECT_TRUE(map.Lookup(107, &value));
    EXPECT_EQ(value, &g_values[1]);
    // Negative keys are hashed as unsigned: -1 becomes 4294967295, which gives bucket 95. A signed
    // remainder would give -1, which is no bucket.
    EXPECT_EQ(map.HashKey(-1), 0xFFFFFFFFu % 100);
}

TEST(CKvMapLongToPtr, EnumeratesEachKeyOnce)
{
    CKvMapLongToPtr map(10);
    for (LONG key : {3, 13, 5, -1})
        map.SetAt(key, &g_values[0]);
    // Replacing 3 must neither add a second element nor move it ahead of 13.
    map.SetAt(3, &g_values[1]);
    std::vector<LONG> keys;
    map.Reset();
    while (map.HasMoreElements()) {
        LONG key = 0;
        void* value = nullptr;
        map.NextLongElement(&key, &value);
        keys.push_back(key);
    }
    // bucket 3: 13 then 3 (newest first); bucket 5: -1 (4294967295 as unsigned), then 5.
    EXPECT_EQ(keys, (std::vector<LONG> {13, 3, -1, 5}));
    // Past the end the key is -1, which is also a real key in this map, so a loop has to test
    // HasMoreElements and not the key.
    LONG key = 0;
    void* value = &g_values[0];
    map.NextLongElement(&key, &value);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(value, nullptr);
}

// For an index of 0 or more into a filled array, InsertAt returns one less than the slot used, but
// not below 0: inserting at 2 returns 1. Appending with -1 returns the new slot itself. RemoveAt
// follows the same one-less rule and gives -1 when the index is out of range.
TEST(CKvPointerArray, InsertAndRemoveReturnTheirIndices)
{
    struct Case {
        const char* what;
        int startCount;
        bool insert;
        INT index;
        INT expected;
        std::vector<int> after; // element numbers after the operation (9 = the new one)
    };
    const Case cases[] = {
        {"append to empty", 0, true, -1, 0, {9}},
        {"any index into empty", 0, true, 5, 0, {9}},
        {"append", 3, true, -1, 3, {0, 1, 2, 9}},
        {"first", 3, true, 0, 0, {9, 0, 1, 2}},
        {"after element 1", 3, true, 2, 1, {0, 1, 9, 2}},
        {"past the end", 3, true, 10, 2, {0, 1, 2, 9}},
        {"remove first", 3, false, 0, 0, {1, 2}},
        {"remove middle", 3, false, 1, 0, {0, 2}},
        {"remove last", 3, false, 2, 1, {0, 1}},
        {"remove past end", 3, false, 3, -1, {0, 1, 2}},
        {"remove negative", 3, false, -1, -1, {0, 1, 2}},
        {"remove from empty", 0, false, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvPointerArray list;
        for (int i = 0; i < c.startCount; ++i)
            list.Add(&g_values[i]);
        // The new element is g_values[7], which cannot clash with the starting ones, as those use
        // g_values[0] to g_values[2] at most.
        const INT result = c.insert ? list.InsertAt(&g_values[7], c.index) : list.RemoveAt(c.index);
        EXPECT_EQ(result, c.expected);
        // A wrong count ends the test here, before the loop compares elements by index.
        ASSERT_EQ(list.GetCount(), static_cast<INT>(c.after.size()));
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(
                list.GetAt(static_cast<INT>(i), true), &g_values[c.after[i] == 9 ? 7 : c.after[i]]);
    }
}

// With two elements, 5 is clamped to index 1 and -3 to index 0, while strict access gives null. An
// empty array has nothing to clamp to, so it gives null even when not strict.
TEST(CKvPointerArray, GetAtClampsUnlessStrict)
{
    CKvPointerArray list;
    EXPECT_EQ(list.GetAt(0, false), nullptr);
    list.Add(&g_values[0]);
    list.Add(&g_values[1]);
    EXPECT_EQ(list.GetAt(5, false), &g_values[1]);
    EXPECT_EQ(list.GetAt(5, true), nullptr);
    EXPECT_EQ(list.GetAt(-3, false), &g_values[0]);
    EXPECT_EQ(list.GetAt(-3, true), nullptr);
    EXPECT_EQ(list.Remove(&g_values[1]), 1);
    EXPECT_EQ(list.Remove(&g_values[1]), -1);
    EXPECT_EQ(list.IndexOf(&g_values[0]), 0);
}

TEST(CKvPointerArray, OwnedTextsAreFoundAndFreed)
{
    // Passing true makes the array own its elements, so each one added must be an allocated copy,
    // not a literal.
    CKvPointerArray list(true);
    list.Add(DuplicateWide(u"one"));
    list.Add(DuplicateWide(u"two"));
    list.Add(DuplicateWide(u"three"));
    // The search compares characters, not addresses: the literal is a different object from the
    // stored copy. Case counts.
    EXPECT_EQ(list.IndexOfText(u"two"), 1);
    EXPECT_EQ(list.IndexOfText(u"TWO"), -1);
    EXPECT_EQ(list.IndexOfText(nullptr), -1);

    // Narrow texts get their own array and search call, since a stored pointer does not tell which
    // character type it points to.
    CKvPointerArray narrow(true);
    narrow.Add(KvDuplicateNarrow("one"));
    narrow.Add(KvDuplicateNarrow("three"));
    EXPECT_EQ(narrow.IndexOfTextNarrow("three"), 1);
    EXPECT_EQ(narrow.IndexOfTextNarrow(nullptr), -1);

    std::vector<INT> indices;
    // No Reset is needed on a new array, and the searches above do not move the enumeration.
    // Starting index at -5 exposes a call that fails to write it.
    while (list.HasMoreElements()) {
        INT index = -5;
        void* element = nullptr;
        list.NextElement(&index, &element);
        indices.push_back(index);
        EXPECT_EQ(element, list.GetAt(index, true));
    }
    EXPECT_EQ(indices, (std::vector<INT> {0, 1, 2}));
    // The destructor frees the three texts; the leak checker watches.
}

} // namespace

namespace {

TEST(CKvRect, FollowsThePlatformRectangle)
{
    CKvRect rect(10, 20, 30, 40);
    struct Case {
        LONG x, y;
        bool inside;
    };
    // Left and top edges are inside, right and bottom edges outside: x runs from 10 to 29 and y
    // from 20 to 39.
    const Case points[]
        = {{10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}};
    for (const Case& c : points) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(rect.PtInRect(c.x, c.y), c.inside);
        EXPECT_EQ(rect.Contains(c.x, c.y), c.inside);
        EXPECT_EQ(rect.PtInRectPoint(POINT {c.x, c.y}), c.inside);
    }
    // The amounts apply to left, top, right and bottom in turn, giving 11, 22, 27, 36. Width is 27
    // - 11 = 16 and height 36 - 22 = 14.
    rect.Deflate(1, 2, 3, 4);
    EXPECT_EQ(rect.Width(), 16);
    EXPECT_EQ(rect.Height(), 14);
    // Null means that all four edges are zero, not that the area is empty.
    EXPECT_FALSE(CKvRect(0, 0, 0, 1).IsNull());
    EXPECT_TRUE(CKvRect().IsNull());
    // Width is plain right minus left, 4 - 10 = -6, with no clamping or swapping of edges.
    EXPECT_EQ(CKvRect(10, 0, 4, 0).Width(), -6);

    std::unique_ptr<CKvCloneable> clone(rect.Clone());
    auto* copy = dynamic_cast<CKvRect*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->left, 11);
    EXPECT_EQ(copy->bottom, 36);
    CKvRect target;
    // With the last argument true the copy is skipped, so the target keeps its zero edges.
    target.CopyFrom(&rect, false, true);
    EXPECT_TRUE(target.IsNull());
    target.CopyFrom(&rect, false, false);
    EXPECT_EQ(target.top, 22);
}

} // namespace
