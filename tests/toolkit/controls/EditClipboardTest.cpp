// The edit and the clipboard, and text dropped onto it.
#include "platform/mfc/OleDataObject.h"
#include "platform/shell/Clipboard.h"
#include "tests/toolkit/EditFixture.h"
#include "toolkit/controls/CKvOleDropTarget.h"

#include <cstring>

namespace toolkittest {
namespace {

using EditClipboard = EditTest;

// Takes the bytes as they are and adds no terminator. A view with an explicit length can carry
// one: ("new\0", 4) gives four bytes, "new" gives three.
FormatData Bytes(UINT format, std::string_view bytes)
{
    return FormatData {format, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Each UTF-16 unit takes two bytes, so "word" becomes 8 bytes, again without a terminator.
FormatData Wide(std::u16string_view text)
{
    FormatData data {CF_UNICODETEXT, std::vector<std::uint8_t>(text.size() * 2)};
    std::memcpy(data.bytes.data(), text.data(), data.bytes.size());
    return data;
}

// Both results come back as wide strings, one read from the 8-bit text and one from the UTF-16
// text, and the caller frees them with KvFree.
TEST_F(EditClipboard, CopyOffersBothFormats)
{
    m_edit->SetText(u"café", false);
    m_edit->Copy();
    WCHAR* fromAnsi = nullptr;
    WCHAR* wide = nullptr;
    GetClipboardText(&fromAnsi, &wide);
    // Null must stop the test here, because building a u16string from a null pointer is undefined.
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(fromAnsi, nullptr);
    EXPECT_EQ(std::u16string(wide), u"café");
    EXPECT_EQ(std::u16string(fromAnsi), u"café");
    KvFree(fromAnsi);
    KvFree(wide);
}

// The text goes in between two brackets, so anything lost or left over shows at once. From
// "\r\n\nword\rsecond" the three leading line ends are skipped, and the next one ends the text
// after "word".
TEST_F(EditClipboard, PasteTakesOneLineOfTheClipboardsText)
{
    struct Case {
        const char* what;
        std::vector<FormatData> clipboard;
        std::u16string expected;
    };
    // The literal with \x7F is split in two because a hex escape would otherwise take the c after
    // it as one more digit.
    const Case cases[] = {
        {"another program's UTF-16 text", {Wide(u"Wörter")}, u"[Wörter]"},
        {"only 8-bit text in the ANSI code page", {Bytes(CF_TEXT, "caf\xE9")}, u"[café]"},
        {"a copied line with its line end", {Wide(u"word\r\nsecond")}, u"[word]"},
        {"leading line ends are skipped", {Wide(u"\r\n\nword\rsecond")}, u"[word]"},
        {"control characters and DEL are removed",
            {Wide(u"a\tb\x7F"
                  u"c\x01")},
            u"[abc]"},
        {"nothing but line ends", {Wide(u"\r\n")}, u"[]"},
        {"no text at all", {Bytes(CF_BITMAP, "xx")}, u"[]"},
    };
    Focus();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Prepare(u"[]", 1, 1);
        headless::ForeignClipboard(test.clipboard);
        headless::RunUntilIdle();
        Chord({VK_CONTROL}, 'V');
        headless::RunUntilIdle();
        EXPECT_EQ(EditText(), test.expected);
    }
}

// A drop replaces the whole text unless appending is on. Appending puts one space between old and
// new, but none in front when the edit was empty. A terminator in 8-bit data must not become part
// of the text, and data without one must work too.
TEST_F(EditClipboard, DropsReplaceOrAppendTheirText)
{
    struct Case {
        const char* what;
        std::u16string before;
        bool append;
        std::vector<FormatData> data;
        bool accepted;
        std::u16string after;
    };
    const Case cases[] = {
        {"8-bit text with its terminator", u"old", false,
            {Bytes(CF_TEXT, std::string_view("new\0", 4))}, true, u"new"},
        {"8-bit text without a terminator", u"old", false, {Bytes(CF_TEXT, "new")}, true, u"new"},
        {"only UTF-16 text", u"old", false, {Wide(u"Wörter")}, true, u"Wörter"},
        {"8-bit text in the ANSI code page", u"old", false, {Bytes(CF_TEXT, "caf\xE9")}, true,
            u"café"},
        {"no text", u"old", false, {Bytes(CF_BITMAP, "xx")}, false, u"old"},
        {"appended onto an empty edit", u"", true, {Wide(u"one")}, true, u"one"},
        {"appended after one space", u"one", true, {Wide(u"two")}, true, u"one two"},
        {"a dropped line keeps one line", u"", false, {Wide(u"word\r\nsecond")}, true, u"word"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Prepare(test.before, 0, 0);
        m_edit->SetAppendOnDrop(test.append);
        COleDataObject data {FormatSet(test.data)};
        EXPECT_EQ(
            m_edit->OnDrop(&data, DROPEFFECT_COPY, POINT {5, 5}), test.accepted ? TRUE : FALSE);
        EXPECT_EQ(EditText(), test.after);
        // An accepted drop tells textSet and then textChanged. A refused one leaves the text alone
        // and tells nothing.
        EXPECT_EQ(Events(),
            test.accepted ? (std::vector<std::string> {"textSet", "textChanged"})
                          : std::vector<std::string> {});
    }
}

// Unlike the table above, which calls OnDrop directly, this drop is aimed at a screen position and
// has to find its way to the edit.
TEST_F(EditClipboard, AnotherProgramsDropReachesTheEdit)
{
    m_edit->SetText(u"old", false);
    headless::Drop(Screen(POINT {5, 5}), {Bytes(CF_TEXT, "dropped")});
    headless::RunUntilIdle();
    EXPECT_EQ(EditText(), u"dropped");
}

TEST_F(EditClipboard, TheDropTargetForwardsToComponentWindowsOnly)
{
    CKvOleDropTarget target;
    COleDataObject data {FormatSet({Wide(u"text")})};
    const POINT point {5, 5};
    CKvWndSimple* plain = MakeChild(m_frame, u"plain", RECT {200, 10, 250, 30});
    ASSERT_NE(plain, nullptr);
    // The casts give both pointers the type CWnd*, which the braced list needs in order to have a
    // single element type.
    for (CWnd* window : {static_cast<CWnd*>(m_edit), static_cast<CWnd*>(plain)}) {
        SCOPED_TRACE(NameOfWnd(window));
        EXPECT_EQ(target.OnDragEnter(window, &data, 0, point), DROPEFFECT_COPY)
            << "a drag entering any component window is offered a copy";
        EXPECT_EQ(target.OnDragOver(window, &data, 0, point), DROPEFFECT_COPY);
    }
    // A bare CWnd is not a component, so the target has nothing to forward to and offers no
    // effect.
    CWnd foreign;
    EXPECT_EQ(target.OnDragEnter(&foreign, &data, 0, point), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDragOver(&foreign, &data, 0, point), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDrop(&foreign, &data, DROPEFFECT_COPY, point), FALSE);
    // In MFC, -1 from OnDropEx means that the extended drop was not handled, and the framework
    // then turns to OnDrop.
    EXPECT_EQ(target.OnDropEx(&foreign, &data, DROPEFFECT_COPY, DROPEFFECT_COPY, point),
        static_cast<DROPEFFECT>(-1));
    // Comes last because it is the one call here that is expected to change the edit's text.
    EXPECT_EQ(target.OnDrop(m_edit, &data, DROPEFFECT_COPY, point), TRUE);
    EXPECT_EQ(EditText(), u"text");
}

} // namespace
} // namespace toolkittest
