// The word-capture object with the main window attached: another program's selection reaches the
// window once as a word message and is looked up; the program's own selection, a detached window
// and a paused capture send nothing; a huge selection is cut first; a second process hands it a
// text through the per-user channel.

#include "platform/com/Com.h"
#include "platform/com/LookupRelay.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/x11/PrimarySelection.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace integtest {
namespace {

class LookupRelay : public IntegrationTest {
protected:
    ~LookupRelay() override
    {
        if (m_relay) {
            m_relay->DetachWindow(MainWindow());
            m_relay->Release();
        }
        if (m_comStarted)
            CoUninitialize();
        LookupRelaySetCaptureMode(1);
    }
    ILookupRelay* Attach()
    {
        StartIntegration();
        m_comStarted = SUCCEEDED(CoInitialize(nullptr));
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(
                      CLSID_LookupRelay, nullptr, CLSCTX_INPROC_SERVER, IID_ILookupRelay, &object),
            S_OK);
        m_relay = static_cast<ILookupRelay*>(object);
        EXPECT_EQ(m_relay->AttachWindow(MainWindow(), 0), S_OK);
        return m_relay;
    }
    static void Select(const std::u16string& text)
    {
        headless::ForeignPrimarySelection(text);
        PumpWaitingMessages();
    }
    static std::vector<std::u16string> Words()
    {
        std::vector<std::u16string> words;
        for (const Lookup& lookup : Lookups())
            words.push_back(lookup.word);
        return words;
    }

    ILookupRelay* m_relay = nullptr;
    bool m_comStarted = false;
};

TEST_F(LookupRelay, AnotherProgramsSelectionReachesTheAttachedWindowOnce)
{
    ILookupRelay* relay = Attach();
    Select(u"house");
    EXPECT_EQ(Words(), (std::vector<std::u16string> {u"house"}));
    EXPECT_EQ(FieldText(), u"house");
    // Its first line only, trimmed; a repeat of the last word is no new lookup.
    Select(u"  tree  \nsecond line");
    Select(u"tree");
    EXPECT_EQ(Words(), (std::vector<std::u16string> {u"house", u"tree"}));
    // The program's own selection is never taken for another program's.
    SetPrimarySelection(u"garden");
    PumpWaitingMessages();
    // Nothing while paused; again once enabled.
    LookupRelaySetCaptureMode(0);
    Select(u"moon");
    LookupRelaySetCaptureMode(1);
    Select(u"");
    Select(u"\n\n");
    EXPECT_EQ(Words(), (std::vector<std::u16string> {u"house", u"tree"}));
    Select(u"star");
    EXPECT_EQ(Words(), (std::vector<std::u16string> {u"house", u"tree", u"star"}));
    // Detached: nothing.
    EXPECT_EQ(relay->DetachWindow(MainWindow()), S_OK);
    EXPECT_EQ(relay->DetachWindow(MainWindow()), S_FALSE);
    Select(u"sun");
    EXPECT_EQ(Words().size(), 3u);
    EXPECT_EQ(relay->AttachWindow(nullptr, 0), E_INVALIDARG);
}

TEST_F(LookupRelay, AHugeSelectionIsCutBeforeTheLookup)
{
    Attach();
    std::u16string huge(1 << 20, u'w');
    huge[300] = u' ';
    Select(huge);
    ASSERT_EQ(Lookups().size(), 1u);
    EXPECT_EQ(Lookups()[0].word, std::u16string(kLookupRelayMaxUnits, u'w'));
    // Never half a surrogate pair at the cut.
    std::u16string pairs;
    while (pairs.size() < 400)
        pairs += u"\xD83D\xDE00";
    Select(u"xy" + pairs);
    ASSERT_EQ(Lookups().size(), 2u);
    EXPECT_EQ(Lookups()[1].word.size(), kLookupRelayMaxUnits - 1);
    EXPECT_TRUE(LookupRelayWord(u"xy" + pairs)->back() == u'\xDE00');
}

// The second process: no display and a channel of its own (in arguments[0]); it finds the
// attached window from the record and hands the word-capture object a text. 0 when it was taken.
int TextFromAnotherProcess(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return 5;
    const testsupport::ChildChannel channel(arguments[0]);
    if (!channel.Started())
        return 2;
    CoInitialize(nullptr);
    void* object = nullptr;
    if (FAILED(CoCreateInstance(
            CLSID_LookupRelay, nullptr, CLSCTX_INPROC_SERVER, IID_ILookupRelay, &object))) {
        CoUninitialize();
        return 3;
    }
    auto* relay = static_cast<ILookupRelay*>(object);
    const std::u16string text = u"window frame";
    const HRESULT result = relay->LookupText(text.c_str(), LONG(text.size()), 7, 0);
    relay->Release();
    CoUninitialize();
    return result == S_OK ? 0 : 4;
}

constexpr const char* kTextFromAnotherProcess = "TextFromAnotherProcess";
const bool g_textFromAnotherProcess
    = testsupport::RegisterChildMain(kTextFromAnotherProcess, &TextFromAnotherProcess);

TEST_F(LookupRelay, TextFromASecondProcessReachesTheAttachedWindow)
{
    testsupport::PrivateChannel channel(m_temp.Path());
    ASSERT_TRUE(channel.Started()) << channel.Error();
    Attach();
    const std::string folder = channel.Folder();
    testsupport::ChildProcess child(kTextFromAnotherProcess, {folder});
    ASSERT_TRUE(child.Started());
    headless::SetRealTime(true);
    std::optional<int> status;
    // A fresh copy of this program starts slowly under the sanitizers on a loaded machine: the
    // wait ends when it does.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!status && std::chrono::steady_clock::now() < end) {
        PumpWaitingMessages();
        status = child.Wait(10);
    }
    PumpWaitingMessages();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    ASSERT_EQ(Lookups().size(), 1u);
    EXPECT_EQ(Lookups()[0].word, u"window frame");
    EXPECT_EQ(Lookups()[0].reserved, 7); // the word's position
    EXPECT_EQ(FieldText(), u"frame");
}

} // namespace
} // namespace integtest
