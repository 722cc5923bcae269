// The FreeDict conversion on a small FreeDict-shaped fixture (tests/engine/fixtures/freedict,
// converted and built like the whole FreeDict into a program folder of its own): the set opens
// without the sample set, every headword typed as it stands shows its own entry first, and
// every sense comes through whole, grammar labels ("<v, intr>") and notes ("[ugs., fig.]")
// included; cross-references are links, and the set's dictionaries all have names. A set row
// of the same language pair naming dictionaries that are not installed (the default sets of a
// program folder that holds only FreeDict) neither hides the FreeDict set nor opens empty.

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/EntryTags.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"
#include "platform/base/Utf.h"
#include "tests/engine/doc/FreeDictFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A data object of the mark-up ("|A", code 2, pairs, code 5).
constexpr char16_t kObjectOpen = 0x02;
constexpr char16_t kObjectClose = 0x05;

class FreeDictSet : public docfixtures::FreeDictSetTest {
protected:
    // The mark-up of the quick view of the first entry of a typed word, in its direction;
    // the direction the lookup ended in.
    std::u16string Markup(const std::u16string& word, int& direction)
    {
        std::vector<char16_t> markup(65536);
        context().direction = 0;
        EntrLookupAndFormat(context(), word, markup, false);
        direction = context().direction;
        return markup.data();
    }

    // The headword of the first entry a typed word finds; empty when it finds none.
    std::u16string FirstHeadword(const std::u16string& word)
    {
        std::vector<std::uint32_t> ids;
        context().direction = 0;
        DictSearchWord(context(), word, 0, ids);
        if (ids.empty())
            return {};
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(context().setIndex, ids.front(), headword, sizeof headword, true);
        std::u16string decoded;
        for (const char* at = headword; *at;) {
            char16_t ch = 0;
            at = TextDecodeChar(at, ch);
            decoded += ch;
        }
        return decoded;
    }

    // That view's text.
    std::u16string Shown(const std::u16string& word, int& direction)
    {
        return TextOf(Markup(word, direction));
    }

    static std::u16string TextOf(const std::u16string& markup)
    {
        // The text without its mark-up codes (the code character, a letter and one more
        // character, or a data object's pairs between the codes 2 and 5), which also mark the
        // words the full-text query hit, and with the phonetic escapes ("\\p" and two letters)
        // that the entry display draws as characters decoded; any other backslash stays, as
        // the display shows it.
        std::u16string text;
        for (const char16_t* at = markup.c_str(); *at; ++at) {
            if (*at == kMarkupCode && at[1] && at[2] == kObjectOpen) {
                for (at += 2; at[1] && *at != kObjectClose;)
                    ++at;
            } else if (*at == kMarkupCode && at[1] && at[2]) {
                at += 2;
            } else if (*at == u'\\' && at[1] == u'p') {
                char escape[8] = {};
                for (int i = 0; i < 7 && at[i] && at[i] < 128; ++i)
                    escape[i] = static_cast<char>(at[i]);
                char16_t ch = 0;
                const char* after = TextDecodeChar(escape, ch);
                text += ch ? ch : *at;
                at += ch && after > escape + 1 ? after - escape - 1 : 0;
            } else {
                text += *at;
            }
        }
        return text;
    }
};

TEST_F(FreeDictSet, OpensOnItsOwnWithItsViews)
{
    const std::string data = std::string(PDK_FREEDICT_FIXTURE_FOLDER) + "/data";
    EXPECT_FALSE(std::filesystem::exists(data + "/sample.ddf"));
    const DictionarySet* set = DictGetSet(context().setIndex);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->lang1, "en");
    EXPECT_STREQ(set->lang2, "de");
    for (int direction = 0; direction < 2; ++direction) {
        int parts = 0;
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            const DictionarySlot* entry = DictGetSet(context().setIndex)->Slot(direction, slot);
            if (!entry || entry->kind != kSlotData)
                continue;
            ++parts;
            ASSERT_NE(entry->data, nullptr) << entry->name;
            EXPECT_NE(entry->fullText, nullptr) << entry->name;
            ASSERT_NE(entry->title, nullptr) << entry->name;
            // The set's own views, not the built-in default.
            ASSERT_NE(entry->views[1], nullptr) << entry->name;
            EXPECT_EQ(entry->views[1]->name, "freedict_full") << entry->name;
        }
        EXPECT_EQ(parts, 3) << "direction " << direction;
    }
}

TEST_F(FreeDictSet, EveryHeadwordTypedAsItStandsShowsItsEntryFirst)
{
    struct Case {
        std::u16string word;
        int direction;
        std::vector<std::u16string> shown; // texts the entry shows
    };
    const std::u16string longSense = u"Stellung (fem), Einstellung (fem), Haltung (fem), Lage "
                                     u"(fem), Position (fem), Anordnung (fem), Aufstellung (fem), "
                                     u"Ausrichtung (fem), Positionierung (fem), Platzierung (fem), "
                                     u"Standort (masc), Stellungnahme (fem), Standpunkt (masc), "
                                     u"Gesichtspunkt (masc), Blickwinkel (masc)";
    const std::vector<Case> cases = {
        {u"house", 0, {u"Haus (neut)", u"Geschlecht (neut), Familie (fem)", u"build a house",
            u"ein Haus bauen"}},
        {u"minting", 0,
            {u"M\u00fcnzpr\u00e4gung (fem), Pr\u00e4gung (fem), Pr\u00e4gen (neut)", u"coining"}},
        {u"Duh!", 0, {u"Pfff!"}},
        {u"Eureka!", 0, {u"Heureka! (interj.)"}},
        {u"Just so!", 0, {u"Genau so!"}},
        {u"do, be", 0, {u"tue, sei"}},
        {u"of the house", 0, {u"des Hauses"}},
        {u"house music", 0, {u"House-Musik (fem) [mus.]"}},
        {u"position", 0, {longSense, u"of an opinion"}},
        {u"set", 0, {u"Satzbedeutung1 (fem)", u"Satzbedeutung9 (fem)", u"Satzbedeutung10 (fem)"}},
        // The ellipsis and the typographic quotes and dashes in plain text (kept as engine
        // special signs they would reach the view as escapes, not characters); a headword keeps
        // the source's characters, so it is found typed as it stands there.
        {u"lakeside \u2026", 0, {u"am See ..."}},
        {u"quote", 0,
            {u"Zitat (neut)", u"He said \"yes\" - and left ...", u"Er sagte \"ja\" - und ging ..."}},
        {u"Keep at 50\u00b0C.", 0, {u"Bei 50\u00b0C lagern."}},
        // A headword longer than 127 bytes.
        {u"the right of way of people on foot at a marked crossing, over every vehicle that "
         u"comes along the road, whatever its size and speed",
            0, {u"Vorrang (masc) der Fu\u00dfg\u00e4nger am Zebrastreifen"}},
        // A label with a comma stays one label, shown as the views show labels.
        {u"go", 0, {u"gehen (v, intr), hingeh\u00f6ren"}},
        // So does a note with a comma or a slash.
        {u"rub", 0, {u"reiben (v) [von jdm./etw.], abreiben (v) [ugs., fig.]", u"=> house, do, be"}},
        // A headword with slashes of its own keeps them; only the "/.../" before the remark
        // and the labels (or the end) is the pronunciation.
        {u"and / or", 0, {u"['and O:]", u"und/oder (conj)"}},
        {u"win / lose", 0, {u"gewinnen / verlieren"}},
        {u"Alaska", 0, {u"Alaska (neut) [geogr.]"}},
        {u"Grad / \u00b0 /", 1, {u"degree (n)"}},
        {u"Pr\u00e4gung", 1, {u"minting (n), coinage (n)"}},
        {u"Heureka!", 1, {u"Eureka! (interj.)"}},
        {u"Genau so!", 1, {u"Just so!"}},
    };
    for (const Case& c : cases) {
        const std::string label = WideToUtf8(c.word);
        int direction = -1;
        const std::u16string shown = Shown(c.word, direction);
        EXPECT_EQ(direction, c.direction) << label;
        for (const std::u16string& text : c.shown)
            EXPECT_NE(shown.find(text), std::u16string::npos)
                << label << ": " << WideToUtf8(text) << " in " << WideToUtf8(shown);
        // The first id is the headword's own entry.
        EXPECT_EQ(FirstHeadword(c.word), c.word) << label;
    }
}

// A headword that holds a typographic sign (kept as an engine escape) shows the sign wherever
// it is shown: the entry's heading in each view, a list's item and the headword text.
TEST_F(FreeDictSet, HeadwordSignsShowAsCharacters)
{
    const std::u16string headword = u"lakeside \u2026";
    std::vector<std::uint32_t> ids;
    context().direction = 0;
    DictSearchWord(context(), headword, 0, ids);
    ASSERT_FALSE(ids.empty());
    const std::uint32_t id = ids.front();
    std::vector<char16_t> buffer(65536);
    std::vector<std::pair<std::string, std::u16string>> shown;
    for (const int view : {0, 1, kQuickView, kFullView}) {
        FormatRequest request;
        request.view = view;
        const std::size_t length
            = EntrFormatView(context(), request, id, buffer.data(), buffer.size());
        shown.emplace_back("view " + std::to_string(view),
            TextOf(std::u16string(buffer.data(), length)));
    }
    EntrFormatListItem(context(), id, buffer.data(), buffer.size());
    shown.emplace_back("list item", TextOf(buffer.data()));
    EntrGetHeadwordText(context(), id, buffer.data(), buffer.size());
    shown.emplace_back("headword text", buffer.data());
    for (const auto& [what, text] : shown) {
        EXPECT_NE(text.find(headword), std::u16string::npos) << what << ": " << WideToUtf8(text);
        EXPECT_EQ(text.find(u'\\'), std::u16string::npos) << what << ": " << WideToUtf8(text);
    }
}

// The words of a translation line are cut at its separators, and a grammar label or a note is no
// part of them.
TEST_F(FreeDictSet, TranslationWordsLeaveTheirLabelsWhole)
{
    const struct {
        std::u16string word;
        std::vector<std::u16string> translations;
    } cases[] = {
        {u"go", {u"gehen", u"hingeh\u00f6ren"}},
        {u"minting", {u"M\u00fcnzpr\u00e4gung", u"Pr\u00e4gung", u"Pr\u00e4gen"}},
        {u"do, be", {u"tue", u"sei"}},
        // Notes, with commas or without, are no part of the words either.
        {u"rub", {u"reiben", u"abreiben"}},
        {u"house music", {u"House-Musik"}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> ids;
        context().direction = 0;
        DictSearchWord(context(), c.word, 0, ids);
        ASSERT_FALSE(ids.empty()) << WideToUtf8(c.word);
        std::vector<char16_t> buffer(1024);
        int count = 0;
        EntrGetTranslationList(context(), ids.front(), buffer.data(), buffer.size(), &count);
        std::vector<std::u16string> words;
        for (const char16_t* at = buffer.data(); count-- > 0; at += words.back().size() + 1)
            words.emplace_back(at);
        EXPECT_EQ(words, c.translations) << WideToUtf8(c.word);
    }
}

// Each target of a cross-reference is a link of its own to that headword, even a target
// with a comma in it or one in double quotes: the link's tag, read as the display reads it,
// names the whole target, and following the link leads to that headword's entry.
TEST_F(FreeDictSet, CrossReferencesLinkEachTarget)
{
    const struct {
        std::u16string word;
        std::vector<std::string> targets;
        bool inTheSet; // the targets are headwords of the fixture
    } cases[] = {
        {u"rub", {"house", "do, be"}, true},
        {u"minting", {"new minting"}, false},
        {u"trick", {"lakeside \\sc", "\"Trick or treat!\"", "\"house\", he said", "house"},
            true},
    };
    const std::u16string link = u"\x7f" u"A\x02";
    for (const auto& c : cases) {
        int direction = -1;
        const std::u16string markup = Markup(c.word, direction);
        std::vector<std::string> targets;
        for (std::size_t at = markup.find(link); at != std::u16string::npos;
             at = markup.find(link, at + 1)) {
            EntryTag tag;
            EntrReadTag(std::u16string_view(markup).substr(at + 2), tag);
            const char* type = EntrTagAttr(tag, "t");
            const char* target = EntrTagAttr(tag, "ent");
            if (!type || std::string(type) != "link" || !target)
                continue;
            targets.emplace_back(target);
            const std::uint32_t id = DocResolveLinkTarget(tag, context());
            if (!c.inTheSet) {
                EXPECT_EQ(id, 0u) << target;
                continue;
            }
            ASSERT_NE(id, 0u) << target;
            char headword[kEntryHeadwordSize];
            GetEntryHeadword(context().setIndex, id, headword, sizeof headword, true);
            EXPECT_EQ(std::string(headword), target);
        }
        EXPECT_EQ(targets, c.targets) << WideToUtf8(c.word);
    }
}

// Full-text search finds the words of link targets, as a reader sees them; the spans' code
// letters make no words of their own, and labels and notes stay out of the index.
TEST_F(FreeDictSet, FullTextFindsTheWordsOfLinkTargets)
{
    const struct {
        std::u16string query;
        std::vector<std::u16string> headwords; // of the entries found, in the first direction
    } cases[] = {
        {u"houses", {u"house"}}, // only in the target "houses"
        {u"new", {u"minting"}}, // only in the target "new minting"
        {u"rhouses", {}},
        {u"rnew", {}},
        {u"cneut", {}},
        {u"intr", {}}, // of the label "<v, intr>"
        {u"ugs", {}}, // of the note "[ugs., fig.]"
    };
    for (const auto& c : cases) {
        context().direction = 0;
        FtxSearch(context(), 0, c.query, u"", u"");
        std::vector<std::u16string> found;
        for (std::size_t i = 0; context().hits && context().hits[i].entry; ++i) {
            const std::uint32_t id = context().hits[i].entry;
            if (EntryIdDecode(id).direction != 0)
                continue;
            char headword[kEntryHeadwordSize];
            GetEntryHeadword(context().setIndex, id, headword, sizeof headword, true);
            const std::u16string wide = Utf8ToWide(headword);
            if (found.empty() || found.back() != wide)
                found.push_back(wide);
        }
        EXPECT_EQ(found, c.headwords) << WideToUtf8(c.query);
    }
}

// A full-text hit in a line of links is marked on its own word, also behind the links before
// it and in a target with a comma.
TEST_F(FreeDictSet, FullTextHitsInLinksAreMarkedOnTheirWords)
{
    const struct {
        std::u16string query;
        std::string headword;
        std::vector<std::u16string> marked; // in the entry of that headword
    } cases[] = {
        {u"house", "rub", {u"house"}},
        {u"do", "rub", {u"do"}},
        {u"be", "rub", {u"be"}},
        // Behind a target with an ellipsis and targets in double quotes.
        {u"house", "trick", {u"house", u"house"}},
        {u"treat", "trick", {u"treat"}},
        {u"lakeside", "trick", {u"lakeside"}},
        {u"See", "lakeside \\sc", {u"See"}},
    };
    const std::u16string open = u"\x7f" u"c!";
    const std::u16string close = u"\x7f" u"c.";
    for (const auto& c : cases) {
        context().direction = 0;
        FtxSearch(context(), 0, c.query, u"", u"");
        std::uint32_t entry = 0;
        for (std::size_t i = 0; context().hits && context().hits[i].entry && !entry; ++i) {
            char headword[kEntryHeadwordSize];
            GetEntryHeadword(
                context().setIndex, context().hits[i].entry, headword, sizeof headword, true);
            if (headword == c.headword)
                entry = context().hits[i].entry;
        }
        ASSERT_NE(entry, 0u) << WideToUtf8(c.query) << " in " << c.headword;
        std::vector<char16_t> markup(65536);
        FormatRequest request;
        request.view = kQuickView;
        const std::size_t length
            = EntrFormatView(context(), request, entry, markup.data(), markup.size());
        const std::u16string shown(markup.data(), length);
        std::vector<std::u16string> marked;
        for (std::size_t at = shown.find(open); at != std::u16string::npos;
             at = shown.find(open, at + 1)) {
            const std::size_t from = at + open.size();
            marked.push_back(shown.substr(from, shown.find(close, from) - from));
        }
        EXPECT_EQ(marked, c.marked) << WideToUtf8(c.query) << " in " << c.headword;
    }
}

// The set's dictionaries, the user's own ones included, have titles of their own.
TEST_F(FreeDictSet, EveryDictionaryHasItsName)
{
    const struct {
        const char* file;
        std::u16string name;
    } cases[] = {
        {"en-de-freedict1", u"FreeDict English-German"},
        {"de-en-freedict3", u"FreeDict German-English"},
        {"ende-usr", u"My dictionary English-German"},
        {"deen-usr", u"My dictionary German-English"},
    };
    const DictDescription& description = DictEngineDescription();
    for (const auto& c : cases) {
        const DictTitle* title = DictSetBestGroup(description, c.file);
        ASSERT_NE(title, nullptr) << c.file;
        EXPECT_NE(title, &description.defaultTitle) << c.file;
        char16_t name[128] = {};
        DictGetLanguageName(title->names, "en", 1, name, std::size(name));
        EXPECT_EQ(std::u16string(name), c.name) << c.file;
    }
}

// The skin's default rows name the sample dictionaries; in a program folder that holds only the
// FreeDict set they are kept, the FreeDict set is offered beside them and opens.
TEST(FreeDictSetRows, RowsOfMissingDictionariesGiveWayToTheInstalledSet)
{
    const std::string sample = "English - German|EN-DE:en:de:*en-de-sample,*en-de-grammar,+ende-usr"
                               "::*de-en-sample,+deen-usr:";
    const std::string onlyUsers = "Mine:en:de:+ende-usr::+deen-usr:";
    const struct {
        const char* name;
        std::vector<std::string> rows;
        int active;
        int opened; // the row whose set opens
        bool freedictRow; // a row of the FreeDict set is added after the given ones
        bool opensFreeDict;
    } cases[] = {
        {"the default rows alone", {sample}, 0, 1, true, true},
        {"an active row of missing dictionaries before the installed set", {sample, ""}, 0, 1,
            false, true},
        {"a set of user dictionaries only is the user's choice", {onlyUsers}, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string exe = std::string(PDK_FREEDICT_FIXTURE_FOLDER) + "/Pandrik";
        DocConfigCreate(31, {}, Utf8ToWide(exe));
        std::vector<std::string> rows = c.rows;
        DocOptions options;
        OptLoadSettings(options);
        if (rows.size() == 2 && rows[1].empty()) {
            // The second row is the FreeDict set as a first opening writes it.
            ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
            rows[1] = DocConfigGet("Dict", 0);
            ASSERT_TRUE(DocCloseDictionaries(options));
        }
        for (std::size_t index = 0; index < rows.size(); ++index)
            DocConfigSet("Dict", static_cast<int>(index), rows[index].c_str());
        DocConfigSet("ActDict", 0, std::to_string(c.active).c_str());
        OptLoadSettings(options);
        ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
        for (std::size_t index = 0; index < rows.size(); ++index)
            EXPECT_EQ(DocConfigGet("Dict", static_cast<int>(index)), rows[index]);
        EXPECT_EQ(options.setCount, static_cast<int>(rows.size()) + (c.freedictRow ? 1 : 0));
        EXPECT_EQ(options.activeSet, c.opened);
        DictionarySet* set = DictGetSet(options.context.setIndex);
        ASSERT_NE(set, nullptr);
        bool freedict = false;
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            const DictionarySlot* entry = set->Slot(0, slot);
            freedict = freedict
                || (entry && entry->kind == kSlotData && entry->data
                    && std::string(entry->name).rfind("en-de-freedict", 0) == 0);
        }
        EXPECT_EQ(freedict, c.opensFreeDict);
        EXPECT_TRUE(DocCloseDictionaries(options));
        DocConfigFree();
    }
}

} // namespace
