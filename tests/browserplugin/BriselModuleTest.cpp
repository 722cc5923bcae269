// The plug-in module through its real entry point: the component's answers, the one-second delay
// with its burst rule, the browser-window test, the pending text's bounds, the balance of the
// component runtime's initialisation on every path, and no delivery after the host let go.

#include "tests/browserplugin/BriselTestSupport.h"
#include "tests/browserplugin/FakeLookupRelay.h"

#include "platform/com/Com.h"
#include "platform/com/LookupRelay.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace brisel_test {
namespace {

using BriselComponentTest = BriselTest;
using BriselDelivery = BriselTest;

TEST_F(BriselComponentTest, TheConstructorRefusesAggregationAndUnknownInterfacesAndCountsReferences)
{
    nsIFactory* factory = nullptr;
    ASSERT_EQ(m_module->GetClassObject(
                  nullptr, kBriselCID, kFactoryIID, reinterpret_cast<void**>(&factory)),
        NS_OK);
    // The out pointer starts non-null, so the null check after the refused call passes if
    // CreateInstance really wrote null and not if it left the value alone.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<nsISupports*>(m_component),
                  kBriselComponentIID, &object),
        NS_ERROR_NO_AGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, kModuleIID, &object), NS_ERROR_NO_INTERFACE);
    EXPECT_EQ(object, nullptr);
    factory->Release();

    // The component made by the fixture holds one reference.
    nsISupports* supports = nullptr;
    ASSERT_EQ(m_component->QueryInterface(kSupportsIID, reinterpret_cast<void**>(&supports)), NS_OK);
    EXPECT_EQ(static_cast<void*>(supports), static_cast<void*>(m_component));
    // The fixture's reference is 1 and the successful QueryInterface above made it 2, so AddRef
    // answers 3. The releases that follow walk it back down to 0.
    EXPECT_EQ(m_component->AddRef(), 3u);
    EXPECT_EQ(m_component->Release(), 2u);
    EXPECT_EQ(supports->Release(), 1u);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_component->QueryInterface(kFactoryIID, &object), NS_ERROR_NO_INTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_component->Release(), 0u);
    // The count has just reached zero, so the pointer must be cleared here; ReleaseAll in TearDown
    // would otherwise release a component that is already gone.
    m_component = nullptr;

    // Another class identifier is not the module's.
    EXPECT_EQ(m_module->GetClassObject(nullptr, kBriselComponentIID, kFactoryIID, &object),
        NS_ERROR_FACTORY_NOT_REGISTERED);
}

// Timeline in headless milliseconds: "first" at 0, "second" at 600, a check at 1599, delivery at
// 1600. By 1599 the first text's own second, due at 1000, has long passed, so an empty list shows
// that the second call restarted the delay.
TEST_F(BriselDelivery, ABurstDeliversOnlyItsLastTextOnceASecondAfterIt)
{
    FakeLookupRelay relay;
    EXPECT_EQ(PassWord("first", 1), 1);
    headless::Advance(600);
    EXPECT_EQ(PassWord("second", 7), 1);
    headless::Advance(999);
    EXPECT_TRUE(relay.Calls().empty()) << "the first text's second has passed, but not the second's";
    headless::Advance(1);
    // Five idle seconds more would bring out a repeating timer or a late delivery of the first
    // text, either of which would raise the call count above 1.
    headless::Advance(5000);
    const std::vector<RelayCall> calls = relay.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"second");
    EXPECT_EQ(calls[0].characters, 6);
    EXPECT_EQ(calls[0].value, 7);
    EXPECT_EQ(calls[0].flags, 0);
    EXPECT_TRUE(calls[0].terminated);
    EXPECT_EQ(relay.Alive(), 0) << "the object is released after each delivery";

    // A later call starts a new delay and delivers again.
    EXPECT_EQ(PassWord("third", 0), 1);
    headless::Advance(1000);
    EXPECT_EQ(relay.Calls().size(), 2u);
    // Two deliveries made two objects: a new relay is created for each one rather than kept from
    // the last.
    EXPECT_EQ(relay.Made(), 2);
}

TEST_F(BriselDelivery, OnlyAPointerOverABrowserWindowDelivers)
{
    // This window covers (0,300)-(200,400), clear of the fixture's two, so the point (50,350) in
    // the last case hits it alone.
    const HWND prefixed = MakeTopLevel(u"MozillaWindowClassPopup", RECT {0, 300, 200, 400});
    ASSERT_NE(prefixed, nullptr);
    const struct {
        const char* where;
        POINT point;
        bool delivered;
    } cases[] = {
        {"browser", kOverBrowser, true},
        {"another program", kOverOther, false},
        {"no window", kOverNothing, false},
        {"a class that begins with the browser's", POINT {50, 350}, true},
    };
    for (const auto& entry : cases) {
        // A new relay for each case starts its counts at zero, so one case's delivery can't be
        // taken for the next one's.
        FakeLookupRelay relay;
        headless::MoveMouse(entry.point);
        headless::RunUntilIdle();
        // The answer is 1 even where nothing will be delivered: it says that the text was
        // accepted, and the window test shows up in the relay's counts alone. The pointer stays
        // still from this call until the delay ends, so the cases don't settle at which of the two
        // moments the window is looked up.
        EXPECT_EQ(PassWord("word"), 1);
        headless::Advance(1000);
        EXPECT_EQ(relay.Calls().size(), entry.delivered ? 1u : 0u) << entry.where;
        // Away from a browser window the relay object isn't even created, which is a stricter
        // demand than an empty call list.
        EXPECT_EQ(relay.Made(), entry.delivered ? 1 : 0) << entry.where;
    }
}

TEST_F(BriselDelivery, ThePendingTextIsCutWithinItsBufferAndAlwaysTerminated)
{
    const std::string longText(5000, 'a');
    // 1022 plus 3 bytes make 1025. A bound of 1023 bytes falls after the first byte of the last
    // character, so that character must go as a whole and 1022 letters remain.
    const std::string euroAt1022 = std::string(1022, 'b') + "\xE2\x82\xAC";
    // An empty delivered means that no call is expected, which is separate from result: a null or
    // empty text answers 0, while a real text with length 0 answers 1 and still delivers nothing.
    // The 1023 and 1024 byte cases sit on either side of the bound: the first arrives whole, the
    // second loses one letter.
    const struct {
        const char* name;
        const char* text;
        std::uint32_t length;
        std::int32_t result;
        std::optional<std::u16string> delivered;
    } cases[] = {
        {"null", nullptr, 10, 0, std::nullopt},
        {"empty", "", 10, 0, std::nullopt},
        {"length below the text", "window", 3, 1, u"win"},
        {"length above the text", "cat", 200, 1, u"cat"},
        {"length 0 of a text", "cat", 0, 1, std::nullopt},
        {"1023 bytes", longText.c_str(), 1023, 1, std::u16string(1023, u'a')},
        {"1024 bytes", longText.c_str(), 1024, 1, std::u16string(1023, u'a')},
        {"5000 bytes", longText.c_str(), 5000, 1, std::u16string(1023, u'a')},
        {"a cut inside a three-byte character", "ab\xE2\x82\xAC", 4, 1, u"ab"},
        {"the bound inside a three-byte character", euroAt1022.c_str(), 5000, 1,
            std::u16string(1022, u'b')},
        {"whole characters", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", 100, 1, u"gr\u00FC\u00DF \u20AC"},
    };
    for (const auto& entry : cases) {
        FakeLookupRelay relay;
        EXPECT_EQ(Pass(entry.text, entry.length, 5), entry.result) << entry.name;
        headless::Advance(1000);
        const std::vector<RelayCall> calls = relay.Calls();
        if (!entry.delivered) {
            EXPECT_TRUE(calls.empty()) << entry.name;
            // With no call recorded there is no calls[0] to look at, so the checks below must be
            // skipped.
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << entry.name;
        EXPECT_EQ(calls[0].text, *entry.delivered) << entry.name;
        // The count is in UTF-16 units, not in the bytes passed in: the "whole characters" case
        // goes in as 10 bytes and comes out as 6 units.
        EXPECT_EQ(calls[0].characters, static_cast<LONG>(entry.delivered->size())) << entry.name;
        EXPECT_TRUE(calls[0].terminated) << entry.name;
        // A replacement character here would mean that a cut left part of a multi-byte sequence to
        // be converted.
        EXPECT_EQ(calls[0].text.find(u'\uFFFD'), std::u16string::npos) << entry.name;
    }
}

TEST_F(BriselDelivery, AMissingOrIncompleteRelayLeavesTheRuntimeInitialisationAsItWas)
{
    // No class at all (a built-in one removed too, and put back when the test ends), then an
    // object without the interface.
    struct BuiltinRelayBack {
        // Being a destructor, this also runs when a failed ASSERT leaves the test early. Since
        // builtinBack is declared before the relays, it is destroyed after them, and the built-in
        // class returns once the fake is revoked.
        ~BuiltinRelayBack() { CoSetBuiltinClass(CLSID_LookupRelay, &LookupRelayClassObject); }
    } builtinBack;
    CoSetBuiltinClass(CLSID_LookupRelay, nullptr);
    // Repeating the failed delivery lets a small imbalance per pass add up before the thread's
    // count is checked below.
    for (int pass = 0; pass < 20; ++pass) {
        EXPECT_EQ(PassWord("nobody"), 1);
        headless::Advance(1000);
    }
    {
        FakeLookupRelay relay(false);
        for (int pass = 0; pass < 20; ++pass) {
            EXPECT_EQ(PassWord("incomplete"), 1);
            headless::Advance(1000);
        }
        EXPECT_TRUE(relay.Calls().empty());
        // Each pass does create an object, since the fake counts it on construction, before the
        // interface is asked for and refused.
        EXPECT_EQ(relay.Made(), 20);
        EXPECT_EQ(relay.Alive(), 0) << "the object is released when it lacks the interface";
    }
    // The thread's count is back at zero: a first initialisation answers S_OK.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();

    // A thread already initialised for the other model: nothing is delivered, nothing unbalanced.
    FakeLookupRelay relay;
    // With the thread multithreaded, a request for the apartment model fails with
    // RPC_E_CHANGED_MODE. Such a failure adds nothing to the count, so it must not be paired with
    // a CoUninitialize.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(PassWord("changed mode"), 1);
    headless::Advance(1000);
    EXPECT_TRUE(relay.Calls().empty());
    CoUninitialize();
    // The test has undone its own initialisation, so a leftover one would keep the thread
    // multithreaded and make this call fail instead of answering S_OK.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

TEST_F(BriselDelivery, AModuleReleasedWithATimerPendingDeliversNothingLater)
{
    FakeLookupRelay relay;
    EXPECT_EQ(PassWord("pending"), 1);
    // Set to 1 beforehand so that the 0 expected below has to come from CanUnload. The second
    // query works the other way round, going in with 0 and expecting non-zero.
    PRBool canUnload = 1;
    EXPECT_EQ(m_module->CanUnload(nullptr, &canUnload), NS_OK);
    EXPECT_EQ(canUnload, 0) << "a timer is pending";
    headless::Advance(1000);
    EXPECT_EQ(relay.Calls().size(), 1u);
    EXPECT_EQ(m_module->CanUnload(nullptr, &canUnload), NS_OK);
    EXPECT_NE(canUnload, 0);

    EXPECT_EQ(PassWord("left behind"), 1);
    // Drops the component and then the module while the delay is still running. Both pointers are
    // cleared, so the ReleaseAll in TearDown finds nothing more to do.
    ReleaseAll();
    headless::Advance(5000);
    // The one call counted is "pending" from before; "left behind" must not add to it.
    EXPECT_EQ(relay.Calls().size(), 1u);
}

} // namespace
} // namespace brisel_test
