#include "engine/dict/DictionarySet.h"

#include "engine/dict/EntryAccess.h"
#include "engine/files/LdContainer.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using dictfixtures::CopySample;

class DictionarySetTest : public testing::Test {
protected:
    void SetUp() override { dictfixtures::UseDataFolder(m_dir.Path() + "/"); }
    void TearDown() override
    {
        while (DictIsOpen())
            DictClose();
    }
    testsupport::TempDir m_dir;
};

TEST_F(DictionarySetTest, MissingDataFileLeavesItsSlotEmpty)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("S:en:de:*en-de-missing,*en-de-sample:::", flags);
    ASSERT_EQ(set, 0);
    DictionarySlot& missing = *DictGetSet(set)->Slot(0, 0);
    EXPECT_EQ(missing.kind, kSlotData);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_STREQ(missing.name, "en-de-missing");
    EXPECT_NE(DictGetSet(set)->Slot(0, 1)->data, nullptr);
    EXPECT_EQ(DictGetSet(set)->slotsLoaded, 2);

    char headword[64] = "x";
    GetEntryHeadword(set, EntryIdMake(0, 0, 5), headword, sizeof headword, false);
    EXPECT_STREQ(headword, "");
    GetEntryHeadword(set, EntryIdMake(0, 1, 5), headword, sizeof headword, false);
    EXPECT_STRNE(headword, "");
    // Nothing was found for the second direction: it has no slots.
    EXPECT_EQ(DictGetSet(set)->Slot(1, 0)->kind, 0);
}

TEST_F(DictionarySetTest, FailuresAllocateNothing)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    DictOpen("", nullptr);
    EXPECT_EQ(DictOpenSet("", nullptr), -1);
    EXPECT_EQ(DictOpenSet("no languages", nullptr), -1);
    EXPECT_EQ(DictOpenSet(nullptr, nullptr), -1);
    for (int i = 0; i < kDictMaxSets; ++i)
        EXPECT_EQ(DictOpenSet("S:en:de:*en-de-sample", nullptr), i);
    EXPECT_EQ(DictOpenSet("S:en:de:*en-de-sample", nullptr), -1);
    EXPECT_EQ(DictGetSet(kDictMaxSets), nullptr);
    EXPECT_EQ(DictGetSet(-1), nullptr);
    DictCloseSet(7);
    EXPECT_EQ(DictGetSet(7), nullptr);
    EXPECT_EQ(DictOpenSet("S:en:de:*en-de-sample", nullptr), 7);
    DictCloseSet(99); // out of range: ignored
}

TEST_F(DictionarySetTest, SlotsStopAtThirtyTwoADirection)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-s.lld");
    std::string spec = "Many:en:de:";
    for (int i = 0; i < 40; ++i)
        spec += "*en-de-s,";
    spec += ":*en-de-s";
    DictOpen("", nullptr);
    const int set = DictOpenSet(spec.c_str(), nullptr);
    ASSERT_EQ(set, 0);
    EXPECT_EQ(DictGetSet(set)->slotsLoaded, kDictSlotsPerDirection);
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot)
        EXPECT_NE(DictGetSet(set)->Slot(0, slot)->data, nullptr) << slot;
    EXPECT_EQ(DictGetSet(set)->Slot(0, kDictSlotsPerDirection), nullptr);
}

TEST_F(DictionarySetTest, EqualLanguagesLoadOneDirection)
{
    CopySample(m_dir, "en-de-sample.lld", "en-en-sample.lld");
    DictOpen("", nullptr);
    std::uint32_t flags[6] = {};
    const int set = DictOpenSet("Mono:en:en:*en-en-sample::*en-en-sample:", flags);
    ASSERT_EQ(set, 0);
    EXPECT_EQ(flags[0] & kCapTwoDirections, 0u);
    EXPECT_NE(DictGetSet(set)->Slot(0, 0)->data, nullptr);
    EXPECT_EQ(DictGetSet(set)->Slot(1, 0)->kind, 0);
}

TEST_F(DictionarySetTest, MorphologyOfEachDirection)
{
    testsupport::TempDir morf;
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

TEST_F(DictionarySetTest, MediaAreSharedByNameAndBounded)
{
    for (int i = 0; i < 40; ++i)
        CopySample(m_dir, "en-de-sample.mbx", "m" + std::to_string(i) + ".mbx");
    CopySample(m_dir, "en-de-sample.wbx", "en-de-sound.wbx");
    CopySample(m_dir, "en-de-sample.mbx", "a-long-media-container-name-one.mbx");
    CopySample(m_dir, "en-de-sample.mbx", "a-long-media-container-name-two.mbx");
    DictOpen("", nullptr);
    const int set = DictOpenSet("Media:en:de", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySet& media = *DictGetSet(set);

    const int shared = DictOpenMediaFile(set, 0, "m0", kSlotPicture);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(DictOpenMediaFile(set, 0, "m0", kSlotPicture), shared);
    EXPECT_EQ(media.media[shared]->references, 2);
    EXPECT_EQ(DictOpenMediaFile(set, 0, "m0", kSlotSound), 0); // no sound container of that name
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
    DictCloseMediaFile(set, sound);
    EXPECT_EQ(media.flags[kFlagGroupLoaded][0] & kCapSound, 0u);
    EXPECT_NE(media.flags[kFlagGroupLoaded][0] & kCapPicture, 0u);
    for (int index : {0, -1, kDictMediaTableSize, 1000, sound})
        DictCloseMediaFile(set, index); // none, out of range, or already closed

    // The table holds 31 containers; the rest report "not opened".
    int opened = 0;
    for (int i = 0; i < 40; ++i)
        opened
            += DictOpenMediaFile(set, 0, ("m" + std::to_string(i)).c_str(), kSlotPicture) ? 1 : 0;
    EXPECT_EQ(opened, kDictMediaTableSize - 1 - 2);
    EXPECT_EQ(media.media[0], nullptr);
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
    for (const Case& c : {Case {30, 9}, Case {0, 0}, Case {1, 1}, Case {2, 1}, Case {9, 9},
             Case {16, 1}, Case {-3, 1}, Case {255, 1}}) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(DictGetSlotView(set, 0, 0, c.view), c.expected);
    }
    EXPECT_EQ(DictGetSlotView(set, 0, 40, 1), 1);
    EXPECT_EQ(DictGetSlotView(5, 0, 0, 1), 1);
    DictClose();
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
    EXPECT_STREQ(list, "Englisch - Deutsch|EN-DE:en:de:::*de-en-sample:");
    // A second description of the same pair adds no second set.
    dictfixtures::WriteDescription(
        m_dir, "again", "Group: other\nlang1: de\nlang2: en\nt_de: Noch einmal\n");
    DictClose();
    DictOpen("*sample.ddf;*again.ddf", nullptr);
    EXPECT_EQ(DictBuildSetList("", "de", list), 1);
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
    options.itemsWithoutKind = 1;
    auto common = LdBuild(items, options);
    ASSERT_TRUE(common);
    dictfixtures::WriteFile(m_dir.File("pdkcommon.mbx"), *common);
    DictOpen("", nullptr);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(DictReadCommonItem("logo", sizeof buffer, buffer), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
    EXPECT_EQ(DictReadCommonItem("missing", sizeof buffer, buffer), 0);
    EXPECT_EQ(DictReadCommonItem("logo", 2, buffer), 0); // does not fit
}

TEST_F(DictionarySetTest, RelationClassesAreBoundedByTheContainer)
{
    CopySample(m_dir, "en-de-sample.lld", "en-de-sample.lld");
    std::vector<LdBuildItem> items;
    LdBuildItem& names = items.emplace_back();
    names.data = {0x31, 'S', 'y', 'n', 0, 'S', 'e', 'c', 0};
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
    EXPECT_EQ(classes.otherItems[0], 21u);
}

} // namespace
