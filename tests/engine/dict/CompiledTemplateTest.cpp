// A view's templates and layouts are taken apart once and expanded from their steps: every case
// here writes through both roads (the text parsed as it is expanded, and the compiled form) and
// both must write the same characters, stop at the same place and count the same optional groups.

#include "engine/dict/DescriptionText.h"
#include "engine/dict/DictDescription.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/FieldCodes.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/dict/ViewTemplates.h"
#include "engine/files/EntryRecord.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFieldId = 3;

struct Written {
    std::u16string text;
    std::size_t length = 0;
    std::uint32_t counted = 0;
    bool operator==(const Written&) const = default;
};

// Runs `expand` on a state writing into `capacity` characters, inside one optional group, and
// takes what it wrote, which is terminated.
template <typename ExpandFn>
Written ExpandInto(const DictView* view, std::size_t capacity, ExpandFn expand)
{
    std::u16string buffer(capacity, u'#');
    EntrOutput state;
    state.out = buffer.data();
    state.end = buffer.data() + buffer.size();
    state.view = view;
    state.groupDepth = 1;
    char16_t* end = expand(state);
    EXPECT_EQ(end, state.out);
    EXPECT_LT(end, buffer.data() + buffer.size());
    if (end != buffer.data()) {
        EXPECT_EQ(*end, u'\0');
    }
    Written out;
    out.length = static_cast<std::size_t>(end - buffer.data());
    out.text.assign(buffer.data(), out.length);
    out.counted = state.written[0];
    return out;
}

// Expands through the template text (compiled null) or the compiled form.
Written Expand(const DictView* view, const char* templ, const CompiledTemplate* compiled,
    const char* value, const char* second, std::size_t capacity)
{
    return ExpandInto(view, capacity, [&](EntrOutput& state) {
        return compiled ? EntrExpandCompiled(kFieldId, state, compiled, value, second)
                        : EntrExpandTemplate(kFieldId, state, templ, value, second);
    });
}

DictDescription CodeView()
{
    DictDescription d;
    ParseDictDescriptionText("View: codes\n#emph\nc: (%s)\nB: |b+%s?=x?X?-%t?.\n#list\n"
                             "tb: <%s>\n#mtra\nx: [%s]\n\n",
        d);
    return d;
}

TEST(CompiledTemplate, WritesWhatTheTemplateTextWrites)
{
    const DictDescription d = CodeView();
    const DictView* view = d.views[0].get();
    const char* templates[] = {
        "", "%s", "|b+%s|b.", "plain text only", "%s/%t", "%c|%r", "%% %? %| %s %",
        // Conditions, chains and their ends; nested-looking and unclosed ones.
        "?=abc?yes?-no?.!", "?+a?A?+ab?AB?-none?.!%s", "?^L?low?-?^U?up?-other?.?.|%s",
        "?^N?%s digits?.?=?empty?.", "?+x%?y?q?.", "?=a?one?=b?two?-?.tail", "?-else first?.%s",
        "?.?.?-?-%s", "?=a", "?", "?=unclosed condition %s", "?+%%?percent?.",
        // Codes that write nothing, a code at the very end, damaged escapes.
        "%x%s%", "%[%s%]", "%\x01%s", "%%%",
        // Upper-half bytes (code-page characters) in literal text and beside codes.
        "\xE9t\xE9 %s \xFC", "?=\xE9?\xE9\xE9?-%s\xDF?.",
        // Backslashes: kept as text.
        "\\'e%s\\", "%s\\u00e9?=a?\\p", "\\%s",
        // Embedded-code markers in the template itself.
        "\x02"
        "c%s\x05",
        "|l1 literal text|l. of a template %% and %? %|%s|x"};
    const char* values[] = {"", "a", "abc", "Abc", "7a", "x?yz", "%", "\xE9", "one two,three",
        "caf\\'e \\u02C8x", "x \x02"
                            "cnote\x05 y \x02"
                            "Bx\x05",
        "\x02tb.in\x05 \x02Mxm\x05"};
    const char* seconds[] = {nullptr, "", "second \x02"
                                          "cs\x05"};
    for (const char* templ : templates) {
        CompiledTemplate compiled;
        EntrCompileTemplate(templ, compiled);
        for (const char* value : values) {
            for (const char* second : seconds) {
                for (const std::size_t capacity : {std::size_t {1}, std::size_t {2},
                         std::size_t {4}, std::size_t {9}, std::size_t {300}}) {
                    SCOPED_TRACE(testing::Message() << '"' << templ << "\" with \"" << value
                                                    << "\" in " << capacity);
                    const Written text = Expand(view, templ, nullptr, value, second, capacity);
                    EXPECT_EQ(Expand(view, templ, &compiled, value, second, capacity), text);
                }
            }
        }
    }
    // No template, no value, no source: nothing written and nothing counted.
    CompiledTemplate none;
    EntrCompileTemplate(nullptr, none);
    EXPECT_EQ(Expand(view, nullptr, &none, "v", nullptr, 16), Written {});
    CompiledTemplate plain;
    EntrCompileTemplate("%s", plain);
    EXPECT_EQ(Expand(view, nullptr, &plain, nullptr, nullptr, 16), Written {});
}

// Literal runs of every length from one to past what is moved without a library call, between
// codes and at both ends, written into every output size around them.
TEST(CompiledTemplate, LiteralRunsOfEveryLength)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string run = letters.substr(0, length);
        const std::string templ = run + "%s" + run + "|" + run;
        CompiledTemplate compiled;
        EntrCompileTemplate(templ.c_str(), compiled);
        for (std::size_t capacity = 1; capacity <= 3 * length + 8; ++capacity) {
            SCOPED_TRACE(testing::Message() << templ << " in " << capacity);
            EXPECT_EQ(Expand(nullptr, templ.c_str(), &compiled, "v", nullptr, capacity),
                Expand(nullptr, templ.c_str(), nullptr, "v", nullptr, capacity));
        }
    }
}

// An entry's heading part written through a layout: once as one of the view's own layouts
// (compiled with its fields' templates), once from a copy of its text.
struct LayoutCase {
    const char* what;
    const char* layout;
};

class CompiledLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        ParseDictDescriptionText("View: v\nhead: |d0%entr\n#item\nentr: |cX%s|c.\n"
                                 "pron: ?=?none?-[%s]?.\nmorf: |i+%s|i.\nnumb: %s.\n"
                                 "phrs: %s\nsamp2: %s=%t\n#mtra\na: <%s>\n\n",
            m_description);
        m_view = m_description.views[0].get();
        m_record.partCount = 1;
        m_record.parts.resize(1);
        EntryPart& part = m_record.parts[0];
        part.texts[EntrFieldTextIndex(kFieldEntr)] = "head word";
        part.texts[EntrFieldTextIndex(DictFieldCode("pron"))] = "pr\\'on";
        part.texts[EntrFieldTextIndex(DictFieldCode("form"))] = "form without template";
        // "morf" left out: a field without a value.
    }

    std::u16string Format(const char* layout, std::size_t capacity)
    {
        std::u16string buffer(capacity, u'#');
        EntrOutput state;
        state.view = m_view;
        state.out = buffer.data();
        state.end = buffer.data() + buffer.size();
        FormatEntry(state, layout, m_record, 0, 0, kPartKindHeading);
        return std::u16string(buffer.data(), state.out);
    }

    DictDescription m_description;
    DictView* m_view = nullptr;
    EntryRecord m_record;
};

TEST_F(CompiledLayoutTest, WritesWhatTheLayoutTextWrites)
{
    const LayoutCase cases[] = {
        {"fields and literal text", "|d0%entr %pron%morf|n1"},
        {"a field without a template", "%form|%vari"},
        {"optional groups kept and dropped", "%[(%entr)%]%[(%morf)%]%[%[%pron%]%]"},
        {"groups closed that were never opened", "%]%]%entr%[%pron"},
        {"percent signs and a damaged end", "%%%entr%%%"},
        {"a morphology-table field", "%Ma%entr%M"},
        {"upper-half bytes", "\xE9%entr\xFC|"},
        {"a backslash keeps the text road", "\\'e%entr\\"},
        {"deep groups",
            "%[%[%[%[%[%[%[%[%[%[%[%[%[%[%[%[%[%[%entr%]%]%]%]%]%]%]%]%]%]%]%]%]%]%]%]%]%]"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_view->layouts[kLayoutHead] = DictConvertLayout(c.layout);
        const std::string copy = *m_view->layouts[kLayoutHead];
        const char* own = m_view->layouts[kLayoutHead]->c_str();
        ASSERT_NE(DictCompiledLayout(m_view, own), nullptr);
        EXPECT_EQ(DictCompiledLayout(m_view, copy.c_str()), nullptr);
        for (const std::size_t capacity : {std::size_t {1}, std::size_t {3}, std::size_t {12},
                 std::size_t {256}}) {
            SCOPED_TRACE(capacity);
            EXPECT_EQ(Format(own, capacity), Format(copy.c_str(), capacity));
        }
    }
}

// A sub-item written through a layout that names every field of its sense blocks, lists and
// relations: the compiled road steps over the fields that have nothing to write in the part
// without looking at their templates; it must write what the text road writes, for a sub-item
// that has each kind of field, one that has some of them, and one that has none.
TEST_F(CompiledLayoutTest, SubItemFieldsPresentAndAbsent)
{
    ParseDictDescriptionText(
        "View: s\nsens: %phrs|%trans|%desc1|%desc2|%note1|%note2|%user1|%user2|%coll1|%coll2|"
        "%samp1|%samp2|%idis1|%idis2|%syns1|%ants1|%hype1|%hypo1|%back1|%back2|%link1|%link2|"
        "%[(%trans%desc2)%]%[(%coll1)%]\n"
        "#item\nphrs: P%s\ntrans: T%s\ndesc1: d%s\ndesc2: D%s\nnote1: n%s\nnote2: N%s\n"
        "user1: u%s\nuser2: U%s\ncoll1: c%s\ncoll2: C%s=%t\nsamp1: x%s\nsamp2: X%s=%t\n"
        "idis1: i%s\nidis2: I%s=%t\nsyns1: +%s\nants1: -%s\nhype1: ^%s\nhypo1: :%s\n"
        "back1: b%s\nback2: B%s\nlink1: l%s\nlink2: L%s\n\n",
        m_description);
    DictView* view = m_description.views.back().get();
    EntryRecord record;
    record.subListStrings = {"one", "two", "three"};
    EntryTranslation pair;
    pair.count = 2;
    pair.firstClass[0] = "a";
    pair.secondClass[0] = "b";
    pair.firstClass[1] = "c";
    pair.secondClass[1] = "d";
    record.translations = {pair};
    const auto list = [](int kind, int start, int count) {
        EntrySubList made;
        made.kind = static_cast<std::uint8_t>(kind);
        made.start = static_cast<std::uint16_t>(start);
        made.count = static_cast<std::uint8_t>(count);
        return made;
    };
    record.groups.resize(4);
    // Every kind of field present.
    EntryGroup& full = record.groups[0];
    full.subPart = std::make_unique<EntryPart>();
    full.subPart->texts[0] = "#phrase";
    for (int block = 0; block < 2; ++block) {
        full.senses[block] = std::make_unique<EntrySenseBlock>();
        full.senses[block]->fields[0] = block ? "trans" : "first";
        full.senses[block]->fields[1] = block ? "desc2" : "desc1";
        full.relations[block] = std::make_unique<EntryRelationBlock>();
        for (int text = 0; text < kRelationTextCount; ++text)
            full.relations[block]->texts[text] = block ? "r2" : "r1";
    }
    for (int k = 0; k < 2; ++k) {
        full.senses[0]->subLists[k] = list(kSubListCounted, 0, 3);
        full.senses[1]->subLists[k] = list(kSubListFixed, 1, 2);
    }
    for (int k = 2; k < 5; ++k) {
        full.senses[0]->subLists[k] = list(kSubListCounted, k - 2, 1);
        full.senses[1]->subLists[k] = list(kSubListTranslations, 0, 1);
    }
    // Some: blocks without their fields, lists of the other kind, one relation text.
    EntryGroup& some = record.groups[1];
    some.senses[0] = std::make_unique<EntrySenseBlock>();
    some.senses[1] = std::make_unique<EntrySenseBlock>();
    some.senses[1]->fields[1] = "desc2 only";
    some.senses[0]->subLists[2] = list(kSubListTranslations, 0, 1);
    some.senses[1]->subLists[2] = list(kSubListCounted, 0, 2);
    some.senses[1]->subLists[0] = list(kSubListCounted, 2, 1);
    some.relations[1] = std::make_unique<EntryRelationBlock>();
    some.relations[1]->texts[5] = "link";
    // A sub-part without a name, and a group with nothing at all.
    record.groups[2].subPart = std::make_unique<EntryPart>();
    for (int g = 0; g < 4; ++g) {
        for (const std::size_t capacity : {std::size_t {1}, std::size_t {20}, std::size_t {512}}) {
            SCOPED_TRACE(testing::Message() << "group " << g << " in " << capacity);
            const auto format = [&](const char* layout) {
                std::u16string buffer(capacity, u'#');
                EntrOutput state;
                state.view = view;
                state.out = buffer.data();
                state.end = buffer.data() + buffer.size();
                FormatEntry(state, layout, record, g, 0, kPartKindSense);
                return std::u16string(buffer.data(), state.out);
            };
            const char* own = view->layouts[kLayoutSens]->c_str();
            ASSERT_NE(DictCompiledLayout(view, own), nullptr);
            const std::string copy = own;
            EXPECT_EQ(format(own), format(copy.c_str()));
            if (g == 0 && capacity == 512) {
                // The case above writes every field.
                EXPECT_NE(format(own).find(u"Ic=d"), std::u16string::npos);
                EXPECT_NE(format(own).find(u"Lr2"), std::u16string::npos);
            }
        }
    }
}

// The compiled form follows the view: a template replaced, a template added and a layout
// changed after the view was first used all show in the next entry.
TEST_F(CompiledLayoutTest, FollowsChangesToTheView)
{
    m_view->layouts[kLayoutHead] = DictConvertLayout("%entr%morf");
    EXPECT_EQ(Format(m_view->layouts[kLayoutHead]->c_str(), 64),
        std::u16string(u"\x7F" u"cXhead word\x7F" u"c."));
    ASSERT_TRUE(DictAddTemplate(*m_view, kSectionItem, "entr", "<%s>"));
    EXPECT_EQ(Format(m_view->layouts[kLayoutHead]->c_str(), 64), u"<head word>");
    m_record.parts[0].texts[EntrFieldTextIndex(DictFieldCode("morf"))] = "m";
    EXPECT_EQ(DictFindTemplate(m_view, kSectionItem, DictFieldCode("vari")), nullptr);
    ASSERT_TRUE(DictAddTemplate(*m_view, kSectionItem, "vari", "v"));
    EXPECT_STREQ(DictFindTemplate(m_view, kSectionItem, DictFieldCode("vari")), "v");
    // Same length, same place: the text changed in place.
    std::string& layout = *m_view->layouts[kLayoutHead];
    layout = DictConvertLayout("%morf%entr");
    EXPECT_EQ(Format(layout.c_str(), 64),
        std::u16string(u"\x7F" u"i+m\x7F" u"i.<head word>"));
    // A separator follows its text the same way, also when it changed in place.
    EXPECT_EQ(DictCompiledSeparator(m_view, 0), nullptr);
    const auto separator = [&](int which) {
        std::u16string buffer(16, u'#');
        EntrOutput state;
        state.view = m_view;
        state.out = buffer.data();
        state.end = buffer.data() + buffer.size();
        EntrExpandCompiled(0, state, DictCompiledSeparator(m_view, which), "", nullptr);
        return std::u16string(buffer.data(), state.out);
    };
    m_view->sep1 = "|n1";
    m_view->sep2 = "?=?|A?-|B?.";
    EXPECT_EQ(separator(0), std::u16string(u"\x7F" u"n1"));
    EXPECT_EQ(separator(1), std::u16string(u"\x7F" u"A")); // an empty value equals ""
    *m_view->sep1 = "|n2";
    EXPECT_EQ(separator(0), std::u16string(u"\x7F" u"n2"));
    // A copy of a view starts without the compiled form and makes its own.
    const DictView copy = *m_view;
    EXPECT_EQ(DictFindTemplate(&copy, kSectionItem, kFieldEntr), std::string_view("<%s>"));
    EXPECT_NE(DictGetViewTemplates(&copy), DictGetViewTemplates(m_view));
}

} // namespace

namespace {

// A value's ASCII letters and separators are written blocks of bytes at a time (sixteen, eight,
// four) and the rest byte by byte; a byte that is not written as it stands (a code-page letter, a
// "\u" escape, another escape) stops a block at its place. Values of every length up to past two
// blocks, such a character at each place, must read as the engine's text reader reads them, also
// when the output is cut.
TEST(CompiledTemplate, ValueBlocksReadAsTheTextReaderReadsThem)
{
    const std::string letters = "abcdefghij klmnopqrstuvwxyz-ABCDEFGHIJ, KLMNOPQRSTU";
    const char* specials[] = {"", "\xE9", "\\u02C8", "\\'e", "\\\\"};
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const char* special : specials) {
            for (std::size_t at = 0; at <= length; at += *special ? 1 : length + 1) {
                std::string value = letters.substr(0, length);
                value.insert(at, special);
                char16_t wide[128] = {};
                TextToWide(value.c_str(), wide, wide + 128, 0);
                const std::u16string expected(wide);
                for (const std::size_t capacity : {std::size_t {3}, std::size_t {5},
                         std::size_t {9}, std::size_t {17}, std::size_t {18}, std::size_t {128}}) {
                    SCOPED_TRACE(testing::Message() << '"' << value << "\" in " << capacity);
                    const Written written
                        = Expand(nullptr, "%s", nullptr, value.c_str(), nullptr, capacity);
                    EXPECT_EQ(written.text, expected.substr(0, capacity - 1));
                }
            }
        }
    }
}

// "\u" escapes in a value are read without the engine's general text reader; in every text mode
// they must read as it reads them: whole ones, cut ones, bad digits, a zero, and none in raw mode.
TEST(CompiledTemplate, UnicodeEscapesReadAsTheTextReaderReadsThem)
{
    const char* values[] = {"\\u00e9", "a\\u02C8b\\u4E00", "\\u0000z", "\\u12G4", "\\u12",
        "\\u", "x\\U00e9", "\\u00E9\\u00e", "\\\\u00e9", "\\ux00e9"};
    const int saved = TextGetEncodingMode();
    for (const int mode : {kEncodingEscapes, kEncodingRaw}) {
        TextSetEncodingMode(mode);
        for (const char* value : values) {
            SCOPED_TRACE(testing::Message() << value << " in mode " << mode);
            char16_t wide[64] = {};
            TextToWide(value, wide, wide + 64, 0);
            const Written written = Expand(nullptr, "%s", nullptr, value, nullptr, 64);
            EXPECT_EQ(written.text, std::u16string(wide));
        }
    }
    TextSetEncodingMode(saved);
}

} // namespace

namespace {

// The characters a value reads as, straight from its packed codes (as a display read keeps
// them); "(refused)" when it has no such form.
std::u16string ValueChars(const char* value, unsigned flags = 0)
{
    std::vector<std::uint8_t> packed(4096);
    TextPack(value, packed.data(), packed.data() + packed.size(), 0);
    std::u16string chars(packed.size() * 4 / 3 + 8, u'#'); // a place for every code
    const std::uint8_t* cursor = packed.data();
    const char16_t* end = TextUnpackWide(chars.data(), chars.data() + chars.size(), cursor,
        packed.data() + packed.size(), flags);
    return end ? std::u16string(chars.data(), static_cast<std::size_t>(end - chars.data()))
               : u"(refused)";
}

// Expands a compiled template with its values as characters, as Expand does with their text;
// `hits` go into the state first.
Written ExpandChars(const DictView* view, const CompiledTemplate& compiled,
    std::u16string_view value, const std::u16string_view* second, std::size_t capacity,
    const std::vector<EntrHitWord>& hits = {})
{
    return ExpandInto(view, capacity, [&](EntrOutput& state) {
        state.hits = hits;
        const EntrCharsValue secondChars {second ? *second : std::u16string_view()};
        EXPECT_TRUE(EntrExpandCompiledChars(
            kFieldId, state, compiled, EntrCharsValue {value}, second ? &secondChars : nullptr));
        return state.out;
    });
}

} // namespace

// A template that only writes its values takes them as the characters they read as (a display
// read's fields): it writes what it writes with their engine text, at every output size.
// Templates that read a value otherwise (conditions, "%c") or hold a backslash do not.
TEST(CompiledTemplate, ValuesAsCharactersWriteWhatTheirTextWrites)
{
    const DictDescription d = CodeView();
    const DictView* view = d.views[0].get();
    const std::string longValue = std::string(300, 'x') + " \\'e " + std::string(40, 'Y');
    const struct {
        const char* templ;
        bool written;
    } templates[] = {{"%s", true}, {"|b+%s|b.", true}, {"before %s", true}, {"%s after", true},
        {"%s%s", true}, {"%s/%t", true}, {"%t", true},
        {"|l1 literal %% %? %|%s|x", true}, {"\xE9t\xE9 %s \xFC", true}, {"%[%s%]", true},
        {"%x%s%", true}, {"", true}, {"no value", true}, {"?=a?x?.%s", false},
        {"%s?-else?.", true}, {"%c%s", false}, {"%r", true}, {"<%r> %s/%t", true},
        {"\\'e%s", false}};
    const char* values[] = {"", "a", "Abc", "one two,three", "caf\\'e na\\:ive \\u02C8x",
        "\\u0000z\\uFFFF", "x\x05y", "(brackets) [and] {braces}", "\\sjsigns\\sk\\sc \\sx\\sP",
        longValue.c_str()};
    const char* seconds[] = {nullptr, "", "second \\:a"};
    for (const auto& t : templates) {
        CompiledTemplate compiled;
        EntrCompileTemplate(t.templ, compiled);
        EXPECT_EQ(compiled.values == TemplateValues::Written, t.written) << t.templ;
        if (compiled.values != TemplateValues::Written)
            continue;
        for (const char* value : values) {
            const std::u16string chars = ValueChars(value);
            ASSERT_NE(chars, u"(refused)") << value;
            for (const char* second : seconds) {
                const std::u16string secondChars = second ? ValueChars(second) : u"";
                for (const std::size_t capacity : {std::size_t {1}, std::size_t {2},
                         std::size_t {4}, std::size_t {9}, std::size_t {300}, std::size_t {1000}}) {
                    SCOPED_TRACE(testing::Message() << '"' << t.templ << "\" with \"" << value
                                                    << "\" in " << capacity);
                    const std::u16string_view secondView(secondChars);
                    EXPECT_EQ(ExpandChars(view, compiled, chars, second ? &secondView : nullptr,
                                  capacity),
                        Expand(view, t.templ, &compiled, value, second, capacity));
                }
            }
        }
    }
}

// A value whose characters keep its embedded codes writes through a template that only writes it
// what its engine text writes, at every output size, its codes expanded through their templates
// (the view's, the built-in ones, one writing its content twice, nested, unterminated, none).
// Where a code cannot be read from the characters (its letters are escapes, its template tests
// its value or reads its first letter or holds a backslash, codes nest too deep), nothing is
// written and the field is not counted; hit words elsewhere change nothing.
TEST(CompiledTemplate, ValuesWithCodesAsCharactersWriteWhatTheirTextWrites)
{
    DictDescription d;
    ParseDictDescriptionText("View: codes\n#emph\nc: (%s)\nB: |b+%s?=x?X?-%t?.\nq: \\'e%s\n"
                             "r: <%r>\nd: [%r%s]|x\n#list\ntb: <%s>\n#mtra\nx: [%s]\n\n",
        d);
    const DictView* view = d.views[0].get();
    std::string deep = "core";
    for (int i = 0; i < 10; ++i)
        deep = "\x02" "c" + deep + "\x05";
    std::string nested = "core";
    for (int i = 0; i < 6; ++i)
        nested = "\x02" "c" + nested + "\x05";
    std::string longValue;
    for (int i = 0; i < 40; ++i)
        longValue += "Kurve \x02" "c(fem)\x05, ";
    const struct {
        std::string value;
        bool taken;
    } values[] = {
        {"plain, no code", true},
        {"a \x02" "cnote\x05 b", true},
        {"Kurventrommel \x02" "c(fem)\x05, Mantel \x02" "c.(fem)\x05 [techn.]", true},
        {"\x02" "c outer \x02" "c inner\x05 tail\x05 behind", true},
        {nested, true},
        {"\x02" "tb.listed\x05 \x02" "tz unlisted\x05", true},
        {"\x02" "Mx.table\x05 \x02" "My none\x05", true},
        {"\x02" "Eexample\x05 \x02_under\x05 \x02'quote\x05 \x02" "Zunknown\x05 after", true},
        {"open \x02" "c never closed", true},
        {"end \x02", true},
        {"end \x02" "c", true},
        {"x\x05y \x02" "cz\x05", true},
        {"\x02" "caf\\'e \\u02C8x\x05 na\\:ive \\\\", true},
        {"\x02" "c\\\\ backslash \\\\\x05", true},
        {longValue, true},
        {"\x02" "Bx\x05", false},
        {"\x02" "Bx\x05 but \x02" "c\x05", false},
        {"\x02q value\x05", false},
        {"\x02r value\x05", true},
        {"a \x02" "dtwice\x05 \x02" "d\x05 b", true},
        {"see \x02r caf\\'e, \x02" "cin\x05 x\x05 and \x02r\x05 after", true},
        {"\x02\\'e letter that is an escape\x05", false},
        {"\x02\\\\x\x05", false},
        {"\x02t\\'e\x05", true},
        {"\x02M\\'e\x05", false},
        {deep, false},
    };
    const char* templates[] = {"%s", "|b+%s|b.", "%[%s%]", "%s/%t", "", "\xE9t %s", "<%r> %s"};
    for (const char* templ : templates) {
        CompiledTemplate compiled;
        EntrCompileTemplate(templ, compiled);
        ASSERT_EQ(compiled.values, TemplateValues::Written) << templ;
        for (const auto& v : values) {
            const std::u16string chars = ValueChars(v.value.c_str(), kPackWideCodes);
            ASSERT_NE(chars, u"(refused)") << v.value;
            for (const std::size_t capacity : {std::size_t {1}, std::size_t {2}, std::size_t {5},
                     std::size_t {12}, std::size_t {40}, std::size_t {2000}}) {
                SCOPED_TRACE(testing::Message() << '"' << templ << "\" with \"" << v.value
                                                << "\" in " << capacity);
                for (const bool withHits : {false, true}) {
                    bool taken = false;
                    const Written coded = ExpandInto(view, capacity, [&](EntrOutput& state) {
                        if (withHits)
                            state.hits = {{0xFFFFFFFFu, 1}};
                        char16_t* const start = state.out;
                        taken = EntrExpandCompiledChars(
                            kFieldId, state, compiled, EntrCharsValue {chars, true}, nullptr);
                        if (!taken) {
                            EXPECT_EQ(state.out, start);
                        }
                        return state.out;
                    });
                    // A template that does not write its value never reads its codes.
                    const bool readsValue = std::strstr(templ, "%s") != nullptr;
                    if (capacity == 2000) {
                        EXPECT_EQ(taken, v.taken || !readsValue);
                    }
                    if (taken) {
                        EXPECT_EQ(coded,
                            Expand(view, templ, &compiled, v.value.c_str(), nullptr, capacity));
                    } else {
                        EXPECT_EQ(coded, Written {});
                    }
                }
            }
        }
    }
}

// Embedded codes whose content has each length around those moved in blocks, from none to past
// what is moved without a library call, at the end of a value, in front of more text and alone, through code templates
// whose literal runs are just short enough to be moved as blocks and just too long, with the
// content written once or twice: the characters' road writes what the engine text writes, at
// output sizes that cut it anywhere in its codes and past the whole.
TEST(CompiledTemplate, CodeContentsOfEveryLength)
{
    DictDescription d;
    ParseDictDescriptionText("View: runs\n#emph\n"
                             "a: |cG|b-|s3(%s)|s.|b.|c.\n"
                             "b: 0123456789abcde%s0123456789abcdef\n"
                             "c: 0123456789abcdefg%s)\n"
                             "d: |A<%r>|b+%s|b.|A.\n\n",
        d);
    const DictView* view = d.views[0].get();
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
    const char* fieldTemplates[] = {"%s", "|d3|l2%s|l.|n1", "0123456789abcdefg%s"};
    for (const char* templ : fieldTemplates) {
        CompiledTemplate compiled;
        EntrCompileTemplate(templ, compiled);
        for (const char letter : {'a', 'b', 'c', 'd'}) {
            for (const std::size_t length :
                {0, 1, 2, 3, 6, 7, 8, 9, 10, 15, 16, 17, 23, 24, 31, 32, 33}) {
                const std::string code
                    = std::string("\x02") + letter + letters.substr(0, length) + "\x05";
                for (const std::string& value : {code, "word " + code, code + " behind",
                         "w" + code + code + "x"}) {
                    const std::u16string chars = ValueChars(value.c_str(), kPackWideCodes);
                    ASSERT_NE(chars, u"(refused)") << value;
                    const std::size_t whole
                        = Expand(view, templ, nullptr, value.c_str(), nullptr, 4000).length;
                    // Cut at its start, and anywhere over its last two codes and past its end.
                    for (std::size_t capacity = 1; capacity <= whole + 40;
                         capacity += capacity < 8 || capacity + 48 > whole ? 1 : 8) {
                        SCOPED_TRACE(testing::Message() << '"' << templ << "\" with \"" << value
                                                        << "\" in " << capacity);
                        const Written coded = ExpandInto(view, capacity, [&](EntrOutput& state) {
                            EXPECT_TRUE(EntrExpandCompiledChars(kFieldId, state, compiled,
                                EntrCharsValue {chars, true}, nullptr));
                            return state.out;
                        });
                        EXPECT_EQ(coded,
                            Expand(view, templ, nullptr, value.c_str(), nullptr, capacity));
                    }
                }
            }
        }
    }
}

// The words of a value that the full-text query hit are marked on the characters' road as on the
// engine text's: each field below (plain words, escapes, labels, notes, links, nested and
// unclosed codes, a second text, special signs that end a word and others) is written with every single word hit, every two neighbouring
// words, all of them, words of its second text, and hits of the neighbouring fields, items and
// parts only, at every output size, through field templates that write the value once, twice
// (once as it stands) or with a second text.
TEST(CompiledTemplate, MarkedValuesAsCharactersWriteWhatTheirTextWrites)
{
    DictDescription d;
    ParseDictDescriptionText("View: marks\n#emph\nc: |cG(%s)|c.\nn: [%s]\n"
                             "r: |A{ent=%r}|b+%s|b.|A.\nv: <%r>\n\n",
        d);
    const DictView* view = d.views[0].get();
    const struct {
        const char* value;
        const char* second;
    } fields[] = {
        {"one", nullptr},
        {"", nullptr},
        {" , ;", nullptr},
        {"first second third, fourth-fifth (sixth) [seventh]", nullptr},
        {"caf\\'e na\\:ive \\u02C8word fa\\\\r", nullptr},
        {"Kurve \x02" "c(fem)\x05, Mantel \x02" "nNorddt.\x05 end", nullptr},
        {"\x02" "clabel first\x05word after", nullptr},
        {"see \x02r caf\\'e au lait\x05 and \x02r two words\x05", nullptr},
        {"\x02" "c outer \x02" "n inner words\x05 tail\x05 behind", nullptr},
        {"a \x02v as it stands\x05 b", nullptr},
        {"open \x02" "c never closed", nullptr},
        {"x\x05y \x02" "cz\x05", nullptr},
        {"to go", "gehen \x02" "c(ist)\x05 fahren"},
        {"\x02" "nBrit.\x05 lorry", "Lastwagen"},
        {"\\sjquoted\\sk words\\sc and\\smdash\\sn\\sp \\sa\\sbx", nullptr},
        {"5\\sN a \\sxword\\so with\\sdsigns\\sO inside", nullptr},
        {"\x02" "c\\shinner\\si\x05tail\\sl end", nullptr},
        {"go\\sc", "gehen\\sm fahren"},
    };
    const char* templates[] = {"%s", "|d3|l2%s|l.|n1", "%r = %s", "|l1|b+%s|b.|l.|h1|l2%t|l.|n1"};
    // The value's place: part 5, item 2 of field kFieldId; and places next to it.
    const auto place = [](std::uint32_t part, std::uint32_t item, int field) {
        return part | item << kFieldPositionItemShift
            | static_cast<std::uint32_t>(field) << kFieldPositionFieldShift;
    };
    const std::uint32_t here = place(5, 2, kFieldId);
    const std::uint32_t elsewhere[] = {place(5, 2, kFieldId + 1), place(5, 2, kFieldId - 1),
        place(5, 1, kFieldId), place(5, 3, kFieldId), place(4, 2, kFieldId), place(6, 2, kFieldId)};
    std::vector<std::vector<EntrHitWord>> hitSets = {{}};
    for (std::uint32_t word = 1; word <= 10; ++word) {
        hitSets.push_back({{here, word}});
        hitSets.push_back({{here, word}, {here, word + 1}});
        hitSets.push_back({{here | kFieldPositionSecond, word}});
    }
    std::vector<EntrHitWord> all;
    std::vector<EntrHitWord> around;
    for (std::uint32_t word = 1; word <= 10; ++word) {
        all.push_back({here, word});
        all.push_back({here | kFieldPositionSecond, word});
        for (const std::uint32_t other : elsewhere)
            around.push_back({other, word});
    }
    hitSets.push_back(all);
    hitSets.push_back(around);
    around.push_back({here, 2});
    hitSets.push_back(around);
    for (auto& hits : hitSets)
        std::sort(hits.begin(), hits.end());

    const auto expand = [&](const std::vector<EntrHitWord>& hits, std::size_t capacity,
                            auto write) {
        return ExpandInto(view, capacity, [&](EntrOutput& state) {
            state.fieldPosition = here & ~(kFieldPositionFieldMask << kFieldPositionFieldShift);
            state.hits = hits;
            return write(state);
        });
    };
    std::set<const char*> marked; // the fields some hit set marked
    for (const char* templ : templates) {
        CompiledTemplate compiled;
        EntrCompileTemplate(templ, compiled);
        ASSERT_EQ(compiled.values, TemplateValues::Written) << templ;
        for (const auto& field : fields) {
            const std::u16string chars = ValueChars(field.value, kPackWideCodes);
            const std::u16string secondChars
                = field.second ? ValueChars(field.second, kPackWideCodes) : u"";
            ASSERT_NE(chars, u"(refused)") << field.value;
            ASSERT_NE(secondChars, u"(refused)") << field.second;
            const EntrCharsValue value {chars, chars.find(u'\x02') != std::u16string::npos};
            const EntrCharsValue second {
                secondChars, secondChars.find(u'\x02') != std::u16string::npos};
            for (const auto& hits : hitSets) {
                const std::size_t whole = expand(hits, 4000, [&](EntrOutput& state) {
                    return EntrExpandCompiled(kFieldId, state, &compiled, field.value, field.second);
                }).length;
                for (std::size_t capacity = 1; capacity <= whole + 2; ++capacity) {
                    SCOPED_TRACE(testing::Message() << '"' << templ << "\" with \"" << field.value
                                                    << "\", " << hits.size() << " hits from "
                                                    << (hits.empty() ? 0 : hits[0].word)
                                                    << ", in " << capacity);
                    bool taken = false;
                    const Written byChars = expand(hits, capacity, [&](EntrOutput& state) {
                        taken = EntrExpandCompiledChars(
                            kFieldId, state, compiled, value, field.second ? &second : nullptr);
                        return state.out;
                    });
                    EXPECT_TRUE(taken);
                    const Written byText = expand(hits, capacity, [&](EntrOutput& state) {
                        return EntrExpandCompiled(
                            kFieldId, state, &compiled, field.value, field.second);
                    });
                    EXPECT_EQ(byChars, byText);
                    if (byText.text.find(u"\x7F" "c!") != std::u16string::npos)
                        marked.insert(field.value);
                }
            }
        }
    }
    EXPECT_EQ(marked.size(), std::size(fields) - 2); // all but the two without a word
}
