/*
 * Checks how a dictionary set is opened from its one-line specification, what its slots then hold,
 * and how its files are shared and closed again. A specification names the set, its two languages
 * and then, for each direction, the files to load and those to check without loading. DictOpen
 * comes before DictOpenSet, and calls to it nest, so the fixture closes until nothing is open.
 * Typically a test puts files into its own folder, opens a set there and reads the slots, the
 * media table or the six flag words, which alternate between loaded and checked files.
 */
#include "engine/dict/DictionarySet.h"

#include "engine/EngineReset.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/FtxFormat.h"
#include "engine/files/FullTextFile.h"
#include "engine/files/LdContainer.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tests/engine/search/FullTextFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using dictfixtures::CopySample;

// Gives a test an empty folder of its own as the engine's data folder. The folder is a member, so
// it is destroyed after TearDown has closed what the test left open.
class DictionarySetTest : public testing::Test {
protected:
    void SetUp() override { dictfixtures::UseDataFolder(m_dir.Path() + "/"); }
    void TearDown() override
    {
        // Opens are counted, so one close is not enough after a test that opened twice and then
        // stopped early.
        while (DictIsOpen())
            DictClose();
    }
    testsupport::TempDir m_dir;
};

TEST_F(DictionarySetTest, MissingDataFileLeavesItsSlotEmpty)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    DictOpen("", nullptr);
    // The words come back in pairs, loaded files first and checked files second: 0 and 1 hold the
    // capabilities, 4 and 5 the full-text classes.
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("S:en:de:*en-de-missing,*en-de-sample:::", flags);
    ASSERT_EQ(set, 0);
    // The missing file keeps its slot, with kind and name set and no data. The next file therefore
    // stays in slot 1, and entry ids, which are made from direction, slot and item, do not shift.
    DictionarySlot& missing = *DictGetSet(set)->Slot(0, 0);
    EXPECT_EQ(missing.kind, kSlotData);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_STREQ(missing.name, "en-de-missing");
    EXPECT_NE(DictGetSet(set)->Slot(0, 1)->data, nullptr);
    EXPECT_EQ(DictGetSet(set)->slotsLoaded, 2);

    // Starting with "x" shows that the call really writes an empty string for a slot without data
    // and does not just return.
    char headword[64] = "x";
    GetEntryHeadword(set, EntryIdMake(0, 0, 5), headword, sizeof headword, false);
    EXPECT_STREQ(headword, "");
    GetEntryHeadword(set, EntryIdMake(0, 1, 5), headword, sizeof headword, false);
    EXPECT_STRNE(headword, "");
    // Nothing was found for the second direction: it has no slots.
    EXPECT_EQ(DictGetSet(set)->Slot(1, 0)->kind, 0);
}

// With several data folders each file of a slot is looked for in them in turn: a container and
// its full-text index may lie in different folders, and a file in none leaves its part empty.
TEST_F(DictionarySetTest, EachFileOfASlotIsFoundInAnyDataFolder)
{
    testsupport::TempDir second;
    // The container and its index are written side by side; moving the index makes the two files
    // of slot 0 lie in different folders.
    fulltextfixtures::WriteDictionary(
        m_dir, "en-de-split", {fulltextfixtures::Entry({"bank", "Bank", "", {}, {}})}, nullptr);
    std::filesystem::rename(m_dir.File("en-de-split.ftx"), second.File("en-de-split.ftx"));
    CopySample(second, "en-de-sample.lld", "en-de-later.lld");
    // The list separates folders with a zero byte and ends with an empty name. The zero inside the
    // string is why its data and size are used below: a copy that stops at the first zero would
    // lose the second folder. Clearing the field first supplies the closing zeros, and the size
    // check leaves room for two.
    const std::string folders = m_dir.Path() + "/" + '\0' + second.Path() + "/";
    EngineConfig& config = DictEngineConfig();
    std::memset(config.dataFolders, 0, sizeof config.dataFolders);
    ASSERT_LT(folders.size() + 2, sizeof config.dataFolders);
    std::memcpy(config.dataFolders, folders.data(), folders.size());

    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("S:en:de:*en-de-split,*en-de-later,*en-de-missing:::", flags);
    ASSERT_EQ(set, 0);
    const DictionarySet& opened = *DictGetSet(set);
    EXPECT_NE(opened.slots[0].data, nullptr);
    EXPECT_NE(opened.slots[0].fullText, nullptr) << "the index in the second folder";
    EXPECT_NE(opened.slots[1].data, nullptr) << "the container in the second folder";
    EXPECT_EQ(opened.slots[1].fullText, nullptr);
    EXPECT_EQ(opened.slots[2].kind, kSlotData);
    EXPECT_EQ(opened.slots[2].data, nullptr);
    EXPECT_NE(flags[0] & kCapFullText, 0u);
}

TEST_F(DictionarySetTest, FailuresAllocateNothing)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    DictOpen("", nullptr);
    // None of these may use up a set number, which the loop proves when its first set gets 0.
    EXPECT_EQ(DictOpenSet("", nullptr), -1);
    EXPECT_EQ(DictOpenSet("no languages", nullptr), -1);
    EXPECT_EQ(DictOpenSet(nullptr, nullptr), -1);
    for (int i = 0; i < kDictMaxSets; ++i)
        EXPECT_EQ(DictOpenSet("S:en:de:*en-de-sample", nullptr), i);
    EXPECT_EQ(DictOpenSet("S:en:de:*en-de-sample", nullptr), -1);
    EXPECT_EQ(DictGetSet(kDictMaxSets), nullptr);
    EXPECT_EQ(DictGetSet(-1), nullptr);
    // The table is full at this point, so closing 7 makes it the one free number, and the next set
    // must get it.
    DictCloseSet(7);
    EXPECT_EQ(DictGetSet(7), nullptr);
    EXPECT_EQ(DictOpenSet("S:en:de:*en-de-sample", nullptr), 7);
    DictCloseSet(99); // out of range: ignored
}

TEST(DictionaryParts, PartsAreRunsOfOneTitleAndOneNameStem)
{
    // Each case lays slots out from 0 (kind, title 'A'/'B'/none, name) and gives the last part
    // of the dictionary that each slot starts.
    struct Layout {
        char kind;
        char title;
        const char* name;
    };
    struct Case {
        const char* what;
        std::vector<Layout> slots;
        std::vector<int> last;
    };
    // Neighbouring slots belong together when they are data slots with the same title and with
    // names equal up to their closing digits: fd-en-de1 to fd-en-de3 share fd-en-de, so 2 is the
    // last part from each of them. Without closing digits even equal names stay apart, and a slot
    // of another kind or an empty one breaks the run.
    const std::vector<Case> cases = {
        {"three parts", {{'*', 'A', "fd-en-de1"}, {'*', 'A', "fd-en-de2"}, {'*', 'A', "fd-en-de3"}},
            {2, 2, 2}},
        {"names without closing digits", {{'*', 'A', "en-de"}, {'*', 'A', "en-de"}}, {0, 1}},
        {"another title", {{'*', 'A', "en-de1"}, {'*', 'B', "en-de2"}}, {0, 1}},
        {"no title", {{'*', 0, "en-de1"}, {'*', 0, "en-de2"}}, {0, 1}},
        {"another stem", {{'*', 'A', "en-de1"}, {'*', 'A', "en-fr2"}, {'*', 'A', "en-fr3"}},
            {0, 2, 2}},
        {"a user slot between", {{'*', 'A', "en-de1"}, {'+', 'A', "en-de2"}, {'*', 'A', "en-de3"}},
            {0, 1, 2}},
        {"an empty slot between", {{'*', 'A', "en-de1"}, {0, 0, ""}, {'*', 'A', "en-de2"}},
            {0, 1, 2}},
        {"two dictionaries of parts",
            {{'*', 'A', "en-de1"}, {'*', 'A', "en-de2"}, {'*', 'B', "de-en1"}, {'*', 'B', "de-en2"}},
            {1, 1, 3, 3}},
    };
    // Two empty titles are enough to count as different, because the slots are matched by the
    // title's address and not by its content.
    const DictTitle titles[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DictionarySlot slots[kDictSlotsPerDirection];
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            slots[i].kind = c.slots[i].kind;
            slots[i].title = c.slots[i].title ? &titles[c.slots[i].title - 'A'] : nullptr;
            std::strncpy(slots[i].name, c.slots[i].name, sizeof slots[i].name - 1);
        }
        for (std::size_t i = 0; i < c.last.size(); ++i)
            EXPECT_EQ(DictLastPartSlot(slots, int(i)), c.last[i]) << "slot " << i;
    }
    // Parts run up to the direction's last slot and no further.
    DictionarySlot full[kDictSlotsPerDirection];
    // The numbers pass from one digit to two, part9 to part10, and the stem must still be "part".
    for (int i = 0; i < kDictSlotsPerDirection; ++i) {
        full[i].kind = '*';
        full[i].title = &titles[0];
        std::snprintf(full[i].name, sizeof full[i].name, "part%d", i + 1);
    }
    EXPECT_EQ(DictLastPartSlot(full, 0), kDictSlotsPerDirection - 1);
    EXPECT_EQ(DictLastPartSlot(full, kDictSlotsPerDirection - 1), kDictSlotsPerDirection - 1);
}

TEST_F(DictionarySetTest, SlotsStopAtThirtyTwoADirection)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-s.lld");
    std::string spec = "Many:en:de:";
    // Forty names are more than a direction has slots for; the surplus is dropped without failing
    // the set. The same file may stand in many slots, and each of them gets its data.
    for (int i = 0; i < 40; ++i)
        spec += "*en-de-s,";
    spec += ":*en-de-s";
    DictOpen("", nullptr);
    const int set = DictOpenSet(spec.c_str(), nullptr);
    ASSERT_EQ(set, 0);
    EXPECT_EQ(DictGetSet(set)->slotsLoaded, kDictSlotsPerDirection);
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot)
        EXPECT_NE(DictGetSet(set)->Slot(0, slot)->data, nullptr) << slot;
    // Asking for the slot after the last gives null and must not run on into the second direction.
    EXPECT_EQ(DictGetSet(set)->Slot(0, kDictSlotsPerDirection), nullptr);
}

TEST_F(DictionarySetTest, EqualLanguagesLoadOneDirection)
{
    CopySample(m_dir, "en-de-sample.lld", "en-en-sample.lld");
    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    // The second direction names a file that is there, yet it is not loaded: with both languages
    // the same there is just one direction.
    const int set = DictOpenSet("Mono:en:en:*en-en-sample::*en-en-sample:", flags);
    ASSERT_EQ(set, 0);
    EXPECT_EQ(flags[0] & kCapTwoDirections, 0u);
    EXPECT_NE(DictGetSet(set)->Slot(0, 0)->data, nullptr);
    EXPECT_EQ(DictGetSet(set)->Slot(1, 0)->kind, 0);
}

TEST_F(DictionarySetTest, MorphologyOfEachDirection)
{
    testsupport::TempDir morf;
    // English gets its morphology file together with the .mdf companion, German the .pdk file
    // alone, so the two directions differ in what they can load.
    for (const char* file : {"kvmf_en.pdk", "kvmf_en.mdf", "kvmf_de.pdk"})
        std::filesystem::copy_file(
            std::string(PDK_SAMPLE_MORPH_FOLDER) + "/" + file, morf.File(file));
    const std::string folder = morf.Path() + "/";
    std::memcpy(DictEngineConfig().morphologyFolder, folder.c_str(), folder.size() + 1);
    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("M:en:de", flags);
    ASSERT_EQ(set, 0);
    EXPECT_EQ(flags[0] & (kCapMorphology | kCapMorphologyCompanion),
        kCapMorphology | kCapMorphologyCompanion);
    DictionarySet& loaded = *DictGetSet(set);
    EXPECT_NE(loaded.morphology[0].file, nullptr);
    EXPECT_NE(loaded.morphology[0].paradigms, nullptr);
    EXPECT_NE(loaded.morphology[1].file, nullptr);
    // Its companion is missing: the morphology stays.
    EXPECT_EQ(loaded.morphology[1].paradigms, nullptr);
    UnloadSlotFiles(kSlotMorphology, 0, 0, set);
    EXPECT_EQ(loaded.morphology[0].file, nullptr);
    EXPECT_EQ(DictOpenSet("None:fr:it", flags), 1);
    EXPECT_EQ(flags[0] & kCapMorphology, 0u);
}

// "m0", "m1", ... (built by appending: "m" + a temporary trips a false warning at -O3).
std::string MediaName(int i)
{
    std::string name = "m";
    name += std::to_string(i);
    return name;
}

TEST_F(DictionarySetTest, MediaAreSharedByNameAndBounded)
{
    for (int i = 0; i < 40; ++i)
        CopySample(m_dir, "en-de-sample.mbx", MediaName(i) + ".mbx");
    CopySample(m_dir, "en-de-sample.wbx", "en-de-sound.wbx");
    // The two names differ just in their last word, so a comparison that is cut short would take
    // them for the same container.
    CopySample(m_dir, "en-de-sample.mbx", "a-long-media-container-name-one.mbx");
    CopySample(m_dir, "en-de-sample.mbx", "a-long-media-container-name-two.mbx");
    DictOpen("", nullptr);
    const int set = DictOpenSet("Media:en:de", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySet& media = *DictGetSet(set);

    // Entries are numbered from 1; 0 is the answer for "not opened", so entry 0 stays empty.
    const int shared = DictOpenMediaFile(set, 0, "m0", kSlotPicture);
    EXPECT_EQ(shared, 1);
    // The same name gives the same entry with a second reference, and so needs a second close
    // before the container goes.
    EXPECT_EQ(DictOpenMediaFile(set, 0, "m0", kSlotPicture), shared);
    EXPECT_EQ(media.media[shared]->references, 2);
    EXPECT_EQ(DictOpenMediaFile(set, 0, "m0", kSlotSound), 0); // no sound container of that name
    // In direction 1 the languages are swapped: %1 is de and %2 is en, so the name becomes
    // en-de-sound.
    const int sound = DictOpenMediaFile(set, 1, "%2-%1-sound", kSlotSound);
    EXPECT_EQ(sound, 2);
    EXPECT_EQ(
        media.flags[kFlagGroupLoaded][0] & (kCapPicture | kCapSound), kCapPicture | kCapSound);

    // Names are compared whole, never by a common prefix.
    const int one = DictOpenMediaFile(set, 0, "a-long-media-container-name-one", kSlotPicture);
    const int two = DictOpenMediaFile(set, 0, "a-long-media-container-name-two", kSlotPicture);
    EXPECT_NE(one, 0);
    EXPECT_NE(two, 0);
    EXPECT_NE(one, two);

    DictCloseMediaFile(set, shared);
    EXPECT_NE(media.media[shared], nullptr);
    DictCloseMediaFile(set, shared);
    EXPECT_EQ(media.media[shared], nullptr);
    // With the last sound container gone its flag is cleared; the picture flag stays, because the
    // two containers with long names are still open.
    DictCloseMediaFile(set, sound);
    EXPECT_EQ(media.flags[kFlagGroupLoaded][0] & kCapSound, 0u);
    EXPECT_NE(media.flags[kFlagGroupLoaded][0] & kCapPicture, 0u);
    for (int index : {0, -1, kDictMediaTableSize, 1000, sound})
        DictCloseMediaFile(set, index); // none, out of range, or already closed

    // The table holds 31 containers; the rest report "not opened".
    int opened = 0;
    // Two of the 31 usable entries are still taken by the long names, so 29 of the 40 can be
    // opened.
    for (int i = 0; i < 40; ++i)
        opened
            += DictOpenMediaFile(set, 0, MediaName(i).c_str(), kSlotPicture) ? 1 : 0;
    EXPECT_EQ(opened, kDictMediaTableSize - 1 - 2);
    EXPECT_EQ(media.media[0], nullptr);
}

// What the media observer was told: set and media index, and whether the entry still held its
// container when it was told.
struct MediaNotice {
    int set;
    int media;
    bool stillOpen;
    bool operator==(const MediaNotice&) const = default;
};
// Global because the observer is a plain function that gets no context; the test clears it before
// each new part.
std::vector<MediaNotice> g_notices;

void RecordMediaNotice(int set, int media)
{
    const DictionarySet* open = DictGetSet(set);
    // Index 0 announces the set itself and has no container, so it is enough that the set can
    // still be looked up. For other indexes the media entry must still have its container, which
    // proves that the notice comes before the closing.
    const bool stillOpen
        = open && (media == 0 || (open->media[media] && open->media[media]->container));
    g_notices.push_back({set, media, stillOpen});
}

TEST_F(DictionarySetTest, TheMediaObserverHearsOfEveryContainerClosedForGood)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    CopySample(m_dir, "en-de-sample.mbx", "en-de-sample.mbx");
    CopySample(m_dir, "en-de-sample.wbx", "en-de-sound.wbx");
    CopySample(m_dir, "en-de-sample.mbx", "extra.mbx");
    DictOpen("", nullptr);
    g_notices.clear();
    DictSetMediaObserver(&RecordMediaNotice);

    // Two slots share the dictionary's picture container (entry 1); a 'Q' and a 'P' item hold a
    // sound container and another reference to the pictures.
    const int set = DictOpenSet("S:en:de:*en-de-sample,*en-de-sample:::", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySet& open = *DictGetSet(set);
    ASSERT_EQ(open.Slot(0, 0)->pictureMedia, 1);
    // For a media kind the result is the media entry, while 5 is the slot that takes the item.
    const int sound = LoadSlotFiles("en-de-sound", 0, set, 5, kSlotSound);
    ASSERT_NE(sound, 0);
    ASSERT_EQ(LoadSlotFiles("en-de-sample", 0, set, 6, kSlotPicture), 1);
    ASSERT_EQ(open.media[1]->references, 3);

    UnloadSlotFiles(kSlotData, 0, 0, set);
    // For a media kind the third argument is the media entry, not the slot as in the call above.
    // The two calls take the references from 3 to 1.
    UnloadSlotFiles(kSlotPicture, 0, 1, set);
    DictCloseMediaFile(set, 0);
    EXPECT_TRUE(g_notices.empty()) << "the pictures are still held by slot 1";
    UnloadSlotFiles(kSlotSound, 0, sound, set);
    EXPECT_EQ(g_notices, (std::vector<MediaNotice> {{set, sound, true}}));
    DictCloseMediaFile(set, sound); // already closed: nothing more
    UnloadSlotFiles(kSlotData, 0, 1, set);
    EXPECT_EQ(g_notices, (std::vector<MediaNotice> {{set, sound, true}, {set, 1, true}}));

    // Closing the set announces what its slots held, then what no slot held, then the set.
    g_notices.clear();
    // Entry 1 is free again and is taken by a container that no slot holds. The slot loaded next
    // therefore gets its pictures in entry 2, and that one is announced first when the set closes.
    ASSERT_EQ(DictOpenMediaFile(set, 0, "extra", kSlotPicture), 1);
    ASSERT_GT(LoadSlotFiles("en-de-sample", 1, set, 0, kSlotData), 0);
    const int held = open.Slot(1, 0)->pictureMedia;
    ASSERT_EQ(held, 2);
    DictCloseSet(set);
    EXPECT_EQ(
        g_notices, (std::vector<MediaNotice> {{set, held, true}, {set, 1, true}, {set, 0, true}}));

    // DictClose closes every set; a set without media is announced alone.
    g_notices.clear();
    const int first = DictOpenSet("S:en:de:*en-de-sample:::", nullptr);
    const int second = DictOpenSet("Empty:en:de", nullptr);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    DictClose();
    EXPECT_EQ(g_notices,
        (std::vector<MediaNotice> {{first, 1, true}, {first, 0, true}, {second, 0, true}}));

    // The engine reset forgets the observer before it closes what is open.
    g_notices.clear();
    DictOpen("", nullptr);
    ASSERT_EQ(DictOpenSet("S:en:de:*en-de-sample:::", nullptr), 0);
    EngineResetForTests();
    EXPECT_TRUE(g_notices.empty());
    dictfixtures::UseDataFolder(m_dir.Path() + "/");
    DictOpen("", nullptr);
    // A set with pictures is opened and closed once more to prove that the observer is gone and
    // was not just silent during the reset.
    ASSERT_EQ(DictOpenSet("S:en:de:*en-de-sample:::", nullptr), 0);
    DictClose();
    EXPECT_TRUE(g_notices.empty());
}

// A slot's views read null until set, and for numbers past the table; clearing a slot clears
// them, and a slot reloaded gets its views again.
TEST_F(DictionarySetTest, SlotViewsReadNullUntilSetAndAfterClearing)
{
    DictSlotViews views;
    const DictView first {};
    const DictView second {};
    for (const std::size_t view : {0u, 1u, 15u, 16u, 300u})
        EXPECT_EQ(views[view], nullptr) << view;
    views.Set(3, nullptr);
    EXPECT_EQ(views[3], nullptr);
    views.Set(1, &first);
    views.Set(15, &second);
    views.Set(16, &second); // past the table: nothing
    const struct {
        std::size_t view;
        const DictView* expected;
    } kRead[] = {{0, nullptr}, {1, &first}, {3, nullptr}, {15, &second}, {16, nullptr}};
    for (const auto& c : kRead)
        EXPECT_EQ(views[c.view], c.expected) << c.view;
    views.Set(1, nullptr);
    EXPECT_EQ(views[1], nullptr);
    EXPECT_EQ(views[15], &second);
    views.Clear();
    EXPECT_EQ(views[15], nullptr);

    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    DictOpen("", nullptr);
    const int set = DictOpenSet("S:en:de:*en-de-sample:::", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySlot& slot = *DictGetSet(set)->Slot(0, 0);
    ASSERT_NE(slot.views[1], nullptr);
    UnloadSlotFiles(kSlotData, 0, 0, set);
    EXPECT_EQ(slot.views[1], nullptr);
    EXPECT_GT(LoadSlotFiles("en-de-sample", 0, set, 0, kSlotData), 0);
    EXPECT_NE(slot.views[1], nullptr);
}

TEST_F(DictionarySetTest, SlotViewsAndIdentity)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    CopySample(m_dir, "sample.ddf", "sample.ddf");
    const std::uint32_t tags[] = {0x1234};
    DictOpen("*sample.ddf", tags);
    DictOpen("*ignored.ddf", nullptr); // nested: only counted
    const int set = DictOpenSet("S:en:de:*en-de-sample:::", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySlot& slot = *DictGetSet(set)->Slot(0, 0);
    EXPECT_EQ(slot.tag, 0u); // the list names the description, not the data file
    EXPECT_EQ(slot.title->name, "en-de-sample");
    slot.currentView = 9;
    struct Case {
        int view;
        int expected;
    };
    // 30 asks for the slot's current view, here 9. Otherwise 0, 1 and 9 are given back as they
    // are, and view 1 stands in for the rest: for 2, and for numbers outside the table such as 16,
    // 255 and -3.
    for (const Case& c : {Case {30, 9}, Case {0, 0}, Case {1, 1}, Case {2, 1}, Case {9, 9},
             Case {16, 1}, Case {-3, 1}, Case {255, 1}}) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(DictGetSlotView(set, 0, 0, c.view), c.expected);
    }
    EXPECT_EQ(DictGetSlotView(set, 0, 40, 1), 1);
    EXPECT_EQ(DictGetSlotView(5, 0, 0, 1), 1);
    DictClose();
    // The nested open raised the count to two, so the first close leaves the engine open and the
    // second ends it, together with its sets.
    EXPECT_TRUE(DictIsOpen());
    DictClose();
    EXPECT_FALSE(DictIsOpen());
    EXPECT_EQ(DictGetSet(set), nullptr);
}

TEST_F(DictionarySetTest, SetListSkipsGivenPairsAndPairsWithoutFiles)
{
    CopySample(m_dir, "sample.ddf", "sample.ddf");
    DictOpen("*sample.ddf", nullptr);
    char list[kDictSetListSize];
    EXPECT_EQ(DictBuildSetList("", "de", list), 0); // no data files in the folder
    CopySample(m_dir, "de-en-sample.lld", "de-en-sample.lld");
    EXPECT_EQ(DictBuildSetList("", "de", list), 1);
    // The name is the German one, as asked for. The two empty places after the languages are the
    // first direction's loaded and checked files; the one file found, de-en, goes to the second
    // direction.
    EXPECT_STREQ(list, "Englisch - Deutsch|EN-DE:en:de:::*de-en-sample:");
    // A second description of the same pair adds no second set.
    dictfixtures::WriteDescription(
        m_dir, "again", "Group: other\nlang1: de\nlang2: en\nt_de: Noch einmal\n");
    // A nested open is just counted, so the engine has to be closed before an open can bring in
    // the second description. That one names the pair as de and en, and still counts as the same
    // pair.
    DictClose();
    DictOpen("*sample.ddf;*again.ddf", nullptr);
    EXPECT_EQ(DictBuildSetList("", "de", list), 1);
    // The extra zero closes the list after its one set. The pair is given in the other order,
    // de:en, and is skipped all the same; the buffer, which still held the earlier set, must then
    // be emptied.
    const char given[] = "Mine:de:en:*de-en-sample\0";
    EXPECT_EQ(DictBuildSetList(given, "de", list), 0);
    EXPECT_STREQ(list, "");
}

TEST_F(DictionarySetTest, CommonContainerItems)
{
    std::vector<LdBuildItem> items(2);
    items[1].headword = "logo";
    items[1].data = {'a', 'b', 'c'};
    items[1].kind = 7;
    LdBuildOptions options;
    // Item 0 stays empty and is the one item counted as having no kind; logo, item 1, carries kind
    // 7, which the read returns as its result.
    options.itemsWithoutKind = 1;
    auto common = LdBuild(items, options);
    ASSERT_TRUE(common);
    dictfixtures::WriteFile(m_dir.File("pdkcommon.mbx"), *common);
    DictOpen("", nullptr);
    std::uint8_t buffer[8] = {};
    std::size_t length = 0;
    EXPECT_EQ(DictReadCommonItem("logo", sizeof buffer, buffer, &length), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(DictReadCommonItem("missing", sizeof buffer, buffer, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(DictReadCommonItem("logo", 2, buffer, &length), 0); // does not fit
    EXPECT_EQ(length, 3u); // but says how much room it needs
    EXPECT_EQ(DictReadCommonItem("logo", sizeof buffer, buffer, nullptr), 7);
}

TEST_F(DictionarySetTest, RelationClassesAreBoundedByTheContainer)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    std::vector<LdBuildItem> items;
    // The reference must be used before the next emplace_back, which may move the items and leave
    // it dangling.
    LdBuildItem& names = items.emplace_back();
    names.data = {0x31, 'S', 'y', 'n', 0, 'S', 'e', 'c', 0};
    // Items 1 to 20 have the same class byte, 0x20; they are counted up to kDictRelationClasses
    // and no further.
    for (int i = 0; i < 20; ++i)
        items.emplace_back().data = {0x20};
    items.emplace_back().data = {0x22};
    LdBuildOptions options;
    options.defaultKind = 1; // items carry no kind byte: their first byte is the class byte
    auto relations = LdBuild(items, options);
    ASSERT_TRUE(relations);
    dictfixtures::WriteFile(m_dir.File("en-de-sample.rel"), *relations);

    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("S:en:de:*en-de-sample", flags);
    ASSERT_EQ(set, 0);
    EXPECT_EQ(flags[0] & (kCapRelationsFound | kCapRelationsLoaded),
        kCapRelationsFound | kCapRelationsLoaded);
    const RelationClasses& classes = *DictGetSet(set)->Slot(0, 0)->classes;
    EXPECT_EQ(classes.names[1], "Syn");
    EXPECT_EQ(classes.secondNames[1], "Sec");
    EXPECT_TRUE(classes.hasSecondName);
    EXPECT_EQ(classes.classZeroCount, kDictRelationClasses);
    EXPECT_EQ(classes.otherCount, 1);
    // Item 0 holds the names and items 1 to 20 the run of equal class bytes, so the last one added
    // is number 21.
    EXPECT_EQ(classes.otherItems[0], 21u);
}

// Full-text classes: the part categories (bit n: category n of a query's part mask) that the
// indexes of the loaded files (word 2 of group A) and of the files only checked (group B) hold.
TEST_F(DictionarySetTest, FullTextClassesAreTheCategoriesOfTheIndexes)
{
    using fulltextfixtures::Entry;
    using fulltextfixtures::WriteDictionary;
    constexpr std::uint32_t kHeadwords = 1u << 0, kTranslations = 1u << 1, kDescriptions = 1u << 2,
                            kNotes = 1u << 3, kExamples = 1u << 7;
    // The entries are chosen so that the indexes differ: plain has headwords and translations,
    // noted adds a note, and full adds a description and an example.
    WriteDictionary(m_dir, "en-de-plain", {Entry({"bank", "Bank", "", {}, {}})}, nullptr);
    WriteDictionary(m_dir, "en-de-noted", {Entry({"cat", "Katze", "", {"small"}, {}})}, nullptr);
    WriteDictionary(
        m_dir, "de-en-full", {Entry({"haus", "house", "a building", {}, {"ein Haus"}})}, nullptr);
    dictfixtures::WriteDictionary(m_dir, "en-de-bare", "entry word\n"); // no index

    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set
        = DictOpenSet("S:en:de:*en-de-plain,*en-de-bare:*en-de-noted:*de-en-full:", flags);
    ASSERT_EQ(set, 0);
    const DictionarySet& opened = *DictGetSet(set);
    // The word joins the classes of the loaded files of both directions: the 0x03 of plain and
    // what full adds make 0x87, and the file without an index adds nothing. The note is in the
    // checked file alone, so its bit appears in the other word, 0x0B.
    EXPECT_EQ(flags[4], kHeadwords | kTranslations | kDescriptions | kExamples) << "A2";
    EXPECT_EQ(flags[5], kHeadwords | kTranslations | kNotes) << "B2";
    EXPECT_NE(flags[0] & kCapFullText, 0u);
    EXPECT_NE(flags[1] & kCapFullText, 0u);
    EXPECT_EQ(flags[2], 0u) << "A1: no relations file";
    EXPECT_EQ(opened.flags[kFlagGroupLoaded][kFlagWordFullText], flags[4]);
    EXPECT_EQ(opened.flags[kFlagGroupChecked][kFlagWordFullText], flags[5]);
    EXPECT_EQ(FtxIndexClasses(*opened.slots[0].fullText), kHeadwords | kTranslations);

    // Unloading a slot takes back nothing the set found: the words describe the files found.
    UnloadSlotFiles(kSlotData, 1, 0, set);
    // The slots of both directions lie in one array, so this is slot 0 of direction 1.
    EXPECT_EQ(opened.slots[kDictSlotsPerDirection].fullText, nullptr);
    EXPECT_EQ(opened.flags[kFlagGroupLoaded][kFlagWordFullText], flags[4]);
    EXPECT_NE(opened.flags[kFlagGroupLoaded][kFlagWordCapabilities] & kCapFullText, 0u);
    DictCloseSet(set);
}

// The classes word of an index header is taken as it stands, less bits that name no category;
// an index that records none gives none but still counts as a full-text index.
TEST_F(DictionarySetTest, FullTextClassesOfDamagedOrOlderHeaders)
{
    struct Case {
        const char* what;
        std::uint32_t stored;
        std::uint32_t expected;
    };
    // The value 0x7F070FFF keeps bits 0 to 11, 16 to 18 and 24 to 30. Bit 24 therefore survives on
    // its own, while 0x00F8F000, which is bits 12 to 15 and 19 to 23, leaves 0.
    constexpr Case kCases[] = {
        {"an index that records no classes", 0, 0},
        {"bits beyond the categories", 0xFFFFFFFF, 0x7F070FFF},
        {"one emphasis class", 1u << 24, 1u << 24},
        {"a category gap only", 0x00F8F000, 0},
    };
    using fulltextfixtures::Entry;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fulltextfixtures::WriteDictionary(
            m_dir, "en-de-plain", {Entry({"bank", "Bank", "", {}, {}})}, nullptr);
        fulltextfixtures::WriteDictionary(
            m_dir, "en-de-check", {Entry({"cat", "Katze", "", {}, {}})}, nullptr);
        // One index is loaded and the other is just checked, so both ways of filling the flags are
        // tried with the same stored word.
        for (const char* name : {"en-de-plain.ftx", "en-de-check.ftx"}) {
            std::string bytes = userfixtures::ReadBytes(m_dir.File(name));
            ASSERT_GT(bytes.size(), kFtxClassesField + 4);
            // The word is written lowest byte first: 1 << 24 becomes 00 00 00 01.
            for (int i = 0; i < 4; ++i)
                bytes[kFtxClassesField + i] = static_cast<char>(c.stored >> (8 * i));
            dictfixtures::WriteFile(
                m_dir.File(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        DictOpen("", nullptr);
        std::uint32_t flags[6] = {};
        const int set = DictOpenSet("S:en:de:*en-de-plain:*en-de-check::", flags);
        ASSERT_EQ(set, 0);
        EXPECT_NE(DictGetSet(set)->slots[0].fullText, nullptr);
        // The capability says that an index is there, whatever its classes, so it is set for a
        // stored 0 too.
        EXPECT_NE(flags[0] & kCapFullText, 0u);
        EXPECT_NE(flags[1] & kCapFullText, 0u);
        EXPECT_EQ(flags[4], c.expected);
        EXPECT_EQ(flags[5], c.expected);
        // Closing here lets the next round write the files anew and get set number 0 again.
        DictClose();
    }
}

// The sample dictionaries carry indexes: their classes are what a query can restrict to.
TEST_F(DictionarySetTest, SampleIndexesGiveTheirClasses)
{
    dictfixtures::UseDataFolder(dictfixtures::SampleFolder());
    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("Sample:en:de:*en-de-sample::*de-en-sample:", flags);
    ASSERT_EQ(set, 0);
    const DictionarySet& opened = *DictGetSet(set);
    ASSERT_NE(opened.slots[0].fullText, nullptr);
    ASSERT_NE(opened.slots[kDictSlotsPerDirection].fullText, nullptr);
    // The expected word is worked out from the two opened indexes, so it follows the sample when
    // that changes; the fixed bits below keep the test from passing with both empty.
    EXPECT_EQ(flags[4],
        FtxIndexClasses(*opened.slots[0].fullText)
            | FtxIndexClasses(*opened.slots[kDictSlotsPerDirection].fullText));
    // Headwords, translations, descriptions and examples (with their translations) at least.
    constexpr std::uint32_t kExpected = 0x1 | 0x2 | 0x4 | 0x100;
    EXPECT_EQ(flags[4] & kExpected, kExpected);
    EXPECT_EQ(flags[5], 0u) << "nothing only checked";
    DictCloseSet(set);
}

} // namespace
