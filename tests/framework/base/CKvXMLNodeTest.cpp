/*
 * Builds small node trees by hand and checks how nodes are addressed by path, edited, searched,
 * asked for attributes and written out as XML. Nodes are made with new and handed to a parent, and
 * the tests delete by hand just those they have removed again. A child's place in a path counts
 * siblings of the same name, while the child list counts them all. Writing takes two steps that
 * must agree: SerializedLength gives the size without the terminator, then Serialize fills a
 * buffer and counts down the room left. The last test repeats the main walks on a chain 100000
 * levels deep.
 */
#include "framework/base/CKvXMLNode.h"

#include "framework/base/KvAlloc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The constructor sets the parent, and AppendChild then enters the node in the child list, so both
// are needed. The parent takes the node over, and the returned pointer is just for looking at it.
// Note that the name comes first here but after the namespace in the constructor.
CKvXMLNode* Add(CKvXMLNode* parent, const WCHAR* name, const WCHAR* nameSpace = nullptr)
{
    auto* node = new CKvXMLNode(parent, nameSpace, name);
    parent->AppendChild(node);
    return node;
}

// Text is held by a child element named "text" in the namespace "kv". A length of -1 takes the
// text up to its terminator.
CKvXMLNode* AddText(CKvXMLNode* parent, const WCHAR* text)
{
    CKvXMLNode* node = Add(parent, u"text", u"kv");
    node->SetText(text, -1);
    return node;
}

// The path is copied into the returned string before the local buffer goes away.
std::u16string PathOf(CKvXMLNode* node)
{
    WCHAR buffer[256] = {};
    return node->GetPath(buffer, 256);
}

// <skin><frame/><list/><frame/><frame name="main"><ns:item/><ns:item/></frame></skin>
struct Tree {
    // Members are initialised in the order they are declared, so the root must come first and the
    // order below sets the child positions: frame0 is 0, list 1, frame1 2 and frame2 3. The raw
    // pointers stay valid only as long as the root holds the nodes.
    std::unique_ptr<CKvXMLNode> root = std::make_unique<CKvXMLNode>(nullptr, nullptr, u"skin");
    CKvXMLNode* frame0 = Add(root.get(), u"frame");
    CKvXMLNode* list = Add(root.get(), u"list");
    CKvXMLNode* frame1 = Add(root.get(), u"frame");
    CKvXMLNode* frame2 = Add(root.get(), u"frame");
    CKvXMLNode* item0 = Add(frame2, u"item", u"ns");
    CKvXMLNode* item1 = Add(frame2, u"item", u"ns");
};

TEST(CKvXMLNode, WritesAndFindsPaths)
{
    Tree tree;
    struct Case {
        std::u16string path; // as GetPath writes it
        std::u16string relative; // the same node from the root
        CKvXMLNode* node;
    };
    // An index counts siblings with the same name: list is the second child but "list:0", and
    // frame2 is the fourth but "frame:2". The colon between namespace and name is written with a
    // backslash, because a plain colon starts the index. GetPath begins with the root itself,
    // whereas FindNode starts below the node it is called on and takes a leading slash or none.
    const Case cases[] = {
        {u"/skin:0/frame:0", u"/frame:0", tree.frame0},
        {u"/skin:0/frame:2", u"frame:2", tree.frame2},
        {u"/skin:0/list:0", u"/list:0", tree.list},
        {u"/skin:0/frame:2/ns\\:item:1", u"/frame:2/ns\\:item:1", tree.item1},
    };
    EXPECT_EQ(PathOf(tree.root.get()), u"/skin:0");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(PathOf(c.node), c.path);
        EXPECT_EQ(tree.root->FindNode(c.relative.c_str()), c.node);
    }
    EXPECT_EQ(tree.root->FindNode(u"frame:1"), tree.frame1);
    EXPECT_EQ(tree.root->FindNode(u"frame:5"), nullptr);
    EXPECT_EQ(tree.root->FindNode(u"frame"), tree.frame0); // no ':' gives index 0
    EXPECT_EQ(tree.root->FindNode(u"frame/x"), nullptr); // no ':' means the rest is name
    EXPECT_EQ(tree.frame2->FindNode(u"item:0"), nullptr); // the namespace must match

    // Eight units hold seven characters and the terminator, which is just the length of "/skin:0".
    WCHAR small[8] = {};
    tree.item1->GetPath(small, 8);
    EXPECT_EQ(std::u16string(small), u"/skin:0"); // cut to the buffer
}

TEST(CKvXMLNode, CreatesMissingNodesOnAPath)
{
    Tree tree;
    // Index 5 needs six frames and the tree has three, so three are added behind the four existing
    // children.
    CKvXMLNode* created = tree.root->FindOrCreateNode(u"frame:5");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(tree.root->ChildCount(), 7); // frames 3, 4 and 5 were made
    EXPECT_EQ(tree.root->LastChild(), created);
    EXPECT_EQ(PathOf(created), u"/skin:0/frame:5");

    CKvXMLNode empty(nullptr, nullptr, u"r");
    // Each step makes its missing node and the next step goes on below it. Asking again returns
    // the same node, so repeated calls don't pile up copies.
    CKvXMLNode* b = empty.FindOrCreateNode(u"a:0/b:0");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::u16string(b->GetName()), u"b");
    EXPECT_EQ(std::u16string(empty.FirstChild()->GetName()), u"a");
    EXPECT_EQ(empty.FindOrCreateNode(u"a:0/b:0"), b);
    // Without a bound, one short path could make a hundred million nodes. An index beyond it gives
    // null.
    EXPECT_EQ(empty.FindOrCreateNode(u"a:99999999"), nullptr); // bounded

    // A prefix in a created path stays in the name in its escaped form and does not become a
    // namespace. The second lookup compares the same form and so finds the node.
    CKvXMLNode* colon = empty.FindOrCreateNode(u"kv\\:x:0");
    ASSERT_NE(colon, nullptr);
    EXPECT_EQ(std::u16string(colon->GetName()), u"kv\\:x");
    EXPECT_EQ(empty.FindOrCreateNode(u"kv\\:x:0"), colon);
}

TEST(CKvXMLNode, InternsNames)
{
    CKvXMLNode a(nullptr, nullptr, u"frame");
    CKvXMLNode b(nullptr, nullptr, u"frame");
    CKvXMLNode c(nullptr, nullptr, u"kv:text");
    // This compares pointers, not texts: nodes with equal names share one stored name.
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(std::u16string(c.GetName()), u"kv\\:text");
}

TEST(CKvXMLNode, NavigatesAndEditsChildren)
{
    Tree tree;
    CKvXMLNode* root = tree.root.get();
    EXPECT_EQ(root->ChildCount(), 4);
    EXPECT_EQ(root->ChildAt(3), tree.frame2);
    EXPECT_EQ(root->ChildAt(4), nullptr);
    EXPECT_EQ(root->IndexOfChild(tree.list), 1);
    EXPECT_EQ(root->FindChild(u"frame", nullptr, 1), tree.frame1);
    // An index of -1 gives the first match, as 0 does.
    EXPECT_EQ(root->FindChild(u"frame", nullptr, -1), tree.frame0);
    // The leaves are frame0, list, frame1, item0 and item1. The root and frame2 have children and
    // don't count.
    EXPECT_EQ(root->LeafCount(), 5);
    EXPECT_EQ(tree.item1->Root(), root);
    // Level 1 is the parent, so from item1 level 2 is the root, and past the root the answer is
    // null.
    EXPECT_EQ(tree.item1->AncestorAt(2), root);
    EXPECT_EQ(tree.item1->AncestorAt(3), nullptr);
    EXPECT_TRUE(tree.item1->IsDescendantOf(root));
    EXPECT_FALSE(tree.list->IsDescendantOf(tree.frame2));
    EXPECT_TRUE(tree.item0->HasAncestorNamed(u"skin"));

    // Document order.
    std::vector<CKvXMLNode*> order;
    for (CKvXMLNode* node = root; node; node = node->NextInDocument())
        order.push_back(node);
    EXPECT_EQ(order,
        (std::vector<CKvXMLNode*> {
            root, tree.frame0, tree.list, tree.frame1, tree.frame2, tree.item0, tree.item1}));

    // The position is kept in the node itself, so two walks over the same children would disturb
    // each other.
    EXPECT_EQ(root->NextChild(), tree.frame0);
    EXPECT_EQ(root->NextChild(), tree.list);
    EXPECT_EQ(root->RemoveChild(tree.list, false), 0); // the cursor stays usable
    EXPECT_EQ(root->NextChild(), tree.frame1);
    // A removed node belongs to the caller again.
    delete tree.list;
    root->ResetChildCursor();
    EXPECT_EQ(root->NextChild(), tree.frame0);

    // The second argument lets the search go below the direct children. The result is 0 when the
    // node was removed and 1 when it was not found.
    EXPECT_EQ(root->RemoveChild(tree.item0, false), 1); // not a direct child
    EXPECT_EQ(root->RemoveChild(tree.item0, true), 0);
    EXPECT_EQ(tree.frame2->ChildCount(), 1);
    delete tree.item0;

    // Three frames are left at this point. Inserting at 0 and then at 2 gives first, frame0,
    // middle, frame1, frame2, and an index past the end, such as 50, appends.
    auto* inserted = new CKvXMLNode(root, nullptr, u"first");
    root->InsertChild(inserted, 0);
    auto* middle = new CKvXMLNode(root, nullptr, u"middle");
    root->InsertChild(middle, 2);
    auto* last = new CKvXMLNode(root, nullptr, u"last");
    root->InsertChild(last, 50);
    EXPECT_EQ(root->FirstChild(), inserted);
    EXPECT_EQ(root->ChildAt(2), middle);
    EXPECT_EQ(root->LastChild(), last);
    EXPECT_EQ(last->PrevSibling(), tree.frame2);
    // After this call the pointers to the children must not be used any more.
    root->DeleteChildren();
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(root->FirstChild(), nullptr);
}

TEST(CKvXMLNode, ReadsTypedAttributesWithInheritance)
{
    Tree tree;
    tree.root->SetAttribute(u"flag", u"yes");
    tree.root->SetAttribute(u"size", u"12");
    tree.frame2->SetAttribute(u"color", u"#FF8000");
    tree.frame2->SetAttribute(u"bad", u"#F");
    tree.frame2->SetAttribute(u"named", u"red");
    tree.frame2->SetAttribute(u"caps", u"YES");
    tree.frame2->SetAttribute(u"on", u"on");
    tree.frame2->SetIntAttribute(u"neg", -4);
    CKvXMLNode* item = tree.item0;

    // Case does not matter for "yes". A value that is present but different, such as "on", reads
    // as false even when the default is true, because the default serves missing attributes. In
    // the same way "red" read as a number gives 0 and not the default 7.
    EXPECT_TRUE(tree.frame2->GetBoolAttribute(u"caps", false, false));
    EXPECT_FALSE(tree.frame2->GetBoolAttribute(u"on", true, false));
    EXPECT_TRUE(item->GetBoolAttribute(u"flag", false, true));
    EXPECT_FALSE(item->GetBoolAttribute(u"flag", false, false));
    EXPECT_EQ(item->GetIntAttribute(u"size", 3, true), 12);
    EXPECT_EQ(item->GetIntAttribute(u"size", 3, false), 3);
    EXPECT_EQ(tree.frame2->GetIntAttribute(u"neg", 0, false), -4);
    EXPECT_EQ(tree.frame2->GetIntAttribute(u"named", 7, false), 0);

    INT red = -1, green = -1, blue = -1;
    // The item has no color and takes the frame's: FF is 255, 80 is 128 and 00 is 0. Outputs that
    // aren't wanted may be null.
    EXPECT_TRUE(item->GetColorAttribute(u"color", &red, &green, &blue, true));
    EXPECT_EQ(red, 255);
    EXPECT_EQ(green, 128);
    EXPECT_EQ(blue, 0);
    EXPECT_TRUE(item->GetColorAttribute(u"color", nullptr, &green, nullptr, true));
    // The reset shows that a color that can't be read leaves the outputs as they were.
    red = -1;
    EXPECT_FALSE(tree.frame2->GetColorAttribute(u"bad", &red, nullptr, nullptr, false));
    EXPECT_EQ(red, -1);
    EXPECT_FALSE(tree.frame2->GetColorAttribute(u"named", &red, nullptr, nullptr, false));

    // If the old map were freed before the new one is compared with it, this call would leave the
    // node with a freed map.
    tree.frame2->SetAttributeMap(tree.frame2->GetAttributeMap()); // its own map stays
    EXPECT_EQ(std::u16string(tree.frame2->GetAttribute(u"caps", false)), u"YES");

    KvWideText copy(item->GetAttributeCopy(u"size", true));
    EXPECT_EQ(std::u16string(copy.get()), u"12");

    // Starts at a value that neither outcome gives, so both the hit (2, counted from 0) and the
    // miss (-1) are seen to be written.
    INT index = 5;
    tree.root->SetAttribute(u"align", u"right");
    EXPECT_TRUE(item->FindAttrInList(u"align", u"left,center,right", true, &index));
    EXPECT_EQ(index, 2);
    tree.frame2->SetAttribute(u"align", u"middle"); // a present value stops the inheritance
    EXPECT_FALSE(item->FindAttrInList(u"align", u"left,center,right", true, &index));
    EXPECT_EQ(index, -1);

    tree.root->SetAttribute(u"href", u"skin://main");
    // The flags of the two calls differ in meaning: GetHref(false) looks at the node alone, while
    // HasHref(false) still asks the parents.
    EXPECT_EQ(item->GetHref(false), nullptr);
    EXPECT_EQ(std::u16string(item->GetHref(true)), u"skin://main");
    EXPECT_TRUE(item->HasHref(false)); // the parents answer
    EXPECT_FALSE(CKvXMLNode(nullptr, nullptr, u"x").HasHref(true));
}

TEST(CKvXMLNode, MatchesSelectors)
{
    CKvXMLNode root(nullptr, nullptr, u"r");
    CKvXMLNode* list = Add(&root, u"node");
    list->SetAttribute(u"type", u"list");
    CKvXMLNode* tree = Add(list, u"node");
    tree->SetAttribute(u"type", u"tree");
    CKvXMLNode* none = Add(&root, u"node");

    struct Case {
        const char16_t* selector;
        bool list, tree, none;
    };
    // A node without the attribute fails both "==" and "!=". An unknown operator or a selector
    // with no comparison matches nothing, while a null selector matches each node.
    const Case cases[] = {
        {u"@type == 'list'", true, false, false},
        {u"@type != 'list'", false, true, false},
        {u"@type <> 'list'", false, false, false},
        {nullptr, true, true, true},
        {u"@type", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector ? std::string(
                         c.selector, c.selector + std::char_traits<char16_t>::length(c.selector))
                                : "null");
        EXPECT_EQ(list->MatchesSelector(c.selector), c.list);
        EXPECT_EQ(tree->MatchesSelector(c.selector), c.tree);
        EXPECT_EQ(none->MatchesSelector(c.selector), c.none);
    }
    EXPECT_EQ(root.FindDescendant(u"@type == 'tree'", nullptr, 0), tree);
    EXPECT_EQ(root.FindDescendant(u"@type == 'tree'", u"other", 0), nullptr);
    // All three nodes have this name, and the first in document order is returned.
    EXPECT_EQ(root.FindDescendantNamed(u"node", nullptr), list);
    EXPECT_TRUE(root.NeedsEndTag());
    EXPECT_FALSE(CKvXMLNode(nullptr, nullptr, u"img").NeedsEndTag());
}

TEST(CKvXMLNode, HoldsTextInTextNodes)
{
    CKvXMLNode element(nullptr, nullptr, u"a");
    WCHAR buffer[16] = u"untouched";
    // With no text to give, the buffer comes back as it was, so a caller has to terminate it
    // beforehand.
    EXPECT_EQ(element.GetText(buffer, 16), buffer);
    EXPECT_EQ(std::u16string(buffer), u"untouched");

    const std::u16string source = u"xx hello yy";
    CKvXMLNode* text = Add(&element, u"text", u"kv");
    // The range is kept as pointers and not copied, as the null-buffer call below shows by
    // returning the source's own address. The source must therefore outlive this use. Units 3 to 7
    // are "hello".
    text->SetTextRange(source.data() + 3, source.data() + 8);
    EXPECT_EQ(std::u16string(element.GetText(buffer, 16)), u"hello");
    // Three units leave room for two characters and the terminator.
    EXPECT_EQ(std::u16string(element.GetText(buffer, 3)), u"he");
    EXPECT_EQ(element.GetText(nullptr, 0), source.data() + 3);
    text->SetText(u"own text", 3);
    EXPECT_EQ(std::u16string(element.GetText(nullptr, 0)), u"own");
    // The new text lies inside the copy that it replaces, so it has to be copied before the old
    // one is released.
    text->SetText(text->TextBegin() + 1, -1); // a part of its own copy
    EXPECT_EQ(std::u16string(element.GetText(nullptr, 0)), u"wn");
    EXPECT_EQ(text->TextEnd() - text->TextBegin(), 2);
}

TEST(CKvXMLNode, SerializesInEachMode)
{
    CKvXMLNode a(nullptr, nullptr, u"a");
    a.SetAttribute(u"x", u"1");
    AddText(&a, u"hi");
    struct Case {
        INT mode;
        std::u16string text;
    };
    const Case cases[] = {
        {CKvXMLNode::kWithTags, u"<a x=\"1\">hi</a>"},
        {CKvXMLNode::kContentOnly, u"hi"},
        {CKvXMLNode::kTextOnly, u"hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(a.SerializedLength(c.mode), static_cast<INT>(c.text.size()));
        WCHAR buffer[64];
        // The room is lowered by what was written but still counts the terminator: 64 less 15
        // leaves 49. The returned pointer stands on the terminator, so that a further call could
        // go on from there.
        INT room = 64;
        WCHAR* end = a.Serialize(buffer, &room, c.mode);
        EXPECT_EQ(std::u16string(buffer), c.text);
        EXPECT_EQ(end, buffer + c.text.size());
        EXPECT_EQ(room, 64 - static_cast<INT>(c.text.size()));
    }
    EXPECT_EQ(a.SerializedLength(CKvXMLNode::kWithTags), 15);

    // Entities make attribute values and text read back the same.
    CKvXMLNode b(nullptr, nullptr, u"b");
    b.SetAttribute(u"v", u"a\"<&>");
    AddText(&b, u"1 < 2 & 3");
    // Attribute values escape quotes, angle brackets and ampersands. In text the '<' is escaped
    // and the '&' stays as it is.
    const std::u16string expected = u"<b v=\"a&quot;&lt;&amp;&gt;\">1 &lt; 2 & 3</b>";
    EXPECT_EQ(b.SerializedLength(CKvXMLNode::kWithTags), static_cast<INT>(expected.size()));
    std::u16string buffer(expected.size() + 1, u'?');
    INT room = static_cast<INT>(buffer.size());
    b.Serialize(buffer.data(), &room, CKvXMLNode::kWithTags);
    EXPECT_EQ(std::u16string(buffer.c_str()), expected);
    EXPECT_EQ(room, 1);

    // Too little room: pieces are dropped, nothing is written past the room.
    for (INT size = 1; size < 20; ++size) {
        SCOPED_TRACE(size);
        std::u16string small(static_cast<std::size_t>(size) + 4, u'#');
        INT left = size;
        b.Serialize(small.data(), &left, CKvXMLNode::kWithTags);
        EXPECT_GE(left, 1);
        EXPECT_EQ(small[static_cast<std::size_t>(size)], u'#');
        EXPECT_LT(
            std::char_traits<char16_t>::length(small.c_str()), static_cast<std::size_t>(size));
    }
}

TEST(CKvXMLNode, WalksDeepTreesWithoutRecursion)
{
    auto root = std::make_unique<CKvXMLNode>(nullptr, nullptr, u"deep");
    CKvXMLNode* node = root.get();
    constexpr int kDepth = 100000;
    for (int depth = 0; depth < kDepth; ++depth)
        node = Add(node, u"deep");
    // None of the walks recurses, so none can overflow the stack.
    EXPECT_EQ(root->LeafCount(), 1);
    EXPECT_EQ(root->FindDescendantNamed(u"none", nullptr), nullptr);
    EXPECT_EQ(root->FindDescendant(u"@x == 'y'", nullptr, 0), nullptr);
    const INT length = root->SerializedLength(CKvXMLNode::kWithTags);
    // "<deep>" has 6 units and "</deep>" 7, which makes 13 for each of the 100001 nodes.
    EXPECT_EQ(length, (kDepth + 1) * 13);
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'?');
    INT room = length + 1;
    root->Serialize(buffer.data(), &room, CKvXMLNode::kWithTags);
    EXPECT_EQ(room, 1);
    EXPECT_EQ(root->RemoveChild(node, true), 0);
    delete node;
    // Freeing the chain is part of the test, since destructors that call each other would need a
    // stack frame for each level.
    root.reset();
}

} // namespace
