#include "framework/base/CKvDictMediaSet.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/LdContainer.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvURL.h"
#include "framework/base/ContentType.h"
#include "platform/base/Handle.h"
#include "platform/base/Utf.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tests/framework/base/SkinFixture.h"
#include "tests/support/TestMain.h"
#include "tools/sampledict/SampleMedia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const bool kResetRegistered = [] {
    testsupport::RegisterReset([] { CKvDictMediaSet::ResetForTests(); });
    return true;
}();

constexpr INT kCapacity = 1 << 16;
constexpr char kSampleSet[] = "S:en:de:*en-de-sample::*de-en-sample:";
constexpr char kTestSet[] = "T:xx:yy:*xx-yy-test:::";

// A dictionary whose title names its media by patterns, the picture container's name longer
// than a slot keeps a dictionary's name.
constexpr char kTestDescription[] = "Group: xy\nlang1: xx\nlang2: yy\n\n"
                                    "Title: xx-yy-test\nt_en: Test\nvlist: plain\nvfull: plain\n"
                                    "pict: %1-%2-test-pictures\nwave: %1-%2-test-sounds\n\n"
                                    "View: plain\nhead: %entr\n#item\nentr: %s\n";
constexpr char kTestEntries[] = "@title entr Test\n\nentry one\nsense\ntrans eins\n";
const std::vector<std::uint8_t> kTestPicture = {'B', 'M', 0, 1, 2, 3};
const std::vector<std::uint8_t> kTestSound = {'R', 'I', 'F', 'F', 9, 8, 7};

struct Read {
    INT result;
    std::vector<std::uint8_t> bytes;
    std::string subtype; // of the MIME type reported
};

Read ReadUrl(const std::u16string& text)
{
    std::vector<std::uint8_t> buffer(kCapacity);
    CKvURL url(text.c_str());
    ContentType type;
    const INT result = ReadURL(&url, buffer.data(), kCapacity, &type);
    buffer.resize(result > 0 ? static_cast<std::size_t>(result) : 0);
    return {result, buffer, type.subtype ? WideToUtf8(type.subtype.get()) : ""};
}

using skinfixture::RecordingLoader;

// The sample dictionaries (as the build made them) and a second dictionary in the test's data
// folder, each with a picture and a sound container whose item "1" carries its type code, the
// engine open on both descriptions, and the application's loader (no skin container).
class CKvDictMediaSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        dictfixtures::UseSampleData(m_dir);
        dictfixtures::WriteDictionary(m_dir, "xx-yy-test", kTestEntries);
        dictfixtures::WriteDescription(m_dir, "test", kTestDescription);
        WriteMedia("xx-yy-test-pictures.mbx", kTestPicture, kEntryTypeBmp);
        WriteMedia("xx-yy-test-sounds.wbx", kTestSound, kEntryTypeWav);
        DictOpen("*sample.ddf;*test.ddf", nullptr);
        CKvAppSI::Set(&m_script);
        m_script.SetSkinLoader(&m_loader);
    }
    void TearDown() override
    {
        while (DictIsOpen())
            DictClose();
    }

    void WriteMedia(
        const std::string& file, const std::vector<std::uint8_t>& bytes, std::uint8_t typeCode)
    {
        const auto container = BuildMediaContainer({"1"}, bytes, typeCode);
        ASSERT_TRUE(container) << container.error();
        dictfixtures::WriteFile(m_dir.File(file), *container);
    }
    void Move(const std::string& from, const std::string& to)
    {
        std::filesystem::rename(m_dir.File(from), m_dir.File(to));
    }
    // The media table entry of that name and kind; 0 when the set has none open.
    static int MediaIndex(int set, const char* name, char kind)
    {
        const DictionarySet* open = DictGetSet(set);
        for (int index = 1; open && index < kDictMediaTableSize; ++index) {
            const MediaFile* media = open->media[index].get();
            if (media && media->kind == kind && media->name == name)
                return index;
        }
        return 0;
    }

    testsupport::TempDir m_dir;
    CKvAppSI m_script;
    RecordingLoader m_loader {m_dir.WideFile("").c_str(), u""};
};

TEST_F(CKvDictMediaSetTest, ReadsThePicturesAndSoundsOfTheSet)
{
    const int set = DictOpenSet(kSampleSet, nullptr);
    ASSERT_EQ(set, 0);
    EXPECT_FALSE(CKvDictMediaSet::Install(5, m_loader)); // no set open there
    EXPECT_EQ(CKvMediaSet::Get(), nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    EXPECT_NE(CKvMediaSet::Get(), nullptr);

    // The picture and the sound container share their name; each scheme reads its own.
    struct Case {
        const char16_t* url;
        INT result;
        std::vector<std::uint8_t> bytes;
        const char* subtype;
    };
    const std::vector<std::uint8_t> picture = SamplePicture();
    const std::vector<std::uint8_t> sound = SampleSound();
    const Case cases[] = {
        {u"mbx://en-de-sample/1", static_cast<INT>(picture.size()), picture, "bmp"},
        {u"wbx://en-de-sample/1", static_cast<INT>(sound.size()), sound, "wav"},
        {u"mbx://en-de-sample/2", -2, {}, ""},
        {u"wbx://en-de-sample/none", -2, {}, "ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.url));
        const Read read = ReadUrl(c.url);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.subtype, c.subtype);
    }
    ASSERT_NE(picture, sound);
    EXPECT_FALSE(m_loader.NeedsReopen());
    CKvDictMediaSet::Uninstall(set);
}

TEST_F(CKvDictMediaSetTest, ClosingTheSetDetachesEverything)
{
    const int set = DictOpenSet(kSampleSet, nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    ASSERT_GT(ReadUrl(u"mbx://en-de-sample/1").result, 0);

    // Installed again with another loader, the set leaves the first one.
    RecordingLoader other(m_dir.WideFile("").c_str(), u"");
    ASSERT_TRUE(CKvDictMediaSet::Install(set, other));
    BYTE typeCode = 0;
    BYTE buffer[kCapacity];
    INT size = 0;
    EXPECT_EQ(
        m_loader.ReadFromContainer(u"en-de-sample", u"1", &typeCode, buffer, &size, kCapacity), -1);
    EXPECT_EQ(
        other.ReadFromSoundContainer(u"en-de-sample", u"1", &typeCode, buffer, &size, kCapacity),
        0);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    EXPECT_EQ(
        other.ReadFromSoundContainer(u"en-de-sample", u"1", &typeCode, buffer, &size, kCapacity),
        -1);

    // After the set closed its containers are gone from the loader: reads fail cleanly, and the
    // media layer, with no set left, is no longer installed.
    CKvDictMediaSet::Uninstall(set);
    DictCloseSet(set);
    EXPECT_EQ(CKvMediaSet::Get(), nullptr);
    EXPECT_EQ(ReadUrl(u"mbx://en-de-sample/1").result, -1);
    EXPECT_EQ(ReadUrl(u"wbx://en-de-sample/1").result, -3); // nothing could be reopened
    EXPECT_EQ(ReadUrl(u"wbx://en-de-sample/1").result, -1);
    EXPECT_EQ(ReadUrl(u"mbx://en-de-sample/1").result, -1);
    EXPECT_TRUE(m_loader.reopenedWith.empty());
    CKvDictMediaSet::Uninstall(set); // not installed: nothing happens
}

TEST_F(CKvDictMediaSetTest, ASetClosedWithoutUninstallLeavesNothingBehind)
{
    // However the engine closes the set, its containers leave the loader with it: the reads fail
    // cleanly and the set is forgotten, so the media layer goes with the last set.
    struct Case {
        const char* what;
        void (*close)(int set);
    };
    const Case cases[] = {
        {"DictCloseSet", [](int set) { DictCloseSet(set); }},
        {"DictClose",
            [](int) {
                while (DictIsOpen())
                    DictClose();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DictOpen("*sample.ddf;*test.ddf", nullptr);
        const int set = DictOpenSet(kSampleSet, nullptr);
        ASSERT_GE(set, 0);
        ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
        ASSERT_EQ(ReadUrl(u"mbx://en-de-sample/1").bytes, SamplePicture());
        ASSERT_EQ(ReadUrl(u"wbx://en-de-sample/1").bytes, SampleSound());
        c.close(set);
        EXPECT_EQ(CKvMediaSet::Get(), nullptr);
        for (const char16_t* url : {u"mbx://en-de-sample/1", u"wbx://en-de-sample/1"}) {
            SCOPED_TRACE(WideToUtf8(url));
            const Read read = ReadUrl(url);
            EXPECT_LT(read.result, 0);
            EXPECT_TRUE(read.bytes.empty());
        }
        CKvDictMediaSet::Uninstall(set); // forgotten already: nothing happens
        DictCloseSet(set);
    }

    // Two sets installed, one closed: the other's containers stay, also under a set index
    // used again.
    DictOpen("*sample.ddf;*test.ddf", nullptr);
    const int sample = DictOpenSet(kSampleSet, nullptr);
    const int test = DictOpenSet(kTestSet, nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(sample, m_loader));
    ASSERT_TRUE(CKvDictMediaSet::Install(test, m_loader));
    DictCloseSet(sample);
    EXPECT_LT(ReadUrl(u"mbx://en-de-sample/1").result, 0);
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pictures/1").bytes, kTestPicture);
    EXPECT_EQ(DictOpenSet(kSampleSet, nullptr), sample);
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-sounds/1").bytes, kTestSound);
    EXPECT_LT(ReadUrl(u"wbx://en-de-sample/1").result, 0); // the new set is not installed
    EXPECT_NE(CKvMediaSet::Get(), nullptr);
    DictClose();
    EXPECT_EQ(CKvMediaSet::Get(), nullptr);
    EXPECT_LT(ReadUrl(u"wbx://xx-yy-test-sounds/1").result, 0);
}

TEST_F(CKvDictMediaSetTest, AContainerLeavesTheLoaderWithItsLastReference)
{
    // Both dictionary slots share the picture and the sound container; a 'P' item holds the
    // pictures once more. Each step unloads one holder; a container leaves the loader only when
    // its last holder goes.
    const int set = DictOpenSet("T:xx:yy:*xx-yy-test,*xx-yy-test:::", nullptr);
    ASSERT_GE(set, 0);
    const int pictures = LoadSlotFiles("xx-yy-test-pictures", 0, set, 5, kSlotPicture);
    ASSERT_EQ(pictures, MediaIndex(set, "xx-yy-test-pictures", kSlotPicture));
    ASSERT_EQ(DictGetSet(set)->media[pictures]->references, 3);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));

    struct Step {
        const char* what;
        char kind;
        int slot;
        bool picturesStay;
        bool soundsStay;
    };
    const Step steps[] = {
        {"first dictionary slot", kSlotData, 0, true, true},
        {"second dictionary slot", kSlotData, 1, true, false},
        {"picture item", kSlotPicture, pictures, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        UnloadSlotFiles(step.kind, 0, step.slot, set);
        const Read picture = ReadUrl(u"mbx://xx-yy-test-pictures/1");
        const Read sound = ReadUrl(u"wbx://xx-yy-test-sounds/1");
        if (step.picturesStay) {
            EXPECT_EQ(picture.bytes, kTestPicture);
        } else {
            EXPECT_LT(picture.result, 0);
        }
        if (step.soundsStay) {
            EXPECT_EQ(sound.bytes, kTestSound);
        } else {
            EXPECT_LT(sound.result, 0);
        }
    }
    // The set itself stays installed, with nothing left to read.
    EXPECT_NE(CKvMediaSet::Get(), nullptr);
    EXPECT_TRUE(m_loader.reopenedWith.empty());
    CKvDictMediaSet::Uninstall(set);
    EXPECT_EQ(CKvMediaSet::Get(), nullptr);
}

TEST_F(CKvDictMediaSetTest, TwoSetsDoNotMix)
{
    const int sample = DictOpenSet(kSampleSet, nullptr);
    const int test = DictOpenSet(kTestSet, nullptr);
    ASSERT_EQ(sample, 0);
    ASSERT_EQ(test, 1);
    ASSERT_TRUE(CKvDictMediaSet::Install(sample, m_loader));
    ASSERT_TRUE(CKvDictMediaSet::Install(test, m_loader));

    // Whole names: "xx-yy-test-pictures" is longer than the 15 bytes a slot keeps of a name.
    EXPECT_EQ(ReadUrl(u"mbx://en-de-sample/1").bytes, SamplePicture());
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pictures/1").bytes, kTestPicture);
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-sounds/1").bytes, kTestSound);
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-pictures/1").result, -1); // not a sound container
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pict/1").result, -1);
    EXPECT_TRUE(m_loader.reopenedWith.empty());

    // Closing one set leaves the other's containers; the closed set's names belong to no set.
    const DictionarySet* open = DictGetSet(sample);
    const LdContainer* samplePicture
        = open->media[MediaIndex(sample, "en-de-sample", kSlotPicture)]->container.get();
    CKvDictMediaSet::Uninstall(test);
    DictCloseSet(test);
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pictures/1").result, -1);
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pictures/1").result, -1); // asked, nothing reopened
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-sounds/1").result, -3); // asked, nothing reopened
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-sounds/1").result, -1);
    EXPECT_EQ(ReadUrl(u"mbx://en-de-sample/1").bytes, SamplePicture());
    EXPECT_EQ(ReadUrl(u"wbx://en-de-sample/1").bytes, SampleSound());
    EXPECT_EQ(open->media[MediaIndex(sample, "en-de-sample", kSlotPicture)]->container.get(),
        samplePicture);
    EXPECT_EQ(MediaIndex(sample, "xx-yy-test-pictures", kSlotPicture), 0);
    EXPECT_TRUE(m_loader.reopenedWith.empty());
    EXPECT_NE(CKvMediaSet::Get(), nullptr);
    CKvDictMediaSet::Uninstall(sample);
    EXPECT_EQ(CKvMediaSet::Get(), nullptr);
}

TEST_F(CKvDictMediaSetTest, LostContainersAreReopenedOnTheNextRead)
{
    const int set = DictOpenSet(kSampleSet, nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    CKvDictMediaSet::SetReopenedText(u"house");
    DictionarySet& open = *DictGetSet(set);
    DictionarySlot& slot = *open.Slot(0, 0);

    struct Case {
        const char16_t* url;
        char kind;
        const char* file;
        std::vector<std::uint8_t> bytes;
        INT stillLost; // a read while the file is away, after the reopen failed
    };
    const Case cases[] = {
        {u"mbx://en-de-sample/1", kSlotPicture, "en-de-sample.mbx", SamplePicture(), -1},
        {u"wbx://en-de-sample/1", kSlotSound, "en-de-sample.wbx", SampleSound(), -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.url));
        const std::uint8_t& held = c.kind == kSlotPicture ? slot.pictureMedia : slot.soundMedia;
        const int index = MediaIndex(set, "en-de-sample", c.kind);
        ASSERT_NE(index, 0);
        ASSERT_EQ(held, index);
        ASSERT_EQ(ReadUrl(c.url).bytes, c.bytes);

        // The file is lost under the open container (its handle closed, the file away): the
        // read reports the container missing, and the next read's reopen finds nothing.
        CloseHandle(open.media[index]->container->file);
        Move(c.file, "away");
        EXPECT_EQ(ReadUrl(c.url).result, -1);
        EXPECT_TRUE(m_loader.NeedsReopen());
        EXPECT_EQ(ReadUrl(c.url).result, c.stillLost);
        EXPECT_EQ(MediaIndex(set, "en-de-sample", c.kind), 0);
        EXPECT_EQ(held, 0);
        EXPECT_TRUE(m_loader.reopenedWith.empty());

        // Back again: the next read after a miss reopens it for the slot that held it. The
        // picture read above missed the container again; the sound read gave up without reading,
        // so here the first read misses it.
        Move("away", c.file);
        if (c.kind == kSlotSound) {
            EXPECT_EQ(ReadUrl(c.url).result, -1);
        }
        EXPECT_EQ(ReadUrl(c.url).bytes, c.bytes);
        EXPECT_EQ(m_loader.reopenedWith, std::vector<std::u16string> {u"house"});
        const int reopened = MediaIndex(set, "en-de-sample", c.kind);
        EXPECT_NE(reopened, 0);
        EXPECT_EQ(held, reopened);
        EXPECT_EQ(open.media[reopened]->references, 1);
        m_loader.reopenedWith.clear();
    }
    EXPECT_EQ(open.flags[kFlagGroupLoaded][0] & (kCapPicture | kCapSound), kCapPicture | kCapSound);
    CKvDictMediaSet::Uninstall(set);
}

TEST_F(CKvDictMediaSetTest, AContainerMissingWhenTheSetOpenedIsOpenedWhenItComesBack)
{
    Move("xx-yy-test-sounds.wbx", "away");
    const int set = DictOpenSet(kTestSet, nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    const DictionarySlot& slot = *DictGetSet(set)->Slot(0, 0);
    EXPECT_EQ(slot.soundMedia, 0);
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-sounds/1").result, -1);
    Move("away", "xx-yy-test-sounds.wbx");
    EXPECT_EQ(ReadUrl(u"wbx://xx-yy-test-sounds/1").bytes, kTestSound);
    EXPECT_EQ(slot.soundMedia, MediaIndex(set, "xx-yy-test-sounds", kSlotSound));
    EXPECT_NE(slot.soundMedia, 0);
    EXPECT_EQ(m_loader.reopenedWith.size(), 1u);
    CKvDictMediaSet::Uninstall(set);
}

TEST_F(CKvDictMediaSetTest, ASharedContainerComesBackForEverySlot)
{
    // The dictionary twice: both slots share one picture container.
    const int set = DictOpenSet("T:xx:yy:*xx-yy-test,*xx-yy-test:::", nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    DictionarySet& open = *DictGetSet(set);
    const int index = MediaIndex(set, "xx-yy-test-pictures", kSlotPicture);
    ASSERT_NE(index, 0);
    ASSERT_EQ(open.media[index]->references, 2);
    CloseHandle(open.media[index]->container->file);
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pictures/1").result, -1);
    EXPECT_EQ(ReadUrl(u"mbx://xx-yy-test-pictures/1").bytes, kTestPicture);
    const int reopened = MediaIndex(set, "xx-yy-test-pictures", kSlotPicture);
    ASSERT_NE(reopened, 0);
    EXPECT_EQ(open.media[reopened]->references, 2);
    EXPECT_EQ(open.Slot(0, 0)->pictureMedia, reopened);
    EXPECT_EQ(open.Slot(0, 1)->pictureMedia, reopened);
    CKvDictMediaSet::Uninstall(set);
}

TEST_F(CKvDictMediaSetTest, NamesOfNoContainerOfTheSetReopenNothing)
{
    // Files that exist but that no slot of the set names are not opened by their URL names.
    WriteMedia("stranger.mbx", kTestPicture, kEntryTypeBmp);
    WriteMedia("stranger.wbx", kTestSound, kEntryTypeWav);
    const int set = DictOpenSet(kSampleSet, nullptr);
    ASSERT_TRUE(CKvDictMediaSet::Install(set, m_loader));
    const DictionarySet& open = *DictGetSet(set);
    std::vector<const LdContainer*> before;
    for (const auto& media : open.media)
        before.push_back(media ? media->container.get() : nullptr);

    // "de-en-sample" is a name the set gives its second dictionary's pictures, but no such
    // file exists: asking for it opens nothing either.
    for (const char16_t* url : {u"mbx://stranger/1", u"mbx://en-de-sampl/1",
             u"mbx://en-de-sample.mbx/1", u"mbx://de-en-sample/1", u"wbx://stranger/1"}) {
        SCOPED_TRACE(WideToUtf8(url));
        ASSERT_EQ(ReadUrl(u"mbx://en-de-sample/1").bytes, SamplePicture()); // no reopen pending
        EXPECT_EQ(ReadUrl(url).result, -1);
        EXPECT_TRUE(m_loader.NeedsReopen()); // missing: asked for at the next read
        EXPECT_LT(ReadUrl(url).result, 0);
    }
    EXPECT_TRUE(m_loader.reopenedWith.empty());
    for (std::size_t index = 0; index < before.size(); ++index)
        EXPECT_EQ(open.media[index] ? open.media[index]->container.get() : nullptr, before[index]);
    EXPECT_EQ(MediaIndex(set, "stranger", kSlotPicture), 0);
    EXPECT_EQ(ReadUrl(u"mbx://en-de-sample/1").bytes, SamplePicture());
    CKvDictMediaSet::Uninstall(set);
}

} // namespace
