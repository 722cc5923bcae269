/*
 * Converts text between UTF-16 and the engine, UTF-8 and ANSI encodings, into fixed buffers and
 * into allocated ones. The fixed cases show that a character that does not fit whole is dropped
 * whole; the allocated cases go there and back and must return the same text.
 */
#include "framework/base/TextEncoding.h"

#include "framework/base/KvAlloc.h"
#include "tests/framework/base/FakeEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TextEncoding, ConvertsEachEncodingWithoutCuttingACharacter)
{
    // The fake engine has to be in place before the first engine conversion, since the expected
    // escapes are the ones it writes.
    ScopedEngineHooks engine(fakeengine::Hooks());
    struct Case {
        const char* what;
        std::u16string wide;
        INT encoding;
        INT size;
        std::string narrow;
    };
    // Sizes include the terminator. At size 6 five chars are free, and after "a" the six-char
    // escape cannot fit; at size 3 one byte is left for a three-byte euro sign.
    const Case cases[] = {
        {"engine plain", u"abc", kEncodingEngine, 10, "abc"},
        {"engine escape", u"a\u00e9", kEncodingEngine, 10, "a\\u00e9"},
        {"engine backslash", u"a\\b", kEncodingEngine, 10, "a\\\\b"},
        {"engine escape does not fit", u"a\u00e9", kEncodingEngine, 6, "a"},
        {"utf-8", u"a\u20ac", kEncodingUtf8, 10, "a\xe2\x82\xac"},
        {"utf-8 sequence does not fit", u"a\u20ac", kEncodingUtf8, 3, "a"},
        {"ansi", u"pl\u00e9", kEncodingAnsi, 10, "pl\xe9"},
        {"ansi cut", u"plain", kEncodingAnsi, 3, "pl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[16];
        // The largest size passed is 10, so the last of the 16 bytes must still be 'Z' afterwards.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(WideToNarrow(c.wide.c_str(), buffer, c.size, c.encoding), buffer);
        EXPECT_EQ(std::string(buffer), c.narrow);
        EXPECT_EQ(buffer[sizeof buffer - 1], 'Z'); // nothing written past size
    }

    // The allocating forms have room for every character.
    const std::u16string quotes(100, u'\u201c');
    // Each quote grows to six chars as an escape and three bytes in UTF-8, so 100 of them need 600
    // or 300 plus the terminator.
    for (const INT encoding : {kEncodingEngine, kEncodingUtf8}) {
        char* out = nullptr;
        KvNarrowText text(WideToNarrowAlloc(quotes.c_str(), &out, encoding));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(out, text.get());
        KvWideText back(NarrowToWideAlloc(text.get(), nullptr, encoding));
        EXPECT_EQ(std::u16string(back.get()), quotes);
    }

    WCHAR wide[8] = {u'x', 0};
    NarrowToWide("", wide, 8, kEncodingEngine);
    EXPECT_EQ(wide[0], 0); // the empty text is written, not left stale
    // Three units leave two for text; "a" takes one and the surrogate pair needs two.
    NarrowToWide("a\xf0\x9f\x98\x80", wide, 3, kEncodingUtf8);
    EXPECT_EQ(std::u16string(wide), u"a"); // the pair does not fit whole
    NarrowToWide("\\u00e9t\\\\e", wide, 8, kEncodingEngine);
    EXPECT_EQ(std::u16string(wide), u"\u00e9t\\e");
}

} // namespace
