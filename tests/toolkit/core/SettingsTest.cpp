/*
 * Checks how settings objects copy themselves and keep their per-state data. The copy tests build
 * four settings classes through tables of factory functions, so the same checks run on a base
 * pointer whatever the class. Clone gives an independent object, while CopyFrom with false as its
 * second argument shares pointers with its source; the order in which the objects are then
 * destroyed shows who owns what. The remaining tests read back state bits, image parts, sizes and
 * numbers.
 */
#include "framework/base/CKvString.h"
#include "framework/graphics/CKvWndColor.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/core/CKvCheckBoxSettings.h"
#include "toolkit/core/CKvToggleButtonSettings.h"

#include <functional>
#include <memory>
#include <typeinfo>

namespace toolkittest {
namespace {

using Settings = ToolkitTest;

TEST_F(Settings, CopiesKeepTheClassAndOwnership)
{
    struct Case {
        const char* name;
        // A factory rather than an object, because a row needs two separate instances: the source
        // and the later shallow copy.
        std::function<CKvWndSettings*()> make;
    };
    const Case cases[] = {
        {"window", [] { return new CKvWndSettings(3); }},
        {"button", [] { return new CKvButtonSettings(3, u"OK"); }},
        {"check box", [] { return new CKvCheckBoxSettings(3, u"Check"); }},
        {"toggle", [] { return new CKvToggleButtonSettings(3, u"On", u"Off", u"v"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKvWndSettings> source(c.make());
        // The text lives on the stack, and false leaves its ownership here. It is declared after
        // the source and so destroyed before it, which means the source's destructor must not
        // touch it.
        CKvString text(u"caption", 5);
        source->SetText(&text, false);
        // The second value tells the two kinds of copy apart: Clone leaves it at 0, CopyFrom
        // carries the 77 over.
        source->SetSecondValue(77);
        source->SetStateBit(2);

        std::unique_ptr<CKvWndSettings> clone(static_cast<CKvWndSettings*>(source->Clone()));
        EXPECT_EQ(typeid(*clone), typeid(*source));
        EXPECT_EQ(clone->GetId(), 3);
        ASSERT_NE(clone->GetText(), nullptr);
        EXPECT_NE(clone->GetText(), source->GetText());
        EXPECT_EQ(Text(clone->GetText()->GetText()), u"caption");
        EXPECT_NE(clone->GetColorSet(), source->GetColorSet());
        EXPECT_EQ(clone->GetSecondValue(), 0);
        EXPECT_TRUE(clone->HasStateBit(2));
        // Only a toggle clone gets past this cast. Its nested on look must be cloned as well, not
        // shared.
        if (auto* toggle = dynamic_cast<CKvToggleButtonSettings*>(clone.get())) {
            auto* original = static_cast<CKvToggleButtonSettings*>(source.get());
            EXPECT_NE(toggle->GetOnSettings(), original->GetOnSettings());
            EXPECT_EQ(Text(toggle->GetOnSettings()->GetText()->GetText()), u"On");
            EXPECT_EQ(Text(toggle->GetValue()), u"v");
        }

        // A shallow copy shares, and both are destroyed without freeing anything twice.
        std::unique_ptr<CKvWndSettings> shallow(c.make());
        shallow->CopyFrom(source.get(), false, false);
        EXPECT_EQ(shallow->GetText(), source->GetText());
        EXPECT_EQ(shallow->GetColorSet(), source->GetColorSet());
        EXPECT_EQ(shallow->GetSecondValue(), 77);
        // The shallow copy goes first and the source's text is read afterwards: had the copy freed
        // the shared text, that read would touch released memory.
        shallow.reset();
        EXPECT_EQ(Text(source->GetText()->GetText()), u"caption");
    }
}

// A shallow copy that outlives its source frees nothing of what it borrowed (clean under the
// sanitizers), for every settings class.
TEST_F(Settings, ShallowCopyDestroyedAfterItsSource)
{
    const std::vector<std::function<CKvWndSettings*()>> makers {
        [] { return new CKvWndSettings(1); },
        [] { return new CKvButtonSettings(1, u"caption"); },
        [] { return new CKvCheckBoxSettings(1, u"caption"); },
        [] { return new CKvToggleButtonSettings(1, u"On", u"Off", u"v"); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<CKvWndSettings> source(make());
        // Passing true hands the string to the source, so resetting the source frees it while the
        // shallow copy still holds the pointer.
        source->SetText(new CKvString(u"text"), true);
        std::unique_ptr<CKvWndSettings> shallow(make());
        shallow->CopyFrom(source.get(), false, false);
        source.reset();
        shallow.reset();
    }
}

// Two-state looks: image parts and colours of the on states 5-9 land in the on look.
TEST_F(Settings, TwoStateImagesAndColoursOfTheOnStates)
{
    CKvToggleButtonSettings settings(1, u"On", u"Off", nullptr);
    // The on states start at 5, so state 7 becomes state 2 of the on look (7 - 5 = 2). The load
    // fails, yet the bit is set in both places.
    EXPECT_FALSE(settings.SetImagePartByName(u"no-such-image", 7, 1, 1));
    EXPECT_TRUE(settings.HasStateBit(7));
    EXPECT_TRUE(settings.GetOnSettings()->HasStateBit(2));
    EXPECT_FALSE(settings.GetOffSettings()->HasStateBit(2));
    EXPECT_FALSE(settings.SetImagePart(nullptr, 1, 1, 10)); // beyond the on states
}

TEST_F(Settings, ImagePartsFlagsAndDefaults)
{
    CKvWndSettings settings(0);
    EXPECT_EQ(settings.CountImageStates(), 0);
    // An image that does not load leaves its place empty but marks the state.
    EXPECT_FALSE(settings.SetImagePartByName(u"no-such-image", 2, -1, -1));
    // The state is the second argument when setting by name but the last one when reading a part.
    EXPECT_EQ(settings.GetImagePart(-1, -1, 2), nullptr);
    EXPECT_TRUE(settings.HasStateBit(2));
    EXPECT_EQ(settings.GetImageMode(), CKvWndSettings::kWholeImageMode);
    EXPECT_FALSE(settings.SetImagePart(nullptr, 3, 0, 0));
    EXPECT_EQ(settings.GetImagePart(0, 0, 7), nullptr);
    settings.SetThreePartImages(u"a", u"b", u"c", CKvWndSettings::kThreeInRowMode, 1);
    EXPECT_EQ(settings.GetImageMode(), CKvWndSettings::kThreeInRowMode);
    settings.SetThreePartImages(u"a", u"b", u"c", 5, 1);
    EXPECT_EQ(settings.GetImageMode(), 5);
    settings.SetTransparent(true);
    EXPECT_TRUE(settings.IsTransparent());
    settings.SetTransparent(false);
    EXPECT_FALSE(settings.IsTransparent());

    CKvButtonSettings button(1, u"OK");
    EXPECT_EQ(button.GetSizeWidth(), -1);
    EXPECT_EQ(button.GetSizeHeight(), -1);
    EXPECT_FALSE(button.HasSize());
    // A string such as 16x24 is taken as width by height and sets no cursor, whereas a word such
    // as hand is kept as the cursor text.
    button.SetCursor(u"16x24");
    EXPECT_TRUE(button.HasSize());
    EXPECT_EQ(button.GetSizeWidth(), 16);
    EXPECT_EQ(button.GetSizeHeight(), 24);
    EXPECT_FALSE(button.HasCursor());
    button.SetCursor(u"hand");
    EXPECT_EQ(Text(button.GetCursor()), u"hand");

    CKvCheckBoxSettings check(1, nullptr);
    EXPECT_EQ(check.GetNumber(0), 4);
    EXPECT_EQ(check.GetNumber(1), 2);
    EXPECT_EQ(check.GetNumber(2), 8);
}

} // namespace
} // namespace toolkittest
