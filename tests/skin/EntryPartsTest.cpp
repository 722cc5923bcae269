// Looks and actions inside an entry window go to its head or body part. The entry window's own
// element belongs to the component elements; here a listener stands in for it (and its handler).

#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/CKvAction.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvFontCache.h"
#include "tests/skin/SkinFixture.h"
#include "toolkit/controls/CKvScrollPanel.h"

namespace skintest {
namespace {

// Makes a split entry window in the current container for "entryWnd", and chooses the entry
// part for "entryHead" and "entryBody".
class EntryElements : public CKvSkinElementListener {
public:
    explicit EntryElements(CKvSkinBuilder& builder)
        : m_builder(builder)
    {
    }
    INT StartElement(const WCHAR* name, CKvMapStringToString*) override
    {
        if (m_builder.IsRecording() || !m_builder.GetCurrentContainer())
            return 0; // built with its frame
        const std::u16string_view element(name);
        if (element == u"entryWnd") {
            m_parent = m_builder.GetCurrentContainer();
            CKvEntryWndSetup setup;
            setup.split = true;
            window = MakeEntryWnd(7, setup);
            window->Create(RECT {0, 0, 150, 90}, dynamic_cast<CWnd*>(m_parent), u"", u"EntryWnd",
                WS_CHILD | WS_VISIBLE);
            ApplyEntryWndSetup(*window, setup);
            m_builder.SetCurrentContainer(window);
        } else {
            m_builder.SetEntryPart(element == u"entryHead" ? 1 : 2);
        }
        return 1; // in place of the element's own handler
    }
    INT EndElement(const WCHAR* name) override
    {
        if (std::u16string_view(name) == u"entryWnd" && window) {
            m_builder.SetCurrentContainer(m_parent);
            return 1;
        }
        return 0;
    }
    CKvEntryWnd* window = nullptr;

private:
    CKvSkinBuilder& m_builder;
    CKvContainer* m_parent = nullptr;
};

class EntryParts : public SkinTest { };

TEST_F(EntryParts, LooksAndActionsGoToTheHeadOrTheBody)
{
    EntryElements elements(*m_builder);
    for (const char16_t* name : {u"entryWnd", u"entryHead", u"entryBody"})
        m_builder->SetElementListener(name, &elements);
    RecordingFrame* frame
        = BuildF("<skin><components><frame name=\"F\"><entryWnd>"
                 "<entryBody><colors><colorForeground red=\"255\"/></colors><font face=\"DejaVu "
                 "Sans\" size=\"20\"/>"
                 "<border><emptyBorder width=\"4\"/></border>"
                 "<actions><action trigger=\"bodyEvent\" action=\"Record\"/></actions>"
                 "<backgroundImage mode=\"ONE\"/></entryBody>"
                 "<entryHead><colors><colorBackground blue=\"255\"/></colors>"
                 "<actions><action trigger=\"headEvent\" action=\"Record\"/></actions></entryHead>"
                 "<action trigger=\"windowEvent\" action=\"Record\"/>"
                 "</entryWnd></frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    CKvEntryWnd* window = elements.window;
    ASSERT_NE(window, nullptr);
    CKvEntryView* body = window->GetBodyView();
    CKvEntryView* head = window->GetHeadView();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(body->GetForeground(0), nullptr);
    EXPECT_EQ(body->GetForeground(0)->GetColor(), RGB(255, 0, 0));
    ASSERT_NE(head->GetBackground(0), nullptr);
    EXPECT_EQ(head->GetBackground(0)->GetColor(), RGB(0, 0, 255));
    EXPECT_NE(body->GetPartFont(0), nullptr);
    EXPECT_EQ(head->GetPartFont(0), nullptr);
    ASSERT_NE(window->GetBodyScrollPanel(), nullptr);
    CKvBorderI* border = window->GetBodyScrollPanel()->GetBorder(false);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetInsetLeft(), 4);
    EXPECT_EQ(body->GetImageLayout(), 3);
    EXPECT_TRUE(frame->looks.empty()); // nothing reached the frame

    INT cursor = 0;
    EXPECT_NE(body->FindActionByEvent(u"bodyEvent", &cursor), nullptr);
    cursor = 0;
    EXPECT_NE(head->FindActionByEvent(u"headEvent", &cursor), nullptr);
    cursor = 0;
    EXPECT_EQ(window->FindActionByEvent(u"bodyEvent", &cursor), nullptr);
    cursor = 0;
    EXPECT_NE(window->FindActionByEvent(u"windowEvent", &cursor), nullptr);
}

// A part that names an application font draws with it and follows it when the application
// changes that font (the user's entry font); a part with a fixed font keeps it.
TEST_F(EntryParts, APartNamingAnApplicationFontFollowsIt)
{
    CKvFontCache* cache = GetFontCache();
    ASSERT_NE(cache, nullptr);
    CKvFont* chosen = cache->GetFont(u"DejaVu Sans", 11, 0, 0, 400, 0, 0, 0);
    CKvFont* changed = cache->GetFont(u"DejaVu Serif", 17, 0, 0, 400, 0, 0, 0);
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(changed, nullptr);
    m_script.SetNamedFont(u"current", chosen);
    EntryElements elements(*m_builder);
    for (const char16_t* name : {u"entryWnd", u"entryHead", u"entryBody"})
        m_builder->SetElementListener(name, &elements);
    ASSERT_NE(BuildF("<skin><components><frame name=\"F\"><entryWnd>"
                     "<entryHead><font face=\"DejaVu Sans\" size=\"20\"/></entryHead>"
                     "<entryBody><font refAppAlias=\"current\"/></entryBody>"
                     "</entryWnd></frame></components></skin>"),
        nullptr);
    CKvEntryWnd* window = elements.window;
    ASSERT_NE(window, nullptr);
    CKvFont* fixed = window->GetHeadView()->GetPartFont(0);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(window->GetBodyView()->GetPartFont(0), chosen);

    m_script.SetNamedFont(u"current", changed);
    EXPECT_EQ(window->GetBodyView()->GetPartFont(0), changed);
    EXPECT_EQ(window->GetHeadView()->GetPartFont(0), fixed);

    // A fixed font given later ends the following.
    window->SetPartFont(CKvEntryWnd::kBodyPart, fixed);
    m_script.SetNamedFont(u"current", chosen);
    EXPECT_EQ(window->GetBodyView()->GetPartFont(0), fixed);
}

} // namespace
} // namespace skintest
