/*
 * Tests what the abstract text, list and tree models do for their subclasses, using small
 * in-memory models that supply just the required overrides. StringTextModel feeds the copying,
 * narrowing and appending functions, FixedTreeModel the path and display texts, and
 * VectorListModel the removal loop and the client notices. Many checks are about buffer sizes:
 * whether a length counts the terminator, whether it is measured in bytes or UTF-16 units, and
 * whether anything is written behind it.
 */
#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvListDataModelClient.h"
#include "toolkit/models/CKvNumListDataItem.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes a null result comparable, since a std::u16string must not be built from a null pointer.
std::u16string Wide(const WCHAR* text)
{
    return text ? std::u16string(text) : u"(null)";
}

// A text model over a string, as the edits and labels are over their windows.
class StringTextModel : public CKvTextDataModel {
public:
    explicit StringTextModel(std::u16string text = {})
        : m_text(std::move(text))
    {
    }
    // The size includes the terminator, so "abcdef" with size 3 gives "ab". The early return
    // matters: with size 0, size - 1 would turn into a huge unsigned limit and the copy would run
    // past the buffer.
    void GetText(WCHAR* buffer, INT size) override
    {
        if (size < 1)
            return;
        const std::size_t count = std::min<std::size_t>(m_text.size(), size - 1);
        std::copy_n(m_text.data(), count, buffer);
        buffer[count] = 0;
    }
    INT GetTextLength() override { return static_cast<INT>(m_text.size()); }
    // Null empties the text. The notify flag is only written down, so that a test can see which
    // value reached the model.
    void SetText(const WCHAR* text, bool notify) override
    {
        m_text = text ? text : u"";
        notified = notify;
    }
    // An empty addition returns early, so no separator is left dangling at the end, and an empty
    // text gets no separator in front. The result goes through SetText with notify on, which is
    // how the tests see an append reported.
    void AppendText(const WCHAR* text, const WCHAR* separator) override
    {
        if (!text || !*text)
            return;
        std::u16string joined = m_text;
        if (separator && !m_text.empty())
            joined += separator;
        joined += text;
        SetText(joined.c_str(), true);
    }

    std::u16string m_text;
    bool notified = false;
};

TEST(TextDataModel, AllocatedCopiesHoldAtMostSizeMinusOneUnits)
{
    struct Case {
        const char16_t* text;
        INT size;
        const char16_t* expected;
    };
    // A negative size of whatever value means the whole text. Sizes 0 and 1 leave no room for a
    // character but still yield an allocated empty string and not null.
    const Case cases[] = {
        {u"", -1, u""},
        {u"abcdef", 3, u"ab"},
        {u"abcdef", -1, u"abcdef"},
        {u"abcdef", -7, u"abcdef"},
        {u"abcdef", 1, u""},
        {u"abcdef", 0, u""},
        {u"abcdef", 40, u"abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        StringTextModel model(c.text);
        WCHAR* stored = nullptr;
        // The block comes back both as the result and through the pointer argument. Only one of
        // the two may own it, or it would be freed twice.
        const KvWideText copy(model.GetTextAlloc(&stored, c.size));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(stored, copy.get());
        EXPECT_EQ(Wide(copy.get()), c.expected);
        if (c.size < 0) {
            const KvWideText whole(model.GetTextCopy());
            EXPECT_EQ(Wide(whole.get()), c.text);
        }
    }
}

TEST(TextDataModel, NarrowCopiesAreBoundedInBytesAndCutAtCharacterBoundaries)
{
    struct Case {
        const char* what;
        const char16_t* text;
        INT size;
        INT encoding;
        std::string expected;
    };
    // The size is in bytes and includes the terminator. "a" and a two-byte letter need 1 + 2 + 1 =
    // 4, so at size 3 the letter is dropped whole and not split. Two three-byte letters at size 6
    // leave 5 bytes for text, enough for just one of them.
    const Case cases[] = {
        {"plain text cut", u"abcdef", 3, kEncodingUtf8, "ab"},
        {"two-byte letter does not fit", u"a\u00e9", 3, kEncodingUtf8, "a"},
        {"two-byte letter fits", u"a\u00e9", 4, kEncodingUtf8, "a\xC3\xA9"},
        {"three-byte letter does not fit", u"ab\u20ac", 5, kEncodingUtf8, "ab"},
        {"three-byte letter fits", u"ab\u20ac", 6, kEncodingUtf8, "ab\xE2\x82\xAC"},
        {"three-byte letter after a cut", u"\u20ac\u20ac", 6, kEncodingUtf8, "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringTextModel model(c.text);
        // The eight extra bytes behind the stated size are filled with "#", so an overrun shows up
        // as a changed byte.
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 8, '#');
        EXPECT_EQ(model.GetTextNarrow(buffer.data(), c.size, c.encoding), buffer.data());
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        // Nothing is written past the size given.
        EXPECT_TRUE(
            std::all_of(buffer.begin() + c.size, buffer.end(), [](char b) { return b == '#'; }));
    }

    StringTextModel model(u"abc");
    char untouched[4] = {'x', 'y', 'z', 0};
    // With size 0 there is no room even for the terminator, so the buffer must stay as it was.
    EXPECT_EQ(model.GetTextNarrow(untouched, 0, kEncodingUtf8), untouched);
    EXPECT_STREQ(untouched, "xyz");

    StringTextModel accented(u"\u00e9t\u00e9");
    const KvNarrowText narrow(accented.GetTextNarrowAlloc(nullptr, -1, kEncodingUtf8));
    EXPECT_STREQ(narrow.get(), "\xC3\xA9t\xC3\xA9");
    char* stored = nullptr;
    // Here the size limits UTF-16 units before the conversion, unlike in GetTextNarrow. Size 3
    // leaves two units, the accented letter and "t", which become three bytes. A limit of 3 bytes
    // would have kept the first letter only.
    const KvNarrowText cut(accented.GetTextNarrowAlloc(&stored, 3, kEncodingUtf8));
    EXPECT_EQ(stored, cut.get());
    EXPECT_STREQ(cut.get(), "\xC3\xA9t");
}

TEST(TextDataModel, AppendAndEngineText)
{
    StringTextModel holding(u"a");
    holding.AppendText(u"b", u", ");
    EXPECT_EQ(holding.m_text, u"a, b");
    EXPECT_TRUE(holding.notified);

    StringTextModel empty;
    empty.AppendText(u"b", u", ");
    EXPECT_EQ(empty.m_text, u"b");

    StringTextModel plain(u"a");
    plain.AppendText(u"b", nullptr);
    EXPECT_EQ(plain.m_text, u"ab");
    // The text and its separator are converted and then appended by the same rules as wide text,
    // which turns "ab" into "ab", "-" and the letter. Null adds nothing, not even the separator.
    plain.AppendNarrowText("\xC3\xA9", "-", kEncodingUtf8);
    EXPECT_EQ(plain.m_text, u"ab-\u00e9");
    plain.AppendNarrowText(nullptr, "-", kEncodingUtf8);
    EXPECT_EQ(plain.m_text, u"ab-\u00e9");

    // Engine text whatever the encoding says: UTF-8 bytes are read as engine text.
    const char* utf8 = "\xC3\xA9";
    const KvWideText asEngine(NarrowToWideAlloc(utf8, nullptr, kEncodingEngine));
    StringTextModel target(u"old");
    target.SetEngineText(utf8, false, kEncodingUtf8);
    EXPECT_EQ(target.m_text, Wide(asEngine.get()));
    // Guards the check above: it would prove nothing if the engine encoding read these two bytes
    // the same way as UTF-8 does.
    EXPECT_NE(target.m_text, u"\u00e9");
    EXPECT_FALSE(target.notified);
    target.SetEngineText(nullptr, true, kEncodingEngine);
    EXPECT_EQ(target.m_text, u"");
    EXPECT_TRUE(target.notified);
}

// A fixed tree: root (no text) > a > b > c, and root > d.
class FixedTreeModel : public CKvTreeDataModel {
public:
    struct Node {
        std::u16string text;
        Node* parent;
    };
    // The nodes point to their parents inside the vector, so the space is reserved first. If a
    // push_back had to reallocate, the parent pointers already stored would dangle; a sixth node
    // needs a larger reserve.
    FixedTreeModel()
    {
        m_nodes.reserve(5);
        m_nodes.push_back({u"", nullptr});
        m_nodes.push_back({u"a", &m_nodes[0]});
        m_nodes.push_back({u"b", &m_nodes[1]});
        m_nodes.push_back({u"c", &m_nodes[2]});
        m_nodes.push_back({u"dddd", &m_nodes[0]});
    }
    KvTreeNode NodeAt(std::size_t index) { return Handle(&m_nodes[index]); }

    KvTreeNode GetRoot() override { return NodeAt(0); }
    KvTreeNode InsertItem(KvTreeNode, KvTreeNode, const WCHAR*, CKvTreeDataItem*, INT) override
    {
        return nullptr;
    }
    void RemoveItem(KvTreeNode) override { }
    KvTreeNode GetPrevSibling(KvTreeNode) override { return nullptr; }
    KvTreeNode GetNextSibling(KvTreeNode) override { return nullptr; }
    // The root has a null parent, which becomes a null handle, so a walk upwards ends there.
    KvTreeNode GetParent(KvTreeNode node) override
    {
        return node ? Handle(Of(node)->parent) : nullptr;
    }
    KvTreeNode GetFirstChild(KvTreeNode) override { return nullptr; }
    KvTreeNode GetLastChild(KvTreeNode) override { return nullptr; }
    INT GetLevel(KvTreeNode) override { return 0; }
    // Counts the nodes below the root and leaves the root itself out.
    INT GetCount() override { return 4; }
    void SetExpanded(KvTreeNode, bool) override { }
    bool IsExpanded(KvTreeNode) override { return false; }
    // True for the root alone. That is enough for the IsLeaf checks, which ask about the root and
    // the childless "dddd".
    bool HasChildren(KvTreeNode node) override { return node == NodeAt(0); }
    CKvTreeDataItem* GetItemData(KvTreeNode) override { return nullptr; }
    void SetItemData(KvTreeNode, CKvTreeDataItem*) override { }
    // The length does not count the terminator and a negative one means the whole text, so the
    // buffer needs one unit more than is copied. The whole text is returned even when the copy is
    // cut.
    const WCHAR* GetItemText(KvTreeNode node, WCHAR* buffer, INT length) override
    {
        if (!node)
            return nullptr;
        const std::u16string& text = Of(node)->text;
        if (buffer) {
            const std::size_t count
                = length < 0 ? text.size() : std::min<std::size_t>(text.size(), length);
            std::copy_n(text.data(), count, buffer);
            buffer[count] = 0;
        }
        return text.c_str();
    }
    INT GetItemTextLength(KvTreeNode node) override
    {
        return node ? static_cast<INT>(Of(node)->text.size()) : 0;
    }
    CKvTreeDataItem* GetItemObject(KvTreeNode) override { return nullptr; }

private:
    // A handle is simply the address of a node, so it is valid only as long as the model and its
    // vector stay in place.
    static KvTreeNode Handle(Node* node) { return reinterpret_cast<KvTreeNode>(node); }
    static Node* Of(KvTreeNode node) { return reinterpret_cast<Node*>(node); }

    std::vector<Node> m_nodes;
};

TEST(TreeDataModel, PathsJoinTheDisplayTextsFromTheRootDown)
{
    FixedTreeModel tree;
    struct Case {
        std::size_t node;
        INT size;
        const char16_t* separator;
        const char16_t* expected;
    };
    // The size counts the terminator. The full path a\b\c takes 5 + 1 units, so at size 5 the last
    // name is left out and at size 4 the separator before it as well. A name is never cut: "dddd"
    // at size 4 gives an empty path. The root has no text and adds neither a name nor a separator.
    const Case cases[] = {
        {3, 64, u"\\", u"a\\b\\c"},
        {3, 5, u"\\", u"a\\b\\"}, // the last part does not fit
        {3, 4, u"\\", u"a\\b"}, // neither does the second separator
        {3, 64, nullptr, u"abc"},
        {3, 64, u"", u"abc"},
        {4, 64, u"/", u"dddd"},
        {4, 4, u"/", u""},
        {0, 64, u"/", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.node << " size " << c.size);
        // Four spare units behind the stated size show whether the path is written too far.
        std::vector<WCHAR> buffer(static_cast<std::size_t>(c.size) + 4, u'#');
        EXPECT_EQ(tree.GetItemPath(tree.NodeAt(c.node), buffer.data(), c.size, c.separator),
            buffer.data());
        EXPECT_EQ(Wide(buffer.data()), c.expected);
        EXPECT_TRUE(std::all_of(
            buffer.begin() + c.size, buffer.end(), [](WCHAR unit) { return unit == u'#'; }));
    }
    // With a null buffer the size is ignored and the path is allocated for the caller to free. It
    // has three names and two separators of three units, 9 in all; the length query may return
    // more than that but not less.
    const KvWideText allocated(tree.GetItemPath(tree.NodeAt(3), nullptr, 0, u" > "));
    EXPECT_EQ(Wide(allocated.get()), u"a > b > c");
    EXPECT_GE(tree.GetItemPathLength(tree.NodeAt(3), u" > "), 9);
}

TEST(TreeDataModel, DisplayTextHonoursItsLength)
{
    FixedTreeModel tree;
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(Wide(tree.GetDisplayText(tree.NodeAt(4), buffer, 2)), u"dddd");
    // Length 2 copies two units and puts the terminator at index 2, so index 3 keeps its mark.
    EXPECT_EQ(Wide(buffer), u"dd");
    EXPECT_EQ(buffer[3], u'#');
    EXPECT_EQ(tree.GetDisplayTextLength(tree.NodeAt(4)), 4);
    // FixedTreeModel does not override IsLeaf, so this is the base answer, and it is the opposite
    // of HasChildren for both nodes.
    EXPECT_TRUE(tree.IsLeaf(tree.NodeAt(4)));
    EXPECT_FALSE(tree.IsLeaf(tree.NodeAt(0)));
}

TEST(ListDataItems, NumberItemsMatchTheDecimalReadingOfAText)
{
    struct Case {
        const char16_t* text;
        bool matches;
    };
    // Reading is decimal and stops at the first character that is no digit. "042" is therefore 42
    // and not octal, "42x" still matches, and "4 2" is read as 4.
    const Case cases[] = {
        {u"42", true},
        {u"042", true},
        {u"42x", true},
        {u"43", false},
        {u"-42", false},
        {u"4 2", false},
        {nullptr, false},
    };
    CKvNumListDataItem item(42);
    CKvListDataItem plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text
                ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                : "null");
        EXPECT_EQ(item.Matches(c.text), c.matches);
        EXPECT_FALSE(plain.Matches(c.text));
    }
}

TEST(ListDataItems, BlocksKeepTheirSize)
{
    CKvListDataItem item;
    EXPECT_EQ(item.Block().Data(), nullptr);
    const char16_t text[3] = {u'a', u'b', u'c'}; // no terminator
    // The size is in bytes and no terminator is looked for: three two-byte units give 6.
    item.Block().Set(text, sizeof text);
    EXPECT_EQ(item.Block().Size(), sizeof text);
    EXPECT_EQ(std::memcmp(item.Block().Data(), text, sizeof text), 0);
    // A null source clears the block, whatever size comes with it.
    item.Block().Set(nullptr, 10);
    EXPECT_EQ(item.Block().Size(), 0u);
    EXPECT_EQ(item.Block().Data(), nullptr);
}

// A list over a vector, to show the base RemoveAll and the client notices.
class VectorListModel : public CKvListDataModel {
public:
    // The index and the data object are ignored and the text goes to the end, so callers here pass
    // null for the object.
    INT AddItem(const WCHAR* text, CKvListDataItem*, INT) override
    {
        m_texts.emplace_back(text ? text : u"");
        return static_cast<INT>(m_texts.size()) - 1;
    }
    BYTE GetItemFlag(INT) override { return 1; }
    // The notice goes out before the erase, so a client can still ask about the item at that
    // index. The index is not checked and must be valid.
    void RemoveItem(INT index) override
    {
        NotifyItemRemoving(index);
        m_texts.erase(m_texts.begin() + index);
    }
    INT GetCount() override { return static_cast<INT>(m_texts.size()); }
    const WCHAR* GetItemText(INT, WCHAR*, INT) override { return nullptr; }
    bool SetItemText(INT, const WCHAR*) override { return false; }
    INT GetItemTextLength(INT) override { return -1; }
    CKvListDataItem* GetItemData(INT) override { return nullptr; }
    void SetItemData(INT, CKvListDataItem*) override { }

    std::vector<std::u16string> m_texts;
};

class RecordingListClient : public CKvListDataModelClient {
public:
    void ItemRemoving(CKvListDataModel*, INT index) override { removed.push_back(index); }
    void ModelEmptying(CKvListDataModel*) override { ++emptied; }
    std::vector<INT> removed;
    INT emptied = 0;
};

TEST(ListDataModel, BaseRemoveAllRemovesTheFrontItemForEachItemAndTellsClients)
{
    VectorListModel model;
    for (const char16_t* text : {u"a", u"b", u"c"})
        model.AddItem(text, nullptr, -1);
    RecordingListClient client;
    RecordingListClient gone;
    model.AddClient(&client);
    model.AddClient(&client);
    model.AddClient(&gone);
    model.RemoveClient(&gone);
    model.RemoveAll();
    EXPECT_EQ(model.GetCount(), 0);
    // The base removes index 0 until nothing is left, so three items are announced as 0, 0, 0. The
    // client was added twice and still hears each removal once.
    EXPECT_EQ(client.removed, (std::vector<INT> {0, 0, 0}));
    EXPECT_TRUE(gone.removed.empty());

    model.SetName(u"en");
    EXPECT_EQ(Wide(model.GetName()), u"en");
    // Null takes the name away again, and GetName then returns null and not an empty text.
    model.SetName(nullptr);
    EXPECT_EQ(model.GetName(), nullptr);
    EXPECT_EQ(model.FindItem(-1, u"a", true, nullptr), -1);
}

} // namespace
