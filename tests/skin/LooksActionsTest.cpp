// Configuration values, colours, fonts, borders and images given to the current container, and
// the actions, parameters and accelerators the skin attaches.

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "tests/skin/SkinFixture.h"
#include "toolkit/windows/CKvPanel.h"
#include "tools/imagebuilder/BmpBuilder.h"

namespace skintest {
namespace {

// Feeds short skin texts to the parser and compares what came out with exact lists. Tests of looks
// go through BuildF, whose frame writes each colour, border, font or image it receives into
// "looks" in document order, so an ignored element shows as a gap and an extra call fails the test
// too. Configuration values are read back from the shared config file, while action tests fire
// events and read the calls gathered in m_recorder. Whatever an element refers to, such as a
// define or a cached image, has to be in place before the text is parsed.
class Looks : public SkinTest { };

TEST_F(Looks, DefinesNestAndADefineWithoutNameKeepsThePath)
{
    // A define serves as a value and as a path step for the defines inside it: "a" is stored in
    // section "s", and "b" within it in "s/a". Closing "a" has to drop that step again, or "c"
    // would land in "s/a" as well.
    EXPECT_EQ(Parse("<skin><configuration>"
                    "<section name=\"s\"><define name=\"a\" value=\"1\">"
                    "<define name=\"b\" value=\"2\"/></define>"
                    "<define name=\"c\" value=\"3\"/></section>"
                    "<section name=\"application\"><define value=\"lost\"/>"
                    "<define name=\"reg_key\" value=\"K\"/></section>"
                    "<define name=\"outside\" value=\"x\"/>"
                    "</configuration></skin>"),
        0);
    CKvConfigFile* config = GetConfigFile();
    EXPECT_STREQ(config->Lookup(u"s", u"a"), "1");
    EXPECT_STREQ(config->Lookup(u"s/a", u"b"), "2");
    EXPECT_STREQ(config->Lookup(u"s", u"c"), "3");
    // The nameless define adds no step to the path, so reg_key after it is still stored directly
    // under "application".
    EXPECT_STREQ(config->Lookup(u"application", u"reg_key"), "K");
    // A define outside every section is dropped, not filed under an empty section name.
    EXPECT_EQ(config->Lookup(u"", u"outside"), nullptr);
    EXPECT_EQ(m_listener.events, (std::vector<std::string> {"localize"}));
}

TEST_F(Looks, ColoursGoByReferenceComponentsAndState)
{
    // Stored before the build because refDefine is looked up in the "colors" section while
    // parsing. The parts are hexadecimal red-green-blue: 0-80-ff has blue ff, green 80 and red 0,
    // which the frame records as ff8000.
    GetConfigFile()->SetString(u"colors", u"sea", u"0-80-ff");
    // Nine colour elements give six entries. The unknown define, the red of -1 and the bare color
    // element leave none. State "all" is recorded as 0, like a missing state. Inside onColors the
    // state number moves up by five: "over" goes from 1 to 6.
    RecordingFrame* frame
        = BuildF("<skin><components><frame name=\"F\">"
                 "<colorForeground red=\"255\" alias=\"myRed\"/>"
                 "<colorBackground state=\"over\" refAlias=\"myRed\"/>"
                 "<colorForeground state=\"push\" refDefine=\"sea\"/>"
                 "<colorForeground state=\"disabled\" refDefine=\"noSuchColour\"/>"
                 "<colorForeground state=\"inactive\" red=\"-1\"/>"
                 "<colorForeground state=\"all\" green=\"255\"/>"
                 "<color red=\"9\"/>"
                 "<onColors><colorForeground state=\"over\" blue=\"255\"/>"
                 "<colorForeground state=\"inactive\" blue=\"1\"/></onColors>"
                 "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    // COLORREF is 0x00bbggrr.
    EXPECT_EQ(frame->looks,
        (std::vector<std::string> {"color 0 0000ff -", "color 1 - 0000ff", "color 2 ff8000 -",
            "color 0 00ff00 -", "color 6 ff0000 -", "color 9 010000 -"}));
}

TEST_F(Looks, LineBorderTakesItsColourAndBordersTheirShape)
{
    // Explicit insets win over width, so the first border reports 5,6,7,8 and not 2 on each side;
    // with width alone, 3 becomes 3,3,3,3 and the shape stays zero. The colour inside lineBorder
    // adds no colour entry to the frame, and the border under configuration has no container to go
    // to.
    RecordingFrame* frame = BuildF(
        "<skin><components><frame name=\"F\">"
        "<border><lineBorder width=\"2\" shapeRect=\"1,2,3,4\" insets=\"5,6,7,8\">"
        "<color red=\"255\"/></lineBorder></border>"
        "<tabBorder><emptyBorder width=\"3\"/></tabBorder>"
        "</frame></components>"
        "<configuration><border><emptyBorder shapeRect=\"1,1,1,1\" insets=\"1,1,1,1\"/></border>"
        "</configuration></skin>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->looks,
        (std::vector<std::string> {
            "border 5,6,7,8 shape 1,2,3,4", "border 3,3,3,3 shape 0,0,0,0"}));
}

TEST_F(Looks, FontsByFaceAliasAndApplicationName)
{
    RecordingFrame* frame
        = BuildF("<skin><components><frame name=\"F\">"
                 "<font face=\"DejaVu Sans\" size=\"10\" bold=\"700\" alias=\"heading\"/>"
                 "<font refAlias=\"heading\" state=\"over\"/>"
                 "<font refAppAlias=\"title\" state=\"push\"/>"
                 "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    // The application font is handed over by name, together with its state number 2, so it adds
    // nothing to the "fonts" list.
    EXPECT_EQ(frame->looks, (std::vector<std::string> {"font 0", "font 1", "fontName title 2"}));
    ASSERT_EQ(frame->fonts.size(), 2u);
    // An alias gives back the very font made for "heading", not a second one with equal
    // properties.
    EXPECT_EQ(frame->fonts[0], frame->fonts[1]);
}

TEST_F(Looks, BackgroundImageModesMapToDrawingCodes)
{
    // The codes do not follow the order of the modes: SMART_FILL_HORZ is 6 while plain SMART_FILL
    // is 5. NONE shares code 2 with FILL, and a missing mode counts as SMART_FILL_HORZ.
    RecordingFrame* frame = BuildF(
        "<skin><components><frame name=\"F\">"
        "<backgroundImage mode=\"NONE\"/><backgroundImage mode=\"STRETCH\"/>"
        "<backgroundImage mode=\"FILL\"/><backgroundImage mode=\"ONE\"/>"
        "<backgroundImage mode=\"SMART_FILL_VERT\"/><backgroundImage mode=\"SMART_FILL_HORZ\"/>"
        "<backgroundImage mode=\"SMART_FILL\"/><backgroundImage mode=\"SMART_STRETCH\"/>"
        "<backgroundImage/>"
        "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->looks,
        (std::vector<std::string> {"layout 2", "layout 1", "layout 2", "layout 3", "layout 4",
            "layout 6", "layout 5", "layout 7", "layout 6"}));
}

void PutImage()
{
    // A BMP stores pixels as blue, green, red, so each one here is pure red. A row takes 16 * 3 =
    // 48 bytes, a multiple of four, and so needs no padding.
    std::vector<std::uint8_t> rows;
    for (int pixel = 0; pixel < 16 * 16; ++pixel)
        rows.insert(rows.end(), {0, 0, 0xFF});
    // Static, so the buffer handed to the cache still exists after this function returns. Another
    // call overwrites its contents.
    static std::vector<std::uint8_t> bytes;
    bytes = BuildBmp({16, 16, 24, 0, {}, {}, rows});
    HBITMAP bitmap = nullptr;
    SIZE size {};
    GetBmpCache()->GetBitmapFromMemory(u"pic", bytes, &bitmap, &size);
}

TEST_F(Looks, IconImagesGoToTheNamedParts)
{
    // The cache must hold "pic" before the build, since iconImage finds its picture there by name.
    PutImage();
    std::string parts;
    const char* names[] = {"topLeftImage", "topImage", "topRightImage", "centerLeftImage",
        "centerImage", "centerRightImage", "bottomLeftImage", "bottomImage", "bottomRightImage"};
    for (const char* name : names)
        parts += std::string("<") + name
            + "><iconImage image=\"pic\" posX=\"0\" posY=\"0\" "
              "width=\"8\" height=\"8\" transparentColorPosX=\"0\" transparentColorPosY=\"0\">"
              "<color red=\"1\"/></iconImage></"
            + name + ">";
    // The nine parts are recorded as row and column, so bottomLeftImage, at index 6, becomes 2,0.
    // An image name missing from the cache adds no entry, even within a valid part, and neither
    // does a known image under an element that names no part.
    RecordingFrame* frame = BuildF("<skin><components><frame name=\"F\">"
                                   "<backgroundImage state=\"over\"/>"
        + parts
        + "<iconImage image=\"notThere\"><color red=\"2\"/></iconImage>"
          "<centerImage><iconImage image=\"notThere\"><color/>"
          "</iconImage></centerImage>"
          "<somewhere><iconImage image=\"pic\"><color/></iconImage>"
          "</somewhere>"
          "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->looks,
        (std::vector<std::string> {"layout 6", "image 0,0 1", "image 0,1 1", "image 0,2 1",
            "image 1,0 1", "image 1,1 1", "image 1,2 1", "image 2,0 1", "image 2,1 1",
            "image 2,2 1"}));
    // No image may stay current in the builder once its element has closed.
    EXPECT_EQ(m_builder->GetImage(), nullptr);
}

class Actions : public SkinTest { };

// Stands in for an action whose result fills a parameter. It returns a duplicate because the
// result type is a writable string, which a literal cannot be.
WCHAR* NestedHandler(CKvMapStringToPtr*, void*)
{
    return KvDuplicateWide(u"from nested");
}

TEST_F(Actions, TriggersParametersAndNestedActions)
{
    // A nested action's result becomes the value of the actionParam before it, and replaces a
    // value already given there: "replaced" records "from nested", not "first".
    m_script.RegisterAction(u"Nested", &NestedHandler);
    RecordingFrame* frame
        = BuildF("<skin><components><frame name=\"F\">"
                 "<action trigger=\"itemSelected|itemDblClick\" action=\"Record\">"
                 "<actionParam name=\"tag\" value=\"either\"/></action>"
                 "<action trigger=\"nested\" action=\"Record\">"
                 "<actionParam name=\"tag\"/><action action=\"Nested\"/></action>"
                 "<action trigger=\"replaced\" action=\"Record\">"
                 "<actionParam name=\"tag\" value=\"first\"/><action action=\"Nested\"/></action>"
                 "<action trigger=\"conditioned\" action=\"Record\" condition=\"$x &gt; 0\">"
                 "<actionParam name=\"tag\" value=\"?$x + 1\"/></action>"
                 "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    // "item" is merely the beginning of two triggers in the list and must match neither.
    // "conditioned" records nothing in this round because x has no value yet.
    for (const char16_t* event :
        {u"itemSelected", u"itemDblClick", u"item", u"nested", u"replaced", u"conditioned"})
        frame->FireEvent(event, nullptr, false);
    // With x at 4 the condition $x > 0 holds, and the leading question mark has the parameter
    // evaluated as an expression: 4 + 1 gives "5".
    m_script.SetVariable(u"x", u"4");
    frame->FireEvent(u"conditioned", nullptr, false);
    std::vector<std::u16string> tags;
    for (const Call& call : m_recorder.calls)
        tags.push_back(call.tag);
    EXPECT_EQ(tags,
        (std::vector<std::u16string> {u"either", u"either", u"from nested", u"from nested", u"5"}));
}

TEST_F(Actions, GlobalActionsLandInTheApplicationWithTheirOwner)
{
    RecordingFrame* frame
        = BuildF("<skin><components><frame name=\"F\">"
                 "<action trigger=\"onAppThing\" action=\"Record\" scope=\"GLOBAL\">"
                 "<actionParam name=\"tag\" value=\"global\"/></action>"
                 "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    // A global action is not kept by the frame that declares it, so the same event finds nothing
    // there and succeeds on the application.
    EXPECT_FALSE(frame->FireEvent(u"onAppThing", nullptr, false));
    EXPECT_TRUE(m_script.FireEvent(u"onAppThing", nullptr, false));
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"global");
    // Although the application fires the event, the action still runs on behalf of its declaring
    // frame.
    EXPECT_EQ(m_recorder.calls[0].variables[u"this_wnd"], u"F");
    INT cursor = 0;
    CKvAction* action = m_script.FindActionByEvent(u"onAppThing", &cursor);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetOwner(), frame);
}

TEST_F(Actions, ActionsWithoutAPlaceAreFreedAndReported)
{
    EXPECT_EQ(Parse("<skin><configuration>"
                    "<action trigger=\"t\" action=\"Lost\"><actionParam name=\"p\"/>"
                    "<action action=\"InnerLost\"/></action>"
                    "</configuration></skin>"),
        0);
    // The quotes belong to the search: the text "InnerLost" in quotes does not contain "Lost" with
    // a quote right before it, so the count covers the outer action alone.
    EXPECT_EQ(CountDiagnostics("\"Lost\""), 1u);
    // The inner action has no actionParam before it to receive its result, which gives the one
    // diagnostic. The later actionParam stands outside any action and is dropped.
    RecordingFrame* frame = BuildF("<skin><components><frame name=\"F\">"
                                   "<action trigger=\"t\" action=\"Record\">"
                                   "<action action=\"NoName\"/></action>"
                                   "<actionParam name=\"ignored\" value=\"1\"/>"
                                   "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(CountDiagnostics("without a parameter name"), 1u);
    INT cursor = 0;
    CKvAction* action = frame->FindActionByEvent(u"t", &cursor);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetParams(), nullptr);
    // After both texts no action may still be open in the builder, or later parameters would
    // attach to it.
    EXPECT_EQ(m_builder->GetCurrentAction(), nullptr);
}

TEST_F(Actions, AcceleratorsArePrependedAndFoundFromAChild)
{
    // Each new record goes to the head of the list, so "m" comes before "k". An accelerator
    // without a key makes no record, and the one outside the frame does not reach its list. A
    // missing command is stored as 0.
    RecordingFrame* frame = BuildF("<skin><components><frame name=\"F\">"
                                   "<accelerator key=\"k\" command=\"c\" ctrl=\"true\"/>"
                                   "<accelerator key=\"m\"/><accelerator command=\"x\"/>"
                                   "</frame></components>"
                                   "<accelerator key=\"z\"/></skin>");
    ASSERT_NE(frame, nullptr);
    const CKvAccelerateAble::Record* head = frame->GetAccelerators();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->key, u'm');
    EXPECT_EQ(head->command, 0);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->key, u'k');
    EXPECT_EQ(head->next->command, u'c');
    EXPECT_EQ(head->next->modifiers, 0);
    EXPECT_EQ(head->next->next, nullptr);
    auto* child = new CKvPanel(5);
    child->Create(RECT {0, 0, 10, 10}, frame, u"", u"child", WS_CHILD | WS_VISIBLE);
    // The child declares no accelerators, so the search climbs to its parent frame. The modifiers
    // argument of 0 matches the stored record, and the record's target is the frame's window, not
    // the child's.
    const CKvAccelerateAble::Record* found = child->FindAccelerator(child->GetSafeHwnd(), u'k', 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->target, frame->GetSafeHwnd());
}

} // namespace
} // namespace skintest
