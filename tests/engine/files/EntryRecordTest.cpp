#include "engine/files/EntryRecord.h"

#include "engine/files/LdContainer.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "tests/engine/files/EntryFixtures.h"
#include "tools/entrywriter/FieldScrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace entryfixtures;
using Bytes = std::vector<std::uint8_t>;

using RecordPtr = EntryRecordPtr;

std::string Text(const char* text)
{
    return text ? text : "(null)";
}

// A container handle that carries only what the decoder reads: key strings and classes.
struct KeyedContainer {
    KeyedContainer(const char* keyA, const char* keyB)
    {
        container.keyStringA = keyA;
        container.keyStringB = keyB;
    }
    LdContainer container;
};

Bytes Scrambled(const EntrySource& entry, std::uint32_t offset, const char* keyA, const char* keyB,
    Bytes* plain = nullptr)
{
    auto record = WriteEntryRecord(entry, {});
    EXPECT_TRUE(record.has_value()) << (record ? "" : record.error());
    if (!record)
        return {};
    if (plain)
        *plain = record->bytes;
    ScrambleRecord(record->bytes, record->fields, keyA, keyB, offset);
    return record->bytes;
}

// One text in the head fields of the part (flags 0) and in both fields of the first sense block
// of groups 0-3 (field flags 0-3, and key string B with flag 0x08 for field 0).
EntrySource EveryFlagEntry(const std::string& text)
{
    EntrySource entry;
    entry.parts.push_back(HeadPart(text));
    entry.groups.resize(4);
    for (EntrySourceGroup& group : entry.groups) {
        group.senses[0].emplace();
        group.senses[0]->fields[0] = text;
        group.senses[0]->fields[1] = text;
    }
    return entry;
}

void ExpectEveryFlagEntry(const EntryRecord* record, const std::string& text)
{
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->partCount, 1);
    EXPECT_EQ(Text(record->parts[0].texts[0]), text);
    ASSERT_EQ(record->groupCount, 4);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(testing::Message() << "group " << g);
        EXPECT_EQ(Text(EntrGetPartField(record, g, false, 0)), text);
        EXPECT_EQ(Text(EntrGetPartField(record, g, false, 1)), text);
        EXPECT_EQ(EntrGetPartField(record, g, true, 0), nullptr);
    }
}

TEST(EntryScrambler, FieldsRoundTripForEveryFlagAndKeyStart)
{
    // "" .. "abc" end with the end code in each of the four places of a code group; "Abc" packs
    // to a zero byte mid-text (the capital's class code), so its tail is stored plain.
    const char* const texts[] = {"", "a", "ab", "abc", "abcd", "Abc", "spa", "Abc def-ghi",
        "\\'ecole", "x\\u20ACy", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"};
    const KeyedContainer keyed(kKeyA, kKeyB);
    for (const char* text : texts) {
        for (std::uint32_t start = 0; start < kKeyStartCount; ++start) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\", key start " << start);
            const std::uint32_t offset = start * kKeyStartUnit + 5;
            Bytes plain;
            Bytes bytes = Scrambled(EveryFlagEntry(text), offset, kKeyA, kKeyB, &plain);
            if (text[0] != 0) {
                EXPECT_NE(bytes, plain) << "the fields were not scrambled";
            }
            RecordPtr record(EntrDecode(keyed.container, bytes, offset, kEntrReadAll));
            ExpectEveryFlagEntry(record.get(), text);
        }
    }
}

TEST(EntryScrambler, AbcKeepsItsTailPlain)
{
    std::uint8_t packed[16];
    const std::uint8_t* end = TextPack("Abc", packed, packed + sizeof(packed), 0);
    const std::size_t length = static_cast<std::size_t>(end - packed);
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(packed, 0, length));
    ASSERT_NE(zero, nullptr);
    ASSERT_LT(zero + 1, end) << "the fixture must have a zero byte before its last byte";
    Bytes field(packed, packed + length);
    ScrambleField(field, kKeyA, 3, kFieldFlagPermute1 | kFieldFlagPermute2);
    const std::size_t z = static_cast<std::size_t>(zero - packed);
    for (std::size_t i = 0; i < z; ++i)
        EXPECT_NE(field[i], 0) << "a scrambled byte is never 0";
    EXPECT_TRUE(
        std::equal(field.begin() + static_cast<std::ptrdiff_t>(z), field.end(), packed + z));
}

TEST(EntryScrambler, AKeyStringChangedInPlaceIsPreparedAgain)
{
    // The records of a container share its key strings, which are prepared once; another
    // container's key strings may later stand at the same place: longer, shorter, a prefix.
    char keyA[80] = {};
    char keyB[80] = {};
    const KeyedContainer keyed(keyA, keyB);
    const char* const keys[][2] = {{"first key A", "first key B"}, {"first key", "first key BB"},
        {"k", "x"}, {"first key A", "first key B"}, {"a much longer key string than before", "q"}};
    for (const auto& pair : keys) {
        std::strcpy(keyA, pair[0]);
        std::strcpy(keyB, pair[1]);
        SCOPED_TRACE(testing::Message() << pair[0] << " / " << pair[1]);
        Bytes bytes = Scrambled(EveryFlagEntry("plain words"), 32, keyA, keyB);
        RecordPtr record(EntrDecode(keyed.container, bytes, 32, kEntrReadAll));
        ExpectEveryFlagEntry(record.get(), "plain words");
    }
}

TEST(EntryScrambler, RecordsOfManyContainersReadInTurnKeepTheirKeys)
{
    // A set reads the records of its containers in turn, each container with key strings of its
    // own: more containers than prepared keys are kept, the same key strings as key A of one
    // container and key B of another, both keys one string, a key too long to be kept repeated.
    std::vector<std::string> keys;
    for (int i = 0; i < 12; ++i)
        keys.push_back("key " + std::to_string(i));
    const std::string longKey(100, 'L');
    std::vector<std::pair<const char*, const char*>> pairs;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        pairs.emplace_back(keys[i].c_str(), keys[i + 1].c_str());
        pairs.emplace_back(keys[i + 1].c_str(), keys[i].c_str());
    }
    pairs.emplace_back(keys[0].c_str(), keys[0].c_str());
    pairs.emplace_back(longKey.c_str(), keys[5].c_str());
    std::vector<std::unique_ptr<KeyedContainer>> containers;
    std::vector<Bytes> records;
    for (const auto& [a, b] : pairs) {
        containers.push_back(std::make_unique<KeyedContainer>(a, b));
        records.push_back(Scrambled(EveryFlagEntry("plain words"), 32, a, b));
    }
    for (const std::size_t step :
        {std::size_t {1}, std::size_t {3}, std::size_t {5}, std::size_t {7}}) {
        for (std::size_t n = 0, i = 0; n < 3 * pairs.size(); ++n, i = (i + step) % pairs.size()) {
            SCOPED_TRACE(testing::Message() << pairs[i].first << " / " << pairs[i].second);
            Bytes bytes = records[i];
            RecordPtr record(EntrDecode(containers[i]->container, bytes, 32, kEntrReadAll));
            ExpectEveryFlagEntry(record.get(), "plain words");
        }
    }
}

TEST(EntryScrambler, EmptyOrMissingKeyStringsLeaveFieldsPlain)
{
    // A key string B that is present but empty must not divide by its length.
    const struct {
        const char* what;
        const char* keyA;
        const char* keyB;
    } cases[] = {
        {"no key strings", nullptr, nullptr},
        {"empty key B", kKeyA, ""},
        {"no key B", kKeyA, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyedContainer keyed(c.keyA, c.keyB);
        Bytes bytes = Scrambled(EveryFlagEntry("spa"), 48, c.keyA, c.keyB);
        RecordPtr record(EntrDecode(keyed.container, bytes, 48, kEntrReadAll));
        ExpectEveryFlagEntry(record.get(), "spa");
    }
}

// Byte by byte, as a field is unscrambled by definition.
void UnscrambleByteByByte(
    std::uint8_t* bytes, std::size_t count, const char* key, std::size_t keyAt, unsigned flags)
{
    const std::size_t keyLength = std::strlen(key);
    const auto one = [&](std::size_t i) {
        std::uint8_t b = bytes[i];
        if (b == 0)
            return false;
        const auto k = static_cast<std::uint8_t>(key[keyAt]);
        keyAt = (keyAt + 1) % keyLength;
        if (flags & kFieldFlagPermute1)
            b = EntryPermute1(b);
        if (flags & kFieldFlagPermute2)
            b = EntryPermute2(b);
        bytes[i] = b == k ? b : static_cast<std::uint8_t>(b ^ k);
        return true;
    };
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        if (!one(i) || !one(i + 1) || !one(i + 2) || (bytes[i + 2] & kFieldEndCodeMask) == 0)
            return;
    }
    for (; i < count && one(i); ++i) {
    }
}

TEST(EntryScrambler, WordAtATimeUnscrambleAgreesWithByteByByte)
{
    // Keys shorter than a word, of a word's length, long ones and ones too long to be repeated;
    // fields scrambled from plain text (their end group anywhere, a zero byte anywhere) and
    // bytes as damage leaves them, each cut at every length; and each cut followed by zero bytes
    // and read with them (as a display read reads the last fields of a record): the same bytes
    // changed, the zero bytes left as they are.
    const std::string longKeys[] = {std::string(64, 'k'), std::string(65, 'm') + "x",
        std::string(100, 'q') + "!"};
    const char* const keys[] = {"k", "ab", "xyz12", "sixsix", "seven77", kKeyA, kKeyB,
        longKeys[0].c_str(), longKeys[1].c_str(), longKeys[2].c_str()};
    std::mt19937 random(43);
    for (const char* key : keys) {
        EntryFieldKey prepared;
        prepared.Prepare(key);
        ASSERT_EQ(prepared.length, std::strlen(key));
        for (int round = 0; round < 60; ++round) {
            const std::size_t length = 1 + random() % 40;
            Bytes field(length);
            for (std::uint8_t& byte : field)
                byte = static_cast<std::uint8_t>(1 + random() % 255);
            const bool damaged = round % 3 == 0;
            if (!damaged) {
                // Plain codes with no end group but the chosen one (or none), then scrambled.
                for (std::size_t i = 2; i < length; i += 3)
                    field[i] |= 1;
                if (round % 4 != 1 && length >= 3)
                    field[(random() % (length / 3)) * 3 + 2] &= 0xC0;
                if (round % 5 == 2)
                    field[random() % length] = 0;
            }
            const unsigned flags = static_cast<unsigned>(round) & 3;
            const std::size_t keyAt = random() % prepared.length;
            if (!damaged)
                ScrambleField(field, key, static_cast<unsigned>(keyAt), flags);
            for (std::size_t count = 0; count <= length; ++count) {
                SCOPED_TRACE(testing::Message() << "key length " << prepared.length << ", round "
                                                << round << ", count " << count);
                Bytes fast = field;
                Bytes slow = field;
                EntryUnscrambleField(fast.data(), count, prepared, keyAt, flags);
                UnscrambleByteByByte(slow.data(), count, key, keyAt, flags);
                ASSERT_EQ(fast, slow);
                Bytes slack(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(count));
                slack.resize(count + kPackSlackBytes, 0);
                EntryUnscrambleField(slack.data(), slack.size(), prepared, keyAt, flags);
                Bytes expected(slow.begin(), slow.begin() + static_cast<std::ptrdiff_t>(count));
                expected.resize(count + kPackSlackBytes, 0);
                ASSERT_EQ(slack, expected);
            }
        }
    }
}

// --- Whole records through a built dictionary ----------------------------------------------

EntrySource FullEntry()
{
    EntrySource entry;
    entry.extra = 5;
    entry.parts.resize(4);
    EntrySourcePart& first = entry.parts[0];
    for (int i = 0; i < kPartTextCount; ++i)
        first.texts[static_cast<std::size_t>(i)] = "t" + std::to_string(i);
    first.texts[0] = "Headword";
    first.ids[0] = std::vector<std::uint32_t> {7};
    first.ids[1] = std::vector<std::uint32_t> {1, 0x7FFFFFFF, 3};
    first.value = 0xDEADBEEF;
    for (int p = 1; p < 4; ++p)
        entry.parts[static_cast<std::size_t>(p)].texts[static_cast<std::size_t>(p)]
            = "part " + std::to_string(p);

    entry.groups.resize(5);
    // Group 0: a sub-part with its name and group mask, the first sense block with six lists.
    EntrySourcePart sub = HeadPart("==group");
    sub.value = 6;
    entry.groups[0].subPart = sub;
    EntrySourceSense& sense = entry.groups[0].senses[0].emplace();
    sense.fields[0] = "first";
    sense.fields[1] = "desc one";
    for (int k = 0; k < kSubListCount; ++k) {
        EntrySourceSubList& list = sense.subLists[k].emplace();
        for (int i = 0; i <= k; ++i)
            list.texts.push_back("l" + std::to_string(k) + "." + std::to_string(i));
    }
    // Group 1: the second sense block with translation records (counts 1 and 3).
    EntrySourceSense& second = entry.groups[1].senses[1].emplace();
    second.fields[0] = "trans";
    second.fields[1] = "desc two";
    second.subLists[0].emplace().texts = {"note"};
    EntrySourceSubList& colls = second.subLists[2].emplace();
    colls.translations.resize(2);
    colls.translations[0].pairs = {{"coll", "Kol"}};
    colls.translations[1].fields[0] = "m";
    colls.translations[1].fields[1] = "n";
    colls.translations[1].pairs = {{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}};
    EntrySourceSubList& samples = second.subLists[3].emplace();
    samples.translations.resize(1);
    samples.translations[0].countByte = true;
    samples.translations[0].pairs = {{"sample", "Probe"}};
    second.subLists[5].emplace().texts = {"x"};
    // Groups 2 and 3: relation blocks of both classes; group 4: a sub-part with lists only.
    auto& relations = entry.groups[2].relations[0].emplace();
    relations[0] = "syn";
    relations[2] = "hype";
    relations[5] = "link";
    auto& relations2 = entry.groups[3].relations[1].emplace();
    relations2[4] = "back2";
    relations2[5] = "link2";
    EntrySourcePart lists;
    lists.ids[0] = std::vector<std::uint32_t> {42};
    entry.groups[4].subPart = lists;
    return entry;
}

// A record whose headword fits the mode-1 cap (64 bytes) but whose whole is longer.
EntrySource LongEntry()
{
    EntrySource entry = SimpleEntry("long");
    for (int i = 1; i < kHeadFieldCount; ++i)
        entry.parts[0].texts[static_cast<std::size_t>(i)] = std::string(30, 'q');
    return entry;
}

EntrySource TwoOrThreeParts(std::size_t parts)
{
    EntrySource entry = SimpleEntry("multi");
    entry.parts.resize(parts);
    entry.parts.back().texts[kThirdFieldFirst] = "last";
    return entry;
}

void ExpectPart(const EntryPart& got, const EntrySourcePart& want, int mode, bool firstPart)
{
    for (int i = 0; i < kPartTextCount; ++i) {
        SCOPED_TRACE(testing::Message() << "text " << i);
        const auto& text = want.texts[static_cast<std::size_t>(i)];
        bool expected = text.has_value();
        if (mode == kEntrReadHeadword)
            expected = expected && i == 0;
        if (mode == kEntrReadHeading)
            expected = expected && i < kEntrHeadingFields;
        EXPECT_EQ(Text(got.texts[i]), expected ? *text : "(null)");
    }
    const bool lists = mode != kEntrReadHeadword && mode != kEntrReadHeading
        && !(mode == kEntrReadFirstPart && firstPart);
    for (int l = 0; l < 2; ++l) {
        const auto& ids = want.ids[l];
        if (!lists || !ids) {
            EXPECT_EQ(got.ids[l], nullptr);
            continue;
        }
        ASSERT_NE(got.ids[l], nullptr);
        std::vector<std::uint32_t> copied;
        for (const std::uint32_t* id = got.ids[l]; *id != 0; ++id)
            copied.push_back(*id);
        EXPECT_EQ(copied, *ids);
    }
    EXPECT_EQ(got.value, lists ? want.value.value_or(0) : 0);
}

void ExpectFullEntry(const EntryRecord* record, int mode)
{
    ASSERT_NE(record, nullptr);
    const EntrySource want = FullEntry();
    const bool onlyFirstPart
        = mode == kEntrReadHeadword || mode == kEntrReadHeading || mode == kEntrReadFirstPart;
    EXPECT_EQ(record->extra, 5);
    ASSERT_EQ(record->partCount, onlyFirstPart ? 1 : 4);
    for (int p = 0; p < record->partCount; ++p) {
        SCOPED_TRACE(testing::Message() << "part " << p);
        ExpectPart(record->parts[static_cast<std::size_t>(p)],
            want.parts[static_cast<std::size_t>(p)], mode, true);
    }
    if (onlyFirstPart) {
        EXPECT_EQ(record->groupCount, 0);
        return;
    }
    ASSERT_EQ(record->groupCount, 5);
    const EntryGroup& g0 = record->groups[0];
    ASSERT_TRUE(g0.subPart);
    EXPECT_EQ(Text(g0.subPart->texts[0]), "==group");
    EXPECT_EQ(g0.subPart->value, 6u);
    EXPECT_FALSE(g0.senses[1]);
    EXPECT_EQ(Text(EntrGetPartField(record, 0, false, 0)), "first");
    EXPECT_EQ(Text(EntrGetPartField(record, 0, false, 1)), "desc one");
    for (int k = 0; k < kSubListCount; ++k) {
        const char* strings[8] = {};
        ASSERT_EQ(EntrGetSubList(record, 0, false, k, strings, 8), k + 1);
        EXPECT_EQ(g0.senses[0]->subLists[k].kind, kSubListCounted);
        for (int i = 0; i <= k; ++i)
            EXPECT_EQ(Text(strings[i]), "l" + std::to_string(k) + "." + std::to_string(i));
    }
    const char* two[1] = {};
    EXPECT_EQ(EntrGetSubList(record, 0, false, 5, two, 1), 1) << "the caller's capacity holds";

    const EntrySenseBlock* second = record->groups[1].senses[1].get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Text(EntrGetPartField(record, 1, true, 0)), "trans");
    EXPECT_EQ(Text(EntrGetPartField(record, 1, true, 1)), "desc two");
    const EntrySubList& colls = second->subLists[2];
    ASSERT_EQ(colls.kind, kSubListTranslations);
    ASSERT_EQ(colls.count, 2);
    const EntryTranslation& one = record->translations[colls.start];
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(Text(one.firstClass[0]), "coll");
    EXPECT_EQ(Text(one.secondClass[0]), "Kol");
    const EntryTranslation& three = record->translations[colls.start + 1u];
    EXPECT_EQ(three.count, 3);
    EXPECT_EQ(Text(three.fields[0]), "m");
    EXPECT_EQ(Text(three.fields[1]), "n");
    EXPECT_EQ(Text(three.firstClass[2]), "a3");
    EXPECT_EQ(Text(three.secondClass[2]), "b3");
    const char* sampleTexts[2] = {};
    ASSERT_EQ(EntrGetSubList(record, 1, true, 3, sampleTexts, 2), 1);
    EXPECT_EQ(Text(sampleTexts[0]), "sample");
    const char* notes[2] = {};
    ASSERT_EQ(EntrGetSubList(record, 1, true, 0, notes, 2), 1);
    EXPECT_EQ(Text(notes[0]), "note");
    EXPECT_EQ(second->subLists[5].kind, kSubListCounted);
    EXPECT_EQ(second->subLists[1].kind, 0);

    ASSERT_TRUE(record->groups[2].relations[0]);
    EXPECT_EQ(Text(record->groups[2].relations[0]->texts[0]), "syn");
    EXPECT_EQ(record->groups[2].relations[0]->texts[1], nullptr);
    EXPECT_EQ(Text(record->groups[2].relations[0]->texts[5]), "link");
    ASSERT_TRUE(record->groups[3].relations[1]);
    EXPECT_EQ(Text(record->groups[3].relations[1]->texts[4]), "back2");
    ASSERT_TRUE(record->groups[4].subPart);
    ASSERT_NE(record->groups[4].subPart->ids[0], nullptr);
    EXPECT_EQ(record->groups[4].subPart->ids[0][0], 42u);
    EXPECT_EQ(record->groups[4].subPart->ids[0][1], 0u);
}

TEST(EntryRecord, WriterToReaderRoundTripsInEveryMode)
{
    testsupport::TempDir dir;
    const std::vector<EntryDictionaryItem> entries
        = {{"full", FullEntry()}, {"long", LongEntry()}, {"special", SimpleEntry("ab\\sac\\sdd")},
            {"two", TwoOrThreeParts(2)}, {"three", TwoOrThreeParts(3)}};
    LdContainer c;
    ASSERT_TRUE(
        OpenDictionary(dir, "full.ld", SimpleEntry("?title"), entries, DictionaryOptions(), c));
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        c.lastEntryRead = 0;
        RecordPtr record(EntrRead(c, 1, mode));
        ExpectFullEntry(record.get(), mode);
        EXPECT_EQ(c.lastEntryRead, (mode == 3 || mode == 5) ? 1u : 0u);

        RecordPtr longRecord(EntrRead(c, 2, mode));
        ASSERT_NE(longRecord, nullptr);
        EXPECT_EQ(Text(longRecord->parts[0].texts[0]), "long");
        EXPECT_EQ(Text(longRecord->parts[0].texts[7]),
            mode == kEntrReadHeadword || mode == kEntrReadHeading ? "(null)"
                                                                  : std::string(30, 'q'));
    }
    for (std::uint32_t parts = 2; parts <= 3; ++parts) {
        RecordPtr record(EntrRead(c, parts + 2, kEntrReadAll));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->partCount, parts);
        EXPECT_EQ(record->extra, 0);
        EXPECT_EQ(Text(record->parts[parts - 1].texts[kThirdFieldFirst]), "last");
    }
    RecordPtr title(EntrRead(c, 0, kEntrReadAll));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Text(title->parts[0].texts[0]), "?title");
    EXPECT_EQ(EntrRead(c, 6, kEntrReadAll), nullptr) << "past the last entry";
}

TEST(EntryRecord, HeadwordDropsSpecialSigns)
{
    testsupport::TempDir dir;
    const std::vector<EntryDictionaryItem> entries
        = {{"full", FullEntry()}, {"special", SimpleEntry("ab\\sac\\sdd\\sh")}};
    LdContainer c;
    ASSERT_TRUE(
        OpenDictionary(dir, "hw.ld", SimpleEntry("?title"), entries, DictionaryOptions(), c));
    char out[64];
    EXPECT_EQ(EntrHeadword(c, 1, out, sizeof(out)), 8u);
    EXPECT_STREQ(out, "Headword");
    EntrHeadword(c, 2, out, sizeof(out));
    EXPECT_STREQ(out, "abc\\sdd") << "signs 1 and 8 dropped, sign 4 kept";
    RecordPtr plain(EntrRead(c, 2, kEntrReadHeadword));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->parts[0].texts[0], "ab\\sac\\sdd\\sh") << "the list is off again";
    EXPECT_EQ(EntrHeadword(c, 1, out, 5), 4u);
    EXPECT_STREQ(out, "Head");
    EXPECT_EQ(EntrHeadword(c, 99, out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
}

TEST(EntryRecord, ReadAheadKeepsNeighboursInOneWindow)
{
    testsupport::TempDir dir;
    std::vector<EntryDictionaryItem> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(
            {"w" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i),
                SimpleEntry("word" + std::to_string(i))});
    LdContainer c;
    ASSERT_TRUE(OpenDictionary(dir, "ra.ld", SimpleEntry("?t"), entries, DictionaryOptions(), c));
    char out[32];
    EntrHeadword(c, 1, out, sizeof(out));
    EXPECT_EQ(c.readAhead.bytes.size(), 512u) << "a short read grows the window to 512";
    const std::uint64_t start = c.readAhead.start;
    for (std::uint32_t n = 2; n <= 10; ++n) {
        EntrHeadword(c, n, out, sizeof(out));
        EXPECT_EQ(out, "word" + std::to_string(n - 1));
    }
    EXPECT_EQ(c.readAhead.start, start) << "neighbours came from the same window";

    ASSERT_TRUE(EntrReadAhead(c, 256, 1500));
    EXPECT_EQ(c.readAhead.bytes.size(), 1536u);
    std::uint8_t header[4];
    ASSERT_TRUE(EntrReadBytes(c, header, 4));
    EXPECT_FALSE(EntrReadBytes(c, header, 4000)) << "more than the window holds";
    EXPECT_FALSE(EntrReadAhead(c, c.fileSize - 2, 8)) << "past the end of the file";
    LdClose(c);
    EXPECT_TRUE(c.readAhead.bytes.empty());
}

TEST(EntryRecord, ClassesAndFixedListsFollowTheHeader)
{
    // Symbols pack to bare codes under the symbol class and letters under the plain class, so a
    // reader that picked another initial class would read other characters.
    const std::string mixed = "x=;y";
    const struct {
        const char* what;
        std::uint8_t secondClass;
        std::uint32_t classFlags;
        std::uint8_t fixedListLength;
    } cases[] = {
        {"second class: symbols", kClassSymbol, 0, 0},
        {"third and fourth classes from header 119", kClassSymbol, 3, 0},
        {"fixed lists of two", kClassSymbol, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntrySource entry = SimpleEntry(mixed);
        entry.parts[0].texts[kSecondFieldFirst] = mixed;
        entry.parts[0].texts[kThirdFieldFirst + 1] = mixed;
        EntrySourceGroup& group = entry.groups.emplace_back();
        EntrySourceSense& first = group.senses[0].emplace();
        EntrySourceSense& second = group.senses[1].emplace();
        if (c.fixedListLength != 0) {
            first.firstFieldList = {"one", mixed};
            first.subLists[1].emplace().texts = {"x", "y"};
        } else {
            first.fields[0] = mixed;
            first.subLists[1].emplace().texts = {mixed};
        }
        if (c.fixedListLength != 0)
            second.firstFieldList = {mixed, "two"};
        else
            second.fields[0] = mixed;
        EntrySourceSubList& colls = second.subLists[2].emplace();
        colls.translations.resize(1);
        colls.translations[0].pairs = {{mixed, mixed}};
        const EntryWriterClasses classes {0, c.secondClass, c.fixedListLength, c.classFlags};
        auto record = WriteEntryRecord(entry, classes);
        ASSERT_TRUE(record.has_value()) << (record ? "" : record.error());
        ScrambleRecord(record->bytes, record->fields, kKeyA, kKeyB, 16);

        KeyedContainer keyed(kKeyA, kKeyB);
        keyed.container.secondClass = c.secondClass;
        keyed.container.classFlags = c.classFlags;
        keyed.container.fixedListLength = c.fixedListLength;
        RecordPtr decoded(EntrDecode(keyed.container, record->bytes, 16, kEntrReadAll));
        ASSERT_NE(decoded, nullptr);
        const EntryPart& part = decoded->parts[0];
        EXPECT_EQ(Text(part.texts[0]), mixed);
        EXPECT_EQ(Text(part.texts[kSecondFieldFirst]), mixed);
        EXPECT_EQ(Text(part.texts[kThirdFieldFirst + 1]), mixed);
        ASSERT_EQ(decoded->groupCount, 1);
        EXPECT_EQ(Text(EntrGetPartField(decoded.get(), 0, true, 0)), mixed);
        const EntrySenseBlock& block = *decoded->groups[0].senses[0];
        const char* list[4] = {};
        if (c.fixedListLength != 0) {
            EXPECT_EQ(block.firstFieldList.kind, kSubListFixed);
            ASSERT_EQ(block.firstFieldList.count, 2);
            EXPECT_EQ(Text(block.fields[0]), "one");
            EXPECT_EQ(Text(decoded->subListStrings[block.firstFieldList.start + 1u]), mixed);
            EXPECT_EQ(block.subLists[1].kind, kSubListFixed);
            ASSERT_EQ(EntrGetSubList(decoded.get(), 0, false, 1, list, 4), 2);
            EXPECT_EQ(Text(list[1]), "y");
        } else {
            EXPECT_EQ(Text(block.fields[0]), mixed);
            ASSERT_EQ(EntrGetSubList(decoded.get(), 0, false, 1, list, 4), 1);
            EXPECT_EQ(Text(list[0]), mixed);
        }
        const EntrySubList& pairs = decoded->groups[0].senses[1]->subLists[2];
        ASSERT_EQ(pairs.count, 1);
        EXPECT_EQ(Text(decoded->translations[pairs.start].firstClass[0]), mixed);
        EXPECT_EQ(Text(decoded->translations[pairs.start].secondClass[0]), mixed);
    }
}

// --- Bounds and damage ---------------------------------------------------------------------

TEST(EntryRecord, TableBoundsDropDataButKeepDecodingInStep)
{
    const KeyedContainer keyed(kKeyA, kKeyB);
    EntrySource entry = SimpleEntry("bounds");
    // 600 ids overflow the 512-word store; the list after it no longer fits; the value after both
    // is still read in step.
    std::vector<std::uint32_t> many(600);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint32_t>(i + 1);
    entry.parts[0].ids[0] = many;
    entry.parts[0].ids[1] = std::vector<std::uint32_t> {9, 10};
    entry.parts[0].value = 77;
    // Seventeen lists of 255 texts overflow the 4,096 string pointers.
    for (int g = 0; g < 3; ++g) {
        EntrySourceGroup& group = entry.groups.emplace_back();
        EntrySourceSense& sense = group.senses[0].emplace();
        for (int k = 0; k < kSubListCount; ++k)
            sense.subLists[k].emplace().texts.assign(255, "s");
    }
    // Seven pairs: five are kept, and the record behind them still decodes.
    EntrySourceGroup& last = entry.groups.emplace_back();
    EntrySourceSense& second = last.senses[1].emplace();
    EntrySourceSubList& colls = second.subLists[2].emplace();
    colls.translations.resize(2);
    for (int i = 0; i < 7; ++i)
        colls.translations[0].pairs.push_back({"k" + std::to_string(i), "v" + std::to_string(i)});
    colls.translations[1].pairs = {{"after", "danach"}};
    second.fields[1] = "still here";

    Bytes bytes = Scrambled(entry, 0, kKeyA, kKeyB);
    RecordPtr record(EntrDecode(keyed.container, bytes, 0, kEntrReadAll));
    ASSERT_NE(record, nullptr);
    const EntryPart& part = record->parts[0];
    ASSERT_NE(part.ids[0], nullptr);
    EXPECT_EQ(part.ids[0][0], 1u);
    EXPECT_EQ(part.ids[0][kEntryIdWords - 2], kEntryIdWords - 1);
    EXPECT_EQ(part.ids[0][kEntryIdWords - 1], 0u);
    EXPECT_EQ(part.ids[1], nullptr);
    EXPECT_EQ(part.value, 77u);
    EXPECT_EQ(record->subListStrings.size(), kEntrySubListStrings);
    ASSERT_EQ(record->groupCount, 4);
    EXPECT_EQ(record->groups[2].senses[0]->subLists[5].count, 0) << "past the table";
    const EntrySubList& kept = record->groups[3].senses[1]->subLists[2];
    ASSERT_EQ(kept.count, 2);
    EXPECT_EQ(record->translations[kept.start].count, kTranslationMaxPairs);
    EXPECT_EQ(Text(record->translations[kept.start].secondClass[4]), "v4");
    EXPECT_EQ(Text(record->translations[kept.start + 1u].firstClass[0]), "after");
    EXPECT_EQ(Text(EntrGetPartField(record.get(), 3, true, 1)), "still here");
}

// Everything a record holds, as text: two records describe alike when they hold the same.
std::string Describe(const EntryRecord* record)
{
    if (!record)
        return "(no record)";
    std::ostringstream out;
    const auto part = [&out](const EntryPart& p) {
        for (const char* text : p.texts)
            out << Text(text) << '|';
        for (const std::uint32_t* ids : p.ids) {
            out << '[';
            for (std::size_t i = 0; ids && ids[i]; ++i)
                out << ids[i] << ',';
            out << ']';
        }
        out << p.value << '\n';
    };
    out << int {record->partCount} << ' ' << int {record->extra} << ' ' << record->groupCount
        << ' ' << record->parts.size() << ' ' << record->groups.size() << '\n';
    for (const EntryPart& p : record->parts)
        part(p);
    for (std::size_t g = 0; g < record->groups.size(); ++g) {
        const EntryGroup& group = record->groups[g];
        out << "group " << g << '\n';
        if (group.subPart)
            part(*group.subPart);
        for (int b = 0; b < 2; ++b) {
            if (const EntrySenseBlock* sense = group.senses[b].get()) {
                out << "sense " << b << ' ' << Text(sense->fields[0]) << '|'
                    << Text(sense->fields[1]) << '\n';
                for (int k = 0; k < kSubListCount; ++k) {
                    const char* texts[300] = {};
                    const int n = EntrGetSubList(record, static_cast<int>(g), b == 1, k, texts, 300);
                    out << " list " << k << ':';
                    for (int i = 0; i < n; ++i)
                        out << Text(texts[i]) << ',';
                    out << '\n';
                }
            }
            if (const EntryRelationBlock* relation = group.relations[b].get()) {
                out << "relations " << b << ':';
                for (const char* text : relation->texts)
                    out << Text(text) << ',';
                out << '\n';
            }
        }
    }
    for (const EntryTranslation& t : record->translations) {
        out << "translation " << int {t.count} << ' ' << Text(t.fields[0]) << ' '
            << Text(t.fields[1]);
        for (int i = 0; i < t.count; ++i)
            out << ' ' << Text(t.firstClass[i]) << '=' << Text(t.secondClass[i]);
        out << '\n';
    }
    return out.str();
}

TEST(EntryRecord, ARecordReadAfterAnotherCarriesNothingOver)
{
    // Records are freed and read again one after the other (each read reuses what the last one
    // left): every one must hold what a record read while another is still held holds, whatever
    // came before it (more groups, longer lists, ids, a damaged or oversized record).
    const KeyedContainer keyed(kKeyA, kKeyB);
    EntrySource big = SimpleEntry("big");
    for (int g = 0; g < 300; ++g)
        big.groups.emplace_back().senses[0].emplace().fields[0] = "sense " + std::to_string(g);
    EntrySource withIds = SimpleEntry("ids");
    withIds.parts[0].ids[0] = std::vector<std::uint32_t> {4, 5, 6};
    const Bytes full = Scrambled(FullEntry(), 32, kKeyA, kKeyB);
    const struct {
        const char* what;
        Bytes bytes;
        int mode;
    } reads[] = {
        {"full", full, kEntrReadAll},
        {"simple", Scrambled(SimpleEntry("simple"), 32, kKeyA, kKeyB), kEntrReadAll},
        {"full again", full, kEntrReadAll},
        {"every flag", Scrambled(EveryFlagEntry("abcdefg"), 32, kKeyA, kKeyB), kEntrReadAll},
        {"full, first part", full, kEntrReadFirstPart},
        {"cut", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2)),
            kEntrReadAll},
        {"ids", Scrambled(withIds, 32, kKeyA, kKeyB), kEntrReadAll},
        {"big", Scrambled(big, 32, kKeyA, kKeyB), kEntrReadAll},
        {"empty", Bytes {0x01}, kEntrReadAll},
        {"headword", full, kEntrReadHeadword},
        {"simple again", Scrambled(SimpleEntry("simple"), 32, kKeyA, kKeyB), kEntrReadAll},
        {"full last", full, kEntrReadAll},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& read : reads) {
            SCOPED_TRACE(read.what);
            Bytes first = read.bytes;
            Bytes second = read.bytes;
            RecordPtr reused(EntrDecode(keyed.container, first, 32, read.mode));
            RecordPtr fresh(EntrDecode(keyed.container, second, 32, read.mode));
            EXPECT_EQ(Describe(reused.get()), Describe(fresh.get()));
        }
    }
    Bytes bytes = full;
    RecordPtr record(EntrDecode(keyed.container, bytes, 32, kEntrReadAll));
    ExpectFullEntry(record.get(), kEntrReadAll);
}

// Reads every slot of a display read's record through EntrFieldText (so that Describe sees
// engine text), checking first that each field kept in display form holds the characters its
// engine text reads as.
void ResolveDisplaySlots(EntryRecord& record)
{
    const auto resolve = [&record](const char*& slot) {
        const EntryDisplayText* shown = EntrDisplayText(record, slot);
        const char first = EntrFieldFirstAscii(record, slot);
        const char* text = EntrFieldText(record, slot);
        // The first byte told without unpacking is the engine text's (an ASCII one but "\\").
        const auto byte = text ? static_cast<unsigned char>(text[0]) : 0u;
        EXPECT_EQ(first, byte < 0x80 && byte != '\\' ? static_cast<char>(byte) : 0) << Text(text);
        if (shown && text) {
            std::u16string wide(4096, u'\0');
            TextToWide(text, wide.data(), wide.data() + wide.size(), 0);
            EXPECT_EQ(std::u16string(EntrDisplayChars(record, *shown), shown->length),
                std::u16string(wide.c_str()))
                << text;
        }
        slot = text;
    };
    const auto part = [&resolve](EntryPart& p) {
        for (const char*& text : p.texts)
            resolve(text);
    };
    for (EntryPart& p : record.parts)
        part(p);
    for (EntryGroup& group : record.groups) {
        if (group.subPart)
            part(*group.subPart);
        for (int b = 0; b < 2; ++b) {
            if (group.senses[b])
                for (const char*& text : group.senses[b]->fields)
                    resolve(text);
            if (group.relations[b])
                for (const char*& text : group.relations[b]->texts)
                    resolve(text);
        }
    }
    for (const char*& text : record.subListStrings)
        resolve(text);
    for (EntryTranslation& t : record.translations) {
        for (const char*& text : t.fields)
            resolve(text);
        for (int i = 0; i < kTranslationMaxPairs; ++i) {
            resolve(t.firstClass[i]);
            resolve(t.secondClass[i]);
        }
    }
}

TEST(EntryRecord, DisplayReadsHoldWhatFullReadsHold)
{
    // A display read keeps fields as their characters and unpacks their engine text when asked:
    // through EntrFieldText it holds what a full read holds, whatever the texts (escapes,
    // embedded codes, kept as their characters, and special signs, which stay engine text), the
    // key strings, a cut or a damaged record, and whatever record was read before it.
    const KeyedContainer keyed(kKeyA, kKeyB);
    const KeyedContainer plain(nullptr, nullptr);
    // A key string longer than the keys prepared for reading blocks at a time.
    std::string longKey;
    while (longKey.size() <= EntryFieldKey::kMaxKey)
        longKey += kKeyA;
    const KeyedContainer longKeyed(longKey.c_str(), kKeyB);
    std::vector<std::pair<std::string, Bytes>> records = {
        {"full", Scrambled(FullEntry(), 32, kKeyA, kKeyB)},
        {"long", Scrambled(LongEntry(), 32, kKeyA, kKeyB)},
        {"three parts", Scrambled(TwoOrThreeParts(3), 32, kKeyA, kKeyB)},
        {"full, long key", Scrambled(FullEntry(), 32, longKey.c_str(), kKeyB)},
    };
    // A text that sets the current class in front of its first character.
    const std::string setsClass = std::string("\\") + TextAccentMark(kAccentFirst + 1)
        + TextLetterChar(kCodeSetClass) + "2 b";
    for (const char* text : {"abcdefg", "Abc", "caf\\'e na\\:ive \\u02C8x\\u0259", "\\@s x",
             "a \x02" "cnote\x05 b", "special \\sa sign", "numbered \\pab", "\\\\ and \\u005C",
             // First characters that read as digits and signs without being those bytes.
             "1 label", "12", "\\u0031 escaped", "\\u0041bc", "\\u0000", "\\'e1", "#1",
             setsClass.c_str()})
        records.push_back({text, Scrambled(EveryFlagEntry(text), 32, kKeyA, kKeyB)});
    const Bytes full = records[0].second;
    for (std::size_t size = 2; size < full.size(); size += 3)
        records.push_back({"cut to " + std::to_string(size),
            Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size))});
    std::uint32_t seed = 7;
    for (int round = 0; round < 600; ++round) {
        Bytes bytes = full;
        for (int i = 0; i < 1 + round % 5; ++i) {
            seed = seed * 1664525u + 1013904223u;
            bytes[(seed >> 8) % bytes.size()] = static_cast<std::uint8_t>(seed >> 24);
        }
        records.push_back({"damaged " + std::to_string(round), bytes});
    }
    std::size_t shownFields = 0;
    for (const auto& [what, bytes] : records) {
        for (const KeyedContainer* container : {&keyed, &plain, &longKeyed}) {
            SCOPED_TRACE(testing::Message() << what << (container == &plain ? ", no keys" : "")
                                            << (container == &longKeyed ? ", long key" : ""));
            Bytes first = bytes;
            Bytes second = bytes;
            RecordPtr eager(EntrDecode(container->container, first, 32, kEntrReadAll));
            RecordPtr shown(EntrDecode(container->container, second, 32, kEntrReadDisplay));
            ASSERT_EQ(shown == nullptr, eager == nullptr);
            if (!shown)
                continue;
            shownFields += shown->displayTexts.size();
            ResolveDisplaySlots(*shown);
            EXPECT_EQ(Describe(shown.get()), Describe(eager.get()));
        }
    }
    EXPECT_GT(shownFields, 1000u);

    // In another encoding mode a display read is a full one.
    TextSetEncodingMode(kEncodingCodePageOrEscape);
    Bytes bytes = full;
    RecordPtr record(EntrDecode(keyed.container, bytes, 32, kEntrReadDisplay));
    TextSetEncodingMode(kEncodingEscapes);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->displayTexts.empty());
}

// A display read from the file reads the stored bytes straight into the record: each entry,
// short or longer than a read buffer, read after any other, holds what a full read holds and is
// remembered as the entry read last; in another encoding mode it is a full read.
TEST(EntryRecord, DisplayReadsFromTheFileHoldWhatFullReadsHold)
{
    testsupport::TempDir dir;
    EntrySource veryLong = SimpleEntry("very long");
    for (int i = 1; i < kHeadFieldCount; ++i)
        veryLong.parts[0].texts[static_cast<std::size_t>(i)] = std::string(120, 'v') + " \'e";
    const std::vector<EntryDictionaryItem> entries = {{"full", FullEntry()},
        {"long", LongEntry()}, {"very long", veryLong}, {"codes", EveryFlagEntry("a " "cb c")},
        {"three", TwoOrThreeParts(3)}};
    LdContainer c;
    ASSERT_TRUE(
        OpenDictionary(dir, "display.ld", SimpleEntry("?title"), entries, DictionaryOptions(), c));
    for (const std::uint32_t n : {1u, 2u, 3u, 4u, 5u, 3u, 1u}) {
        SCOPED_TRACE(testing::Message() << "entry " << n);
        RecordPtr eager(EntrRead(c, n, kEntrReadAll));
        ASSERT_NE(eager, nullptr);
        c.lastEntryRead = 0;
        RecordPtr shown(EntrRead(c, n, kEntrReadDisplay));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(c.lastEntryRead, n);
        EXPECT_FALSE(shown->displayTexts.empty());
        ResolveDisplaySlots(*shown);
        EXPECT_EQ(Describe(shown.get()), Describe(eager.get()));
    }
    EXPECT_EQ(EntrRead(c, 6, kEntrReadDisplay), nullptr) << "past the last entry";

    TextSetEncodingMode(kEncodingCodePageOrEscape);
    RecordPtr full(EntrRead(c, 3, kEntrReadDisplay));
    RecordPtr eager(EntrRead(c, 3, kEntrReadAll));
    TextSetEncodingMode(kEncodingEscapes);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->displayTexts.empty());
    EXPECT_EQ(Describe(full.get()), Describe(eager.get()));
}

TEST(EntryRecord, DamagedRecordsNeverReadPastTheirBytes)
{
    const KeyedContainer keyed(kKeyA, kKeyB);
    const Bytes good = Scrambled(FullEntry(), 32, kKeyA, kKeyB);
    ASSERT_FALSE(good.empty());

    const struct {
        const char* what;
        Bytes bytes;
        int groups; // -1: the record is empty
    } cases[] = {
        {"no head word", {0x01}, -1},
        {"4,095 groups, none stored", {0xFF, 0x0F, 0x00}, 0},
        {"extra byte missing", {0x00, 0x40}, 0},
        {"sub-list of 255 fields, two present", {0x01, 0x00, 0x00, 0x10, 0x04, 0xFF, 0x04, 0x00},
            1},
        {"id list without its last id", {0x00, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x80, 0x02}, 0},
        {"field running to the end", {0x00, 0x00, 0x01, 0x01, 0xFF, 0xFF}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int mode = 0; mode <= 5; ++mode) {
            Bytes bytes = c.bytes;
            RecordPtr record(EntrDecode(keyed.container, bytes, 0, mode));
            if (c.groups < 0) {
                EXPECT_EQ(record, nullptr);
                continue;
            }
            ASSERT_NE(record, nullptr);
            if (mode == 0) {
                EXPECT_EQ(record->groupCount, c.groups);
            }
        }
    }

    for (std::size_t size = 0; size < good.size(); ++size) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        RecordPtr record(EntrDecode(keyed.container, cut, 32, kEntrReadAll));
        EXPECT_EQ(record == nullptr, size < 2) << "cut to " << size;
    }

    std::mt19937 random(2026);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        bytes.resize(bytes.size() - random() % 8);
        RecordPtr record(EntrDecode(keyed.container, bytes, 32, static_cast<int>(round % 6)));
        if (record) {
            EXPECT_LE(record->groupCount, kEntryGroupCountMask);
        }
    }
}

} // namespace
