// Words other programs send to the main window (WM_COPYDATA from another process, through the
// backend's incoming sends): which messages are looked up, how, and that none of the bytes of a
// hostile sender is read beyond what it sent.

#include "app/shell/ReceivedWords.h"

#include "platform/win/WinUser.h"
#include "tests/app/shell/IntegrationFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace integtest {
namespace {

// The word message: flags, parameter, the units.
std::vector<std::uint8_t> WordBytes(BYTE flags, BYTE parameter, const std::u16string& units)
{
    std::vector<std::uint8_t> bytes {flags, parameter};
    const auto* raw = reinterpret_cast<const std::uint8_t*>(units.data());
    // The units are copied as they lie in memory, two bytes each, starting at byte 2: "cat" makes
    // 2 + 6 = 8 bytes.
    bytes.insert(bytes.end(), raw, raw + units.size() * sizeof(char16_t));
    return bytes;
}

// What the lookup server sends: flags 2, parameter 0, the word and its terminator.
std::vector<std::uint8_t> ServerBytes(const std::u16string& word)
{
    // The added zero is a counted unit of the string and so is really sent: "house" makes 2 + 6 *
    // 2 = 14 bytes.
    return WordBytes(2, 0, word + u'\0');
}

class ReceivedWords : public IntegrationTest {
protected:
    // Sends from another process; the answer of the main window.
    std::optional<LRESULT> Send(const std::vector<std::uint8_t>& bytes, ULONG_PTR tag = 0)
    {
        // The tag travels as dwData, which is 0 for a word message.
        const auto answer = headless::SendFromForeign(MainWindow(), WM_COPYDATA, 0, bytes, tag);
        // Callers look at the recorded lookups right after this returns, so whatever the message
        // left waiting has to run first.
        PumpWaitingMessages();
        return *answer;
    }
};

TEST_F(ReceivedWords, EachMessageIsLookedUpOrIgnoredByItsSizeFlagsAndKind)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ULONG_PTR tag;
        std::u16string looked; // empty: no lookup
        std::u16string field; // the search field afterwards
    };
    // The two sides of the length limit: 254 units are looked up, 255 are ignored as a whole and
    // not cut. The search field itself keeps just 128 units of the longest word.
    const std::u16string longest(254, u'a');
    const std::u16string tooLong(255, u'b');
    // All rows go to one running window, so their order counts. An ignored message leaves the
    // field as the row before left it: the 255 units still show the 128 letters of the row above,
    // and the wrong dwData still shows "big".
    const Case cases[] = {
        {"cbData 0", {}, 0, u"", u""},
        {"cbData 1", {2}, 0, u"", u""},
        {"cbData 2: flags and parameter only", {2, 0}, 0, u"", u""},
        {"cbData 3: half a unit", {2, 0, 'x'}, 0, u"", u""},
        {"cbData 4: one unit", WordBytes(2, 0, u"x"), 0, u"x", u"x"},
        {"odd cbData: the half unit is dropped", [] {
             // Makes 2 + 6 + 1 = 9 bytes; the 7 after the header hold three whole units and one
             // byte over.
             auto bytes = WordBytes(0, 0, u"cat");
             bytes.push_back('!');
             return bytes;
         }(),
            0, u"cat", u"cat"},
        {"254 units", WordBytes(2, 0, longest), 0, longest, std::u16string(128, u'a')},
        {"255 units", WordBytes(2, 0, tooLong), 0, u"", std::u16string(128, u'a')},
        {"the server's word with its terminator", ServerBytes(u"house"), 0, u"house", u"house"},
        {"a parameter beyond the word", WordBytes(2, 200, u"dog\0"), 0, u"dog", u"dog"},
        {"the parameter names the word", WordBytes(2, 4, u"big house\0"), 0, u"big house", u"house"},
        {"the parameter without its flag is 0", WordBytes(0, 4, u"big house\0"), 0, u"big house", u"big"},
        {"dwData other than 0", ServerBytes(u"tree"), 7, u"", u"big"},
        {"no terminator", WordBytes(2, 0, u"moon"), 0, u"moon", u"moon"},
        {"only a terminator", ServerBytes(u""), 0, u"", u"moon"},
        {"unpaired surrogates", WordBytes(2, 0, u"a\xD800" u"b\xDC00"), 0, u"a\xFFFD" u"b\xFFFD",
            u"a\xFFFD" u"b\xFFFD"},
    };
    StartIntegration();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the lookups are reset between rows; the field's text is carried over on purpose.
        Lookups().clear();
        const auto answer = Send(c.bytes, c.tag);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, TRUE); // every word message is answered true
        if (c.looked.empty()) {
            EXPECT_TRUE(Lookups().empty());
        } else {
            ASSERT_EQ(Lookups().size(), 1u);
            EXPECT_EQ(Lookups()[0].word, c.looked);
            // Every received word is looked up in this one mode, whatever its flags.
            EXPECT_EQ(Lookups()[0].mode, 3);
        }
        // The field can hold less than was looked up. With "big house" the whole text is looked
        // up, but the field takes the word at the parameter's position: 4 gives "house", and 0,
        // used when flag 2 is missing, gives "big".
        EXPECT_EQ(FieldText(), c.field);
    }
}

TEST_F(ReceivedWords, TheSameWordTwiceInARowIsLookedUpOnce)
{
    StartIntegration();
    Send(ServerBytes(u"house"));
    Send(ServerBytes(u"house"));
    Send(ServerBytes(u"tree"));
    // Looked up again although it was sent before: a word is compared only with the one directly
    // before it, not with all earlier ones.
    Send(ServerBytes(u"house"));
    // Word, mode and position; the position is 0 because the server's messages carry parameter 0.
    const std::vector<Lookup> expected {{u"house", 3, 0}, {u"tree", 3, 0}, {u"house", 3, 0}};
    EXPECT_EQ(Lookups(), expected);
    EXPECT_EQ(m_app->m_receivedWord, u"house");
}

TEST_F(ReceivedWords, AWordArrivingDuringALookupWaitsForItToEnd)
{
    IntegrationApp& app = StartIntegration();
    auto* document = static_cast<LookupRecordingDocument*>(CPdkDoc::GetCurrentPdkDoc());
    int depth = 0;
    int deepest = 0;
    // Runs inside each lookup. Only the first one sends a further word, as one lookup is recorded
    // by then; without that condition every lookup would start another send.
    document->onLookup = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // The lookup's loop takes the incoming send of a second program.
        if (Lookups().size() == 1)
            Send(ServerBytes(u"second"));
        --depth;
    };
    Send(ServerBytes(u"first"));
    const std::vector<Lookup> expected {{u"first", 3, 0}, {u"second", 3, 0}};
    // The second word is neither lost nor looked up first, though it arrived while the first was
    // still being handled.
    EXPECT_EQ(Lookups(), expected);
    // A lookup started from within the other would have raised this to 2.
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(app.GetLastFieldWord(), u"second");
}

TEST_F(ReceivedWords, RandomBytesNeverReachBeyondWhatWasSent)
{
    StartIntegration();
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        // 0 to 599 bytes: shorter than the two-byte header, odd and even, and beyond the 2 + 254 *
        // 2 = 510 bytes of the longest accepted word.
        std::vector<std::uint8_t> bytes(random() % 600);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        // About one message in four gets a dwData other than 0 and has to be ignored, yet is
        // answered true like the rest.
        const auto answer = Send(bytes, random() % 4 == 0 ? 1 : 0);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, TRUE);
    }
    // The list was not cleared between rounds, so this covers the lookups of all 300.
    for (const Lookup& lookup : Lookups()) {
        EXPECT_FALSE(lookup.word.empty());
        EXPECT_LE(lookup.word.size(), kReceivedWordMax);
    }
}

// Calls the parser alone, without a window or a running program.
TEST(ReceivedText, TheBaseMessageTrimsOnlyTheTextBeforeItsTerminator)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // No value means that the message is refused; the version is then not compared.
        std::optional<std::string> text;
        int version;
    };
    // Takes ints so that letters and numbers can be mixed in one list and are narrowed in a single
    // place.
    const auto bytesOf = [](std::initializer_list<int> values) {
        std::vector<std::uint8_t> bytes;
        for (int value : values)
            bytes.push_back(static_cast<std::uint8_t>(value));
        return bytes;
    };
    // Version 0 has its text right after the version byte. Version 1 has one byte more in between,
    // which is skipped, such as the 9 in the second row.
    const Case cases[] = {
        {"version 0, text from byte 1", bytesOf({0, 'a', 'b', 'c', 0}), "abc", 0},
        {"version 1, text from byte 2", bytesOf({1, 9, 'a', 'b', 'c', 0}), "abc", 1},
        {"a one-letter word stays", bytesOf({0, 'a', 0}), "a", 0},
        {"blanks and controls around it go", bytesOf({0, ' ', '\t', 'x', 'y', ' ', '\r', 0}), "xy", 0},
        {"no terminator: exactly the counted bytes", bytesOf({0, 'd', 'o', 'g'}), "dog", 0},
        {"what follows the terminator is not text", bytesOf({0, 'c', 'a', 't', 0, 'Z', 'Z'}), "cat", 0},
        {"only the version", bytesOf({1}), std::nullopt, 1},
        {"version 1 without text", bytesOf({1, 0}), std::nullopt, 1},
        {"only blanks", bytesOf({0, ' ', ' ', 0}), std::nullopt, 0},
        {"empty", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty message is passed as a null pointer with a count of 0. The cast is needed
        // because lpData points to non-const data.
        COPYDATASTRUCT data {0, DWORD(c.bytes.size()), c.bytes.empty() ? nullptr : const_cast<std::uint8_t*>(c.bytes.data())};
        const auto received = ParseTextMessage(&data);
        // Both must have a text or both must lack it, so that reading the two optionals below is
        // allowed.
        ASSERT_EQ(received.has_value(), c.text.has_value());
        if (received) {
            EXPECT_EQ(received->text, *c.text);
            EXPECT_EQ(received->version, c.version);
        }
    }
    std::vector<std::uint8_t> longest(1 + 254, 'w');
    // The vector was filled with letters; byte 0 has to become the version, which leaves 254
    // letters of text.
    longest[0] = 0;
    COPYDATASTRUCT data {0, DWORD(longest.size()), longest.data()};
    EXPECT_TRUE(ParseTextMessage(&data));
    longest.push_back('w');
    data.cbData = DWORD(longest.size());
    // Adding a byte may have moved the vector's storage, so the pointer has to be taken anew along
    // with the count.
    data.lpData = longest.data();
    // 255 letters are one too many, and the text is refused, not cut to 254.
    EXPECT_FALSE(ParseTextMessage(&data));
    EXPECT_FALSE(ParseTextMessage(nullptr));
}

} // namespace
} // namespace integtest
