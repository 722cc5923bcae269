#include "engine/files/EntryRecord.h"

#include "engine/files/DataFileFormat.h"
#include "engine/files/LdContainer.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "platform/fs/FileApi.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

namespace {

constexpr std::size_t kLocalBufferSize = 256;
constexpr std::size_t kReadAheadUnit = 512;
constexpr std::size_t kStringsPerByte = 4;
constexpr std::size_t kStringsPerByteMode4 = 7;
constexpr std::size_t kStringsPerByteMode5 = 9;
// Special signs that a headword shows without: 1, 2 and 8-11.
constexpr std::uint8_t kHeadwordSuppressed[] = {1, 2, 8, 9, 10, 11, 0};

// An empty key string scrambles nothing: it is taken as absent.
const char* UsableKey(const char* key)
{
    return key && key[0] != 0 ? key : nullptr;
}

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// 0x80 in each byte of `x` that is zero, 0 in every other byte.
std::uint64_t ZeroBytes(std::uint64_t x)
{
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Six bytes as the low bytes of a word, the first lowest.
std::uint64_t LoadWord(const std::uint8_t* p)
{
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, EntryFieldKey::kWord);
    } else {
        for (std::size_t i = 0; i < EntryFieldKey::kWord; ++i)
            word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    }
    return word;
}

// The low `count` bytes of `word` to `p`, the lowest first.
void StoreWord(std::uint8_t* p, std::uint64_t word, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (count == EntryFieldKey::kWord)
            std::memcpy(p, &word, EntryFieldKey::kWord);
        else
            std::memcpy(p, &word, kFieldEndGroup);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            p[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// The permutations of the field flags on each byte of a word.
template <bool Permute1, bool Permute2>
std::uint64_t PermuteWord(std::uint64_t w)
{
    if constexpr (Permute1) {
        const std::uint64_t left = (w << 2) & 0xFCFCFCFCFCFCFCFCull;
        const std::uint64_t right = (w >> 2) & 0x3F3F3F3F3F3F3F3Full;
        w = left ^ ((right ^ left) & 0x3333333333333333ull);
    }
    if constexpr (Permute2) {
        w = (w & 0x2222222222222222ull) | ((w & 0x0D0D0D0D0D0D0D0Dull) << 4)
            | ((w >> 4) & 0x0D0D0D0D0D0D0D0Dull);
    }
    return w;
}

// Sixteen bytes at once, for four groups at a time; the same as eight 16-bit lanes and as two
// words.
using ByteBlock = std::uint8_t __attribute__((vector_size(16)));
using HalfBlock = std::uint16_t __attribute__((vector_size(16)));
using WordBlock = std::uint64_t __attribute__((vector_size(16)));

template <bool Permute1, bool Permute2>
ByteBlock PermuteBlock(ByteBlock b)
{
    if constexpr (Permute1) {
        const ByteBlock left = b << 2;
        b = left ^ (((b >> 2) ^ left) & 0x33);
    }
    if constexpr (Permute2) {
        // The nibbles are swapped a 16-bit lane at a time (there is no byte shift): the bits
        // that cross into the next byte are masked off, or were cleared before.
        const auto up = reinterpret_cast<ByteBlock>(reinterpret_cast<HalfBlock>(b & 0x0D) << 4);
        const auto down = reinterpret_cast<ByteBlock>(reinterpret_cast<HalfBlock>(b) >> 4);
        b = (b & 0x22) | up | (down & 0x0D);
    }
    return b;
}

// Five groups of a field at a time (fifteen bytes, sixteen read) while sixteen bytes are left.
// Returns how many bytes were taken; sets `ended` when the field ended among them (at a zero
// byte, or behind a group whose last code is the end code), nothing behind its end written.
template <bool Permute1, bool Permute2>
[[gnu::always_inline]] inline std::size_t UnscrambleBlocks(std::uint8_t* bytes, std::size_t count, const EntryFieldKey& run,
    std::size_t& keyAt, bool& ended)
{
    constexpr std::size_t kTaken = 5 * kFieldEndGroup;
    // The last byte of each of the five groups.
    constexpr ByteBlock kGroupEnds
        = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0};
    constexpr ByteBlock kKeep = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    constexpr ByteBlock kLanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::size_t keyLength = run.length;
    std::size_t i = 0;
    for (; i + EntryFieldKey::kBlock <= count; i += kTaken) {
        ByteBlock stored;
        std::memcpy(&stored, bytes + i, sizeof stored);
        ByteBlock key;
        std::memcpy(&key, run.bytes + keyAt, sizeof key);
        ByteBlock x = PermuteBlock<Permute1, Permute2>(stored) ^ key;
        // A byte equal to its key byte stays as it is (it would become zero).
        x |= key & reinterpret_cast<ByteBlock>(x == 0);
        // The field stops in front of a zero byte and behind an end group, in front of any of
        // the sixteen bytes (a zero in the last one ends it behind the fifteen taken). A group's
        // last byte is never byte 7, so an end moved one byte on stays in its word.
        const auto zeros = reinterpret_cast<WordBlock>(stored == 0);
        const auto ends = reinterpret_cast<WordBlock>(((x & kFieldEndCodeMask) == 0) & kGroupEnds);
        const WordBlock stops = zeros | ends << 8;
        const std::uint64_t stopsLow = stops[0];
        const std::uint64_t stopsHigh = stops[1];
        if ((stopsLow | stopsHigh) != 0) {
            const std::size_t stop = stopsLow != 0
                ? static_cast<std::size_t>(std::countr_zero(stopsLow)) / 8
                : 8 + static_cast<std::size_t>(std::countr_zero(stopsHigh)) / 8;
            // The bytes from the stop on are written back as they were.
            const ByteBlock taken
                = reinterpret_cast<ByteBlock>(kLanes < static_cast<std::uint8_t>(stop));
            x = (x & taken) | (stored & ~taken);
            std::memcpy(bytes + i, &x, sizeof x);
            ended = true;
            return i + stop;
        }
        // The four bytes behind the twelve are written back as they were.
        x = (x & ~kKeep) | (stored & kKeep);
        std::memcpy(bytes + i, &x, sizeof x);
        keyAt += kTaken;
        while (keyAt >= keyLength)
            keyAt -= keyLength;
    }
    return i;
}

// Byte i is unscrambled with key[(key start + i) % key length] (`keyAt` runs with it); the
// field ends at a zero byte or behind a group of three bytes whose last code is the end code.
// Four groups at a time, then two, while they hold no zero byte; then byte by byte.
template <bool Permute1, bool Permute2>
void UnscrambleBytes(
    std::uint8_t* bytes, std::size_t count, const EntryFieldKey& run, std::size_t keyAt)
{
    static_assert(kFieldEndGroup == 3 && EntryFieldKey::kWord == 2 * kFieldEndGroup);
    const std::size_t keyLength = run.length;
    std::size_t i = 0;
    if (run.repeated) {
        if constexpr (std::endian::native == std::endian::little) {
            bool ended = false;
            i = UnscrambleBlocks<Permute1, Permute2>(bytes, count, run, keyAt, ended);
            if (ended)
                return;
        }
        constexpr std::uint64_t kStoredZero = 0x0000808080808080ull;
        for (; i + EntryFieldKey::kWord <= count; i += EntryFieldKey::kWord) {
            const std::uint64_t stored = LoadWord(bytes + i);
            if (ZeroBytes(stored) & kStoredZero)
                break; // the field ends inside: byte by byte below
            const std::uint64_t k = LoadWord(run.bytes + keyAt);
            std::uint64_t x = PermuteWord<Permute1, Permute2>(stored) ^ k;
            // A byte equal to its key byte stays as it is (it would become zero).
            x |= k & ((ZeroBytes(x) >> 7) * 0xFF);
            const bool endsFirst = ((x >> 16) & kFieldEndCodeMask) == 0;
            const std::size_t taken = endsFirst ? kFieldEndGroup : EntryFieldKey::kWord;
            StoreWord(bytes + i, x, taken);
            if (endsFirst || ((x >> 40) & kFieldEndCodeMask) == 0)
                return;
            keyAt += EntryFieldKey::kWord;
            while (keyAt >= keyLength)
                keyAt -= keyLength;
        }
    }
    const auto one = [&](std::size_t at) {
        std::uint8_t b = bytes[at];
        if (b == 0)
            return false;
        const auto k = static_cast<std::uint8_t>(run.key[keyAt]);
        if (++keyAt == keyLength)
            keyAt = 0;
        if constexpr (Permute1)
            b = EntryPermute1(b);
        if constexpr (Permute2)
            b = EntryPermute2(b);
        if (b != k)
            b ^= k;
        bytes[at] = b;
        return true;
    };
    for (; i + kFieldEndGroup <= count; i += kFieldEndGroup) {
        if (!one(i) || !one(i + 1) || !one(i + 2))
            return;
        if ((bytes[i + 2] & kFieldEndCodeMask) == 0)
            return;
    }
    for (; i < count; ++i) {
        if (!one(i))
            return;
    }
}

// EntryUnscrambleField for a prepared key and a start inside it.
void UnscrambleField(std::uint8_t* bytes, std::size_t count, const EntryFieldKey& key,
    std::size_t keyAt, unsigned flags)
{
    const bool permute1 = (flags & kFieldFlagPermute1) != 0;
    const bool permute2 = (flags & kFieldFlagPermute2) != 0;
    if (permute1)
        permute2 ? UnscrambleBytes<true, true>(bytes, count, key, keyAt)
                 : UnscrambleBytes<true, false>(bytes, count, key, keyAt);
    else
        permute2 ? UnscrambleBytes<false, true>(bytes, count, key, keyAt)
                 : UnscrambleBytes<false, false>(bytes, count, key, keyAt);
}

// UnscrambleField for a field of a display read's copy of the stored bytes (`count` takes in the
// zero bytes behind it), with a key prepared for blocks: the field ends inside the blocks, at
// those zero bytes at the latest, since a block starts at each fifteenth byte and reads sixteen.
void UnscrambleDisplayField(std::uint8_t* bytes, std::size_t count, const EntryFieldKey& key,
    std::size_t keyAt, unsigned flags)
{
    static_assert(kPackSlackBytes >= EntryFieldKey::kBlock);
    bool ended = false;
    const bool permute1 = (flags & kFieldFlagPermute1) != 0;
    const bool permute2 = (flags & kFieldFlagPermute2) != 0;
    if (permute1)
        permute2 ? UnscrambleBlocks<true, true>(bytes, count, key, keyAt, ended)
                 : UnscrambleBlocks<true, false>(bytes, count, key, keyAt, ended);
    else
        permute2 ? UnscrambleBlocks<false, true>(bytes, count, key, keyAt, ended)
                 : UnscrambleBlocks<false, false>(bytes, count, key, keyAt, ended);
}

// What the records freed on this thread leave for the next ones: one record with its tables
// and buffers, and the blocks of its groups. Decoding an entry then allocates nothing once a few
// entries were read. Bounded: a record whose tables grew past the limits below is freed whole,
// and at most kSpareBlocks blocks of each kind are kept.
constexpr std::size_t kSpareBlocks = 64;
constexpr std::size_t kSpareStringBytes = 16384;
constexpr std::size_t kSpareTableEntries = 256;

struct RecordSpares {
    RecordSpares() = default;
    RecordSpares(const RecordSpares&) = delete;
    RecordSpares& operator=(const RecordSpares&) = delete;
    ~RecordSpares();

    std::unique_ptr<EntryRecord> record;
    // The key strings last prepared (a container's records all use the same two; a set reads
    // the records of several containers in turn).
    static constexpr std::size_t kKeptKeys = 8;
    EntryFieldKey keys[kKeptKeys];
    std::size_t nextKey = 0;
    // The keys last found for the first and the second key string: a container's records all
    // ask for the same two.
    const EntryFieldKey* lastFound[2] = {};

    // The key string at `text` prepared: a kept one prepared from it, else one prepared now in
    // the place of the oldest, never in the place of `inUse`.
    const EntryFieldKey& Key(const char* text, const EntryFieldKey* inUse, bool second);
    std::vector<std::unique_ptr<EntryPart>> parts;
    std::vector<std::unique_ptr<EntrySenseBlock>> senses;
    std::vector<std::unique_ptr<EntryRelationBlock>> relations;
};

// Whether `prepared` was prepared from the key string at `text` as it reads now.
bool PreparedFrom(const EntryFieldKey& prepared, const char* text)
{
    return prepared.key == text && prepared.repeated
        && std::strncmp(text, reinterpret_cast<const char*>(prepared.bytes), prepared.length) == 0
        && text[prepared.length] == 0;
}

const EntryFieldKey& RecordSpares::Key(const char* text, const EntryFieldKey* inUse, bool second)
{
    const EntryFieldKey*& last = lastFound[second ? 1 : 0];
    if (last && PreparedFrom(*last, text))
        return *last;
    for (const EntryFieldKey& kept : keys) {
        if (PreparedFrom(kept, text)) {
            last = &kept;
            return kept;
        }
    }
    if (&keys[nextKey] == inUse)
        nextKey = (nextKey + 1) % kKeptKeys;
    EntryFieldKey& fresh = keys[nextKey];
    nextKey = (nextKey + 1) % kKeptKeys;
    fresh.Prepare(text);
    last = &fresh;
    return fresh;
}

// Set when this thread's spares are gone (the thread is ending): records are then freed whole.
thread_local bool t_sparesGone = false;

RecordSpares::~RecordSpares()
{
    t_sparesGone = true;
}

RecordSpares* Spares()
{
    if (t_sparesGone)
        return nullptr;
    thread_local RecordSpares spares;
    return &spares;
}

// A block in its initial state: a kept one when there is one.
template <typename T>
std::unique_ptr<T> TakeBlock(std::vector<std::unique_ptr<T>>* pool)
{
    if (!pool || pool->empty())
        return std::make_unique<T>();
    std::unique_ptr<T> block = std::move(pool->back());
    pool->pop_back();
    *block = T {};
    return block;
}

template <typename T>
void KeepBlock(std::vector<std::unique_ptr<T>>& pool, std::unique_ptr<T>& block)
{
    if (block && pool.size() < kSpareBlocks)
        pool.push_back(std::move(block));
    block.reset();
}

class EntryDecoder {
public:
    std::size_t StringsUsed() const { return m_stringsUsed; }

    EntryDecoder(const LdContainer& container, std::span<std::uint8_t> bytes,
        std::uint32_t offsetFromDataBase, int mode, EntryRecord& record)
        : m_bytes(bytes)
        , m_mode(mode)
        , m_record(record)
        , m_keyA(UsableKey(container.keyStringA))
        , m_keyB(UsableKey(container.keyStringB))
        , m_keyStart(EntryKeyStart(offsetFromDataBase))
        , m_fixedListLength(container.fixedListLength)
        , m_display(mode == kEntrReadDisplay && record.displayTags)
        , m_fieldsKept(mode == kEntrReadHeadword ? kEntrHeadwordFields
                  : mode == kEntrReadHeading     ? kEntrHeadingFields
                                                 : kHeadFieldCount)
    {
        m_keyClass = container.initialKeyClass;
        m_secondClass = container.secondClass;
        m_thirdClass = (container.classFlags & 1) ? m_secondClass : m_keyClass;
        m_fourthClass = (container.classFlags & 2) ? m_secondClass : m_keyClass;
    }

    // False when the record has not even its head word.
    bool Decode()
    {
        std::uint16_t head = 0;
        if (!ReadU16(head))
            return false;
        const int partCount = ((head >> kEntryPartCountShift) & kEntryPartCountMask) + 1;
        const int groupCount = head & kEntryGroupCountMask;
        if (head & kEntryHasExtra) {
            std::uint8_t extra = 0;
            if (!ReadU8(extra))
                return true;
            m_record.extra = extra & kEntryExtraMask;
        }
        const bool onlyFirstPart = m_mode == kEntrReadHeadword || m_mode == kEntrReadHeading
            || m_mode == kEntrReadFirstPart;
        const int partsWanted = onlyFirstPart ? 1 : partCount;
        m_record.parts.reserve(partsWanted);
        for (int p = 0; p < partsWanted; ++p) {
            std::uint8_t flags = 0;
            if (!ReadU8(flags))
                return true;
            m_record.parts.emplace_back();
            m_record.partCount = static_cast<std::uint8_t>(m_record.parts.size());
            if (!Part(m_record.parts.back(), flags))
                return true;
        }
        if (onlyFirstPart)
            return true;
        // Each group takes at least its flags byte: a damaged count reserves no more than the bytes.
        m_record.groups.reserve(std::min(static_cast<std::size_t>(groupCount), Remaining()));
        for (int g = 0; g < groupCount; ++g) {
            std::uint8_t flags = 0;
            if (!ReadU8(flags))
                return true;
            m_fieldFlags = static_cast<unsigned>(g) & kFieldGroupFlagMask;
            m_record.groups.emplace_back();
            m_record.groupCount = static_cast<std::uint16_t>(m_record.groups.size());
            if (!Group(m_record.groups.back(), flags))
                return true;
        }
        return true;
    }

private:
    std::size_t Remaining() const { return m_bytes.size() - m_at; }

    // Display reads: the field at `in` as its display characters, when it has that form and the
    // record's tables have room; false to read it as engine text.
    bool DisplayField(const char*& slot, const std::uint8_t*& in, const std::uint8_t* inEnd,
        int initialClass)
    {
        EntryRecord& record = m_record;
        if (m_displayCount >= record.displayTagCapacity)
            return false;
        char16_t* chars = record.displayChars.get() + m_displayUsed;
        const std::uint8_t* cursor = in;
        bool codes = false;
        const char16_t* behind = TextUnpackWideField(chars,
            record.displayChars.get() + record.displayCapacity, cursor, inEnd, initialClass, codes);
        if (!behind)
            return false;
        EntryDisplayText text;
        text.codes = codes;
        text.charsAt = static_cast<std::uint32_t>(m_displayUsed);
        text.length = static_cast<std::uint32_t>(behind - chars);
        text.packedAt = static_cast<std::uint32_t>(in - m_bytes.data());
        text.initialClass = static_cast<std::uint8_t>(initialClass);
        slot = record.displayTags.get() + m_displayCount;
        record.displayTexts.push_back(text);
        ++m_displayCount;
        m_displayUsed += text.length;
        in = cursor;
        return true;
    }

    bool ReadU8(std::uint8_t& value)
    {
        if (Remaining() < 1)
            return false;
        value = m_bytes[m_at++];
        return true;
    }

    bool ReadU16(std::uint16_t& value)
    {
        if (Remaining() < 2)
            return false;
        value = LoadLe16(m_bytes.data() + m_at);
        m_at += 2;
        return true;
    }

    bool ReadU32(std::uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = LoadLe32(m_bytes.data() + m_at);
        m_at += 4;
        return true;
    }

    // Unscrambles the field at the cursor in place, never past the record's end: a field cut by a
    // read cap or by damage ends where the bytes end. A display read's copy of the bytes has zero
    // bytes behind it, which end every field there too: the field is read with them, so that
    // its last bytes are taken as many at a time as the others.
    void Unscramble(unsigned flags)
    {
        const bool second = (flags & kFieldFlagKeyB) != 0;
        const EntryFieldKey*& prepared = second ? m_preparedB : m_preparedA;
        std::size_t& keyAt = second ? m_keyAtB : m_keyAtA;
        if (!prepared) {
            const char* key = second ? m_keyB : m_keyA;
            if (!key)
                return;
            if (m_spares) {
                prepared = &m_spares->Key(key, second ? m_preparedA : m_preparedB, second);
            } else {
                EntryFieldKey& own = second ? m_keyRunB : m_keyRunA;
                own.Prepare(key);
                prepared = &own;
            }
            keyAt = m_keyStart % prepared->length;
        }
        if (m_display && prepared->repeated && std::endian::native == std::endian::little)
            UnscrambleDisplayField(
                m_bytes.data() + m_at, Remaining() + kPackSlackBytes, *prepared, keyAt, flags);
        else
            UnscrambleField(m_bytes.data() + m_at, Remaining() + (m_display ? kPackSlackBytes : 0),
                *prepared, keyAt, flags);
    }

    // Decodes one stored field into the string buffer. False when no field is left in the record;
    // `slot` stays null when the string buffer is full.
    bool Field(const char*& slot, int initialClass, unsigned extraFlags = 0)
    {
        if (Remaining() == 0)
            return false;
        Unscramble(m_fieldFlags | extraFlags);
        const std::uint8_t* in = m_bytes.data() + m_at;
        const std::uint8_t* inEnd = m_bytes.data() + m_bytes.size();
        const bool hasRoom = m_stringsUsed < m_record.stringCapacity;
        if (m_display && hasRoom && DisplayField(slot, in, inEnd, initialClass)) {
            m_at = static_cast<std::size_t>(in - m_bytes.data());
            return true;
        }
        char* out = m_record.strings.get() + m_stringsUsed;
        const char* end = m_record.strings.get() + m_record.stringCapacity;
        TextUnpack(hasRoom ? out : nullptr, hasRoom ? end : nullptr, in, inEnd,
            static_cast<unsigned>(initialClass));
        m_at = static_cast<std::size_t>(in - m_bytes.data());
        if (hasRoom) {
            slot = out;
            m_stringsUsed += std::strlen(out) + 1;
        }
        return true;
    }

    // The fields of a mask byte, in order; a headword or heading read stops in front of the
    // first field it does not keep.
    bool FieldGroup(const char** slots, int count, int initialClass)
    {
        std::uint8_t mask = 0;
        if (!ReadU8(mask))
            return false;
        const int kept = std::min(count, m_fieldsKept);
        for (unsigned present = mask & ((1u << kept) - 1); present != 0; present &= present - 1) {
            if (!Field(slots[std::countr_zero(present)], initialClass))
                return false;
        }
        return true;
    }

    // Copies an id list into the id store (bit 31 cleared, ended by a 0 word); ids that do not
    // fit are read and dropped.
    bool IdList(const std::uint32_t*& slot)
    {
        if (!m_record.idWords)
            m_record.idWords.reset(new std::uint32_t[kEntryIdWords]);
        std::uint32_t* store = m_record.idWords.get();
        const std::size_t first = m_record.idWordsUsed;
        std::size_t used = first;
        for (;;) {
            std::uint32_t id = 0;
            if (!ReadU32(id))
                return false;
            if (used + 1 < kEntryIdWords)
                store[used++] = id & ~kIdListMore;
            if ((id & kIdListMore) == 0)
                break;
        }
        if (used < kEntryIdWords) {
            store[used++] = 0;
            slot = store + first;
            m_record.idWordsUsed = used;
        }
        return true;
    }

    bool Part(EntryPart& part, std::uint8_t flags)
    {
        if ((flags & kPartHeadFields) && !FieldGroup(part.texts, kHeadFieldCount, m_keyClass))
            return false;
        if (m_mode == kEntrReadHeadword || m_mode == kEntrReadHeading)
            return true;
        if ((flags & kPartSecondFields)
            && !FieldGroup(part.texts + kSecondFieldFirst, kSecondFieldCount, m_thirdClass))
            return false;
        if ((flags & kPartThirdFields)
            && !FieldGroup(part.texts + kThirdFieldFirst, kThirdFieldCount, m_fourthClass))
            return false;
        if (m_mode == kEntrReadFirstPart || (flags & kPartLists) == 0)
            return true;
        std::uint8_t lists = 0;
        if (!ReadU8(lists))
            return false;
        if ((lists & kPartListFirstIds) && !IdList(part.ids[0]))
            return false;
        if ((lists & kPartListSecondIds) && !IdList(part.ids[1]))
            return false;
        return (lists & kPartListValue) == 0 || ReadU32(part.value);
    }

    // `count` fields into the string table; those past its capacity are read and dropped.
    bool StringList(EntrySubList& list, int kind, int count, int initialClass, unsigned flags)
    {
        list.kind = static_cast<std::uint8_t>(kind);
        list.start = static_cast<std::uint16_t>(m_record.subListStrings.size());
        for (int i = 0; i < count; ++i) {
            const char* text = nullptr;
            if (!Field(text, initialClass, flags))
                return false;
            if (m_record.subListStrings.size() < kEntrySubListStrings) {
                m_record.subListStrings.push_back(text);
                ++list.count;
            }
        }
        return true;
    }

    bool Translation(EntryTranslation& record, int blockClass)
    {
        std::uint8_t flags = 0;
        if (!ReadU8(flags))
            return false;
        std::uint8_t count = 1;
        if ((flags & kTranslationHasCount) && !ReadU8(count))
            return false;
        if ((flags & kTranslationFirstField) && !Field(record.fields[0], blockClass))
            return false;
        if ((flags & kTranslationSecondField) && !Field(record.fields[1], blockClass))
            return false;
        for (int i = 0; i < count; ++i) {
            const char* first = nullptr;
            const char* second = nullptr;
            if (!Field(first, m_keyClass) || !Field(second, m_secondClass))
                return false;
            if (i < kTranslationMaxPairs) {
                record.firstClass[i] = first;
                record.secondClass[i] = second;
                record.count = static_cast<std::uint8_t>(i + 1);
            }
        }
        return true;
    }

    bool SenseBlock(EntrySenseBlock& block, bool second)
    {
        const int blockClass = second ? m_secondClass : m_keyClass;
        std::uint8_t flags = 0;
        if (!ReadU8(flags))
            return false;
        if (flags & kSenseFirstField) {
            if (m_fixedListLength != 0) {
                if (!StringList(block.firstFieldList, kSubListFixed, m_fixedListLength, blockClass,
                        kFieldFlagKeyB))
                    return false;
                if (block.firstFieldList.count > 0)
                    block.fields[0] = m_record.subListStrings[block.firstFieldList.start];
            } else if (!Field(block.fields[0], blockClass, kFieldFlagKeyB)) {
                return false;
            }
        }
        if ((flags & kSenseSecondField) && !Field(block.fields[1], blockClass))
            return false;
        const unsigned lists = (flags >> kSenseSubListShift) & ((1u << kSubListCount) - 1);
        for (unsigned present = lists; present != 0; present &= present - 1) {
            const int k = std::countr_zero(present);
            EntrySubList& list = block.subLists[k];
            const int kind = EntrySubListKind(second, k, m_fixedListLength);
            if (kind == kSubListFixed) {
                if (!StringList(list, kind, m_fixedListLength, blockClass, 0))
                    return false;
                continue;
            }
            std::uint8_t count = 0;
            if (!ReadU8(count))
                return false;
            if (kind == kSubListCounted) {
                if (!StringList(list, kind, count, blockClass, 0))
                    return false;
                continue;
            }
            list.kind = static_cast<std::uint8_t>(kind);
            list.start = static_cast<std::uint16_t>(m_record.translations.size());
            for (int i = 0; i < count; ++i) {
                EntryTranslation record;
                if (!Translation(record, blockClass))
                    return false;
                if (m_record.translations.size() < kEntryTranslations) {
                    m_record.translations.push_back(record);
                    ++list.count;
                }
            }
        }
        return true;
    }

    bool RelationBlock(EntryRelationBlock& block, bool second)
    {
        return FieldGroup(block.texts, kRelationTextCount, second ? m_secondClass : m_keyClass);
    }

    bool Group(EntryGroup& group, std::uint8_t flags)
    {
        if (flags & kGroupSubPartMask) {
            group.subPart = TakeBlock(m_spares ? &m_spares->parts : nullptr);
            if (!Part(*group.subPart, flags & kGroupSubPartMask))
                return false;
        }
        for (int b = 0; b < 2; ++b) {
            if ((flags & (b == 0 ? kGroupSenseFirst : kGroupSenseSecond)) == 0)
                continue;
            group.senses[b] = TakeBlock(m_spares ? &m_spares->senses : nullptr);
            if (!SenseBlock(*group.senses[b], b == 1))
                return false;
        }
        for (int b = 0; b < 2; ++b) {
            if ((flags & (b == 0 ? kGroupRelationFirst : kGroupRelationSecond)) == 0)
                continue;
            group.relations[b] = TakeBlock(m_spares ? &m_spares->relations : nullptr);
            if (!RelationBlock(*group.relations[b], b == 1))
                return false;
        }
        return true;
    }

    std::span<std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    int m_mode;
    EntryRecord& m_record;
    RecordSpares* m_spares = Spares();
    const char* m_keyA;
    const char* m_keyB;
    const EntryFieldKey* m_preparedA = nullptr; // prepared when first used: kept with the spares,
    const EntryFieldKey* m_preparedB = nullptr; // or (on a thread that is ending) in these two
    EntryFieldKey m_keyRunA;
    EntryFieldKey m_keyRunB;
    unsigned m_keyStart;
    std::size_t m_keyAtA = 0; // where every field's key starts in the prepared keys
    std::size_t m_keyAtB = 0;
    std::uint8_t m_fixedListLength;
    int m_keyClass = 0;
    int m_secondClass = 0;
    int m_thirdClass = 0;
    int m_fourthClass = 0;
    unsigned m_fieldFlags = 0;
    std::size_t m_stringsUsed = 0;
    bool m_display;
    int m_fieldsKept; // of a field group, from the first
    std::size_t m_displayUsed = 0; // display characters
    std::size_t m_displayCount = 0; // fields kept in display form (the record's displayTexts)
};

const EntrySenseBlock* SenseOf(const EntryRecord* record, int g, bool second)
{
    if (!record || g < 0 || static_cast<std::size_t>(g) >= record->groups.size())
        return nullptr;
    return record->groups[static_cast<std::size_t>(g)].senses[second ? 1 : 0].get();
}

// A buffer of at least `size` elements, grown (and its capacity noted) when it is smaller; the
// new one is cleared when `clear` is set.
template <typename T>
void Reserve(std::unique_ptr<T[]>& buffer, std::size_t& capacity, std::size_t size, bool clear)
{
    if (capacity >= size && buffer)
        return;
    buffer.reset();
    capacity = 0;
    buffer.reset(clear ? new T[size]() : new T[size]);
    capacity = size;
}

// Prepares a display read of `size` stored bytes: the record's place for a copy of them (decoded
// there, so that fields kept in display form can be unpacked later) with kPackSlackBytes zero
// bytes behind it, and its display tables, sized for the most fields and characters the bytes
// can hold (a field takes a byte at least, a character a code at least) and the places that
// TextUnpackWide writes ahead with that slack. Returns the place for the bytes.
std::span<std::uint8_t> ReserveForDisplay(EntryRecord& record, std::size_t size)
{
    Reserve(record.packed, record.packedCapacity, size + kPackSlackBytes, false);
    std::memset(record.packed.get() + size, 0, kPackSlackBytes);
    record.packedSize = size;
    Reserve(record.displayChars, record.displayCapacity, size * 4 / 3 + 4 + 2 * kPackSlackBytes,
        false);
    Reserve(record.displayTags, record.displayTagCapacity, size + 1, true);
    return std::span(record.packed.get(), size);
}

} // namespace

namespace {

char EntrFieldAsciiFallback(const EntryRecord& record, const char* slot)
{
    const char* text = EntrFieldText(record, slot);
    const auto byte = text ? static_cast<unsigned char>(text[0]) : 0u;
    return byte < 0x80 && byte != '\\' ? static_cast<char>(byte) : char {0};
}

} // namespace

const char* EntrFieldText(const EntryRecord& record, const char* slot)
{
    const EntryDisplayText* display = EntrDisplayText(record, slot);
    if (!display)
        return slot;
    EntryDisplayText& field = record.displayTexts[static_cast<std::size_t>(
        reinterpret_cast<std::uintptr_t>(slot)
        - reinterpret_cast<std::uintptr_t>(record.displayTags.get()))];
    if (field.text)
        return field.text;
    char* out = record.strings.get() + record.stringsUsed;
    const char* end = record.strings.get() + record.stringCapacity;
    if (out >= end)
        return nullptr;
    const std::uint8_t* in = record.packed.get() + field.packedAt;
    TextUnpack(out, end, in, record.packed.get() + record.packedSize, field.initialClass);
    field.text = out;
    record.stringsUsed += std::strlen(out) + 1;
    return out;
}

char EntrFieldFirstAscii(const EntryRecord& record, const char* slot)
{
    const auto ascii
        = [](unsigned ch) { return ch < 0x80 && ch != '\\' ? static_cast<char>(ch) : char {0}; };
    const EntryDisplayText* display = EntrDisplayText(record, slot);
    if (!display)
        return slot ? ascii(static_cast<unsigned char>(slot[0])) : char {0};
    // The first codes tell what the engine text starts with: the byte of a plain letter, a
    // separator or a symbol (with its class code, or of the initial class); an escape for an
    // accented letter or a character outside the repertoire; nothing for the end code. A class
    // set in front of the text (it writes nothing) and a letter that stands for no byte are left
    // to the engine text.
    const std::uint8_t* codes = record.packed.get() + display->packedAt;
    const std::size_t available = record.packedSize - display->packedAt;
    const int first = codes[0] >> 2;
    int cls = display->initialClass == 0 ? kClassPlain : display->initialClass;
    int letter = first;
    if (first >= kSeparatorFirst && first <= kSeparatorLast)
        return ascii(static_cast<unsigned char>(kTextSeparators[first - kSeparatorFirst]));
    if (first == kClassNumbered)
        return EntrFieldAsciiFallback(record, slot); // its escape, or nothing when it has none
    if (first >= kAccentFirst && first < kCodeUnicode) {
        if (available < 2)
            return EntrFieldAsciiFallback(record, slot);
        letter = ((codes[0] & 3) << 4) | (codes[1] >> 4);
        if (letter == kCodeSetClass)
            return EntrFieldAsciiFallback(record, slot);
        cls = first;
    } else if (first == kCodeEnd || first > kSeparatorLast) {
        return 0;
    }
    if (cls != kClassPlain && cls != kClassSymbol)
        return 0;
    const auto byte = static_cast<unsigned char>(
        cls == kClassPlain ? TextLetterChar(letter) : TextSymbolChar(letter));
    return byte != 0 ? ascii(byte) : EntrFieldAsciiFallback(record, slot);
}

void EntryFieldKey::Prepare(const char* text)
{
    key = text;
    length = text ? std::strlen(text) : 0;
    repeated = length > 0 && length <= kMaxKey;
    if (!repeated)
        return;
    std::memcpy(bytes, text, length);
    if (length >= kBlock) {
        std::memcpy(bytes + length, bytes, kBlock);
        return;
    }
    for (std::size_t i = length; i < length + kBlock; ++i)
        bytes[i] = bytes[i - length];
}

void EntryUnscrambleField(std::uint8_t* bytes, std::size_t count, const EntryFieldKey& key,
    std::size_t keyAt, unsigned flags)
{
    if (!bytes || key.length == 0 || keyAt >= key.length)
        return;
    UnscrambleField(bytes, count, key, keyAt, flags);
}

namespace {

// A record to decode `size` stored bytes into: this thread's spare one when there is one, its
// string buffer large enough for the text they can unpack to. Throws std::bad_alloc.
EntryRecordPtr TakeRecord(std::size_t size)
{
    const int encoding = TextGetEncodingMode();
    const std::size_t perByte = encoding == kEncodingNumericReference ? kStringsPerByteMode4
        : encoding == kEncodingRaw                                    ? kStringsPerByteMode5
                                                                      : kStringsPerByte;
    const std::size_t capacity = size * perByte + 1;
    EntryRecordPtr record;
    if (RecordSpares* spares = Spares(); spares && spares->record)
        record.reset(spares->record.release());
    else
        record.reset(new EntryRecord);
    // Every string is written with its terminator before a field points at it: the buffer
    // needs no clearing.
    if (record->stringBytes < capacity) {
        record->strings.reset();
        record->stringBytes = 0;
        record->strings.reset(new char[capacity]);
        record->stringBytes = capacity;
    }
    record->stringCapacity = capacity;
    return record;
}

EntryRecord* Decode(EntryRecordPtr record, const LdContainer& container,
    std::span<std::uint8_t> bytes, std::uint32_t offsetFromDataBase, int mode)
{
    EntryDecoder decoder(container, bytes, offsetFromDataBase, mode, *record);
    if (!decoder.Decode())
        return nullptr;
    record->stringsUsed = decoder.StringsUsed();
    return record.release();
}

} // namespace

EntryRecord* EntrDecode(const LdContainer& container, std::span<std::uint8_t> bytes,
    std::uint32_t offsetFromDataBase, int mode)
{
    if (bytes.size() < 2)
        return nullptr;
    try {
        EntryRecordPtr record = TakeRecord(bytes.size());
        if (mode == kEntrReadDisplay) {
            if (TextWideUnpackable()) {
                const std::span<std::uint8_t> kept = ReserveForDisplay(*record, bytes.size());
                std::memcpy(kept.data(), bytes.data(), bytes.size());
                bytes = kept;
            } else {
                mode = kEntrReadAllMarked;
            }
        }
        return Decode(std::move(record), container, bytes, offsetFromDataBase, mode);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EntryRecord* EntrRead(LdContainer& container, std::uint32_t n, int mode)
{
    if (n >= container.itemsWithoutKind)
        return nullptr;
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    if (mode == kEntrReadDisplay) {
        // A shown entry is read once, seldom next to the one read before it (a list reads its
        // headwords in the other modes).
        const LdItemPlace place = LdGetScatteredItemPlace(container, n);
        offset = place.offset;
        length = place.length;
    } else {
        offset = LdGetItemOffset(container, n, &length);
    }
    if (offset == 0 || length == 0 || offset < container.dataBase)
        return nullptr;
    if (mode == kEntrReadHeadword)
        length = std::min<std::uint32_t>(length, container.headwordCap);
    else if (mode == kEntrReadHeading)
        length = std::min<std::uint32_t>(length, container.secondCap);
    if (mode == kEntrReadFirstPart || mode == kEntrReadAllMarked || mode == kEntrReadDisplay)
        container.lastEntryRead = n;
    if (mode == kEntrReadDisplay && TextWideUnpackable()) {
        // Read straight from the file into the record's copy of the stored bytes: the read-ahead
        // window, there for the headwords of a list, would only copy an entry shown once.
        if (container.file == INVALID_HANDLE_VALUE || offset > container.fileSize
            || length > container.fileSize - offset || length < 2)
            return nullptr;
        try {
            EntryRecordPtr record = TakeRecord(length);
            const std::span<std::uint8_t> bytes = ReserveForDisplay(*record, length);
            DWORD bytesRead = 0;
            if (!container.reader.ReadAt(offset, bytes.data(), length, &bytesRead)
                || bytesRead != length)
                return nullptr;
            return Decode(std::move(record), container, bytes, offset - container.dataBase, mode);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    if (!EntrReadAhead(container, offset, length))
        return nullptr;
    std::uint8_t local[kLocalBufferSize];
    std::unique_ptr<std::uint8_t[]> allocated;
    std::uint8_t* buffer = local;
    if (length > kLocalBufferSize) {
        allocated.reset(new (std::nothrow) std::uint8_t[length]);
        if (!allocated)
            return nullptr;
        buffer = allocated.get();
    }
    if (!EntrReadBytes(container, buffer, length))
        return nullptr;
    return EntrDecode(container, std::span(buffer, length), offset - container.dataBase, mode);
}

std::size_t EntrHeadword(
    LdContainer& container, std::uint32_t n, char* out, std::size_t size, int mode)
{
    if (!out || size == 0)
        return 0;
    out[0] = 0;
    TextSetSuppressionList(kClassSpecial, kHeadwordSuppressed);
    EntryRecord* record = EntrRead(container, n, mode);
    TextSetSuppressionList(kClassSpecial, nullptr);
    std::size_t length = 0;
    if (record && !record->parts.empty() && record->parts[0].texts[0])
        length = static_cast<std::size_t>(
            TextCopyBounded(out, record->parts[0].texts[0], size - 1, out + size) - out);
    EntrFreeRecord(record);
    return length;
}

void EntrFreeRecord(EntryRecord* record)
{
    RecordSpares* spares = record ? Spares() : nullptr;
    if (!spares || spares->record || record->stringBytes > kSpareStringBytes
        || record->packedCapacity > kSpareStringBytes
        || record->displayTexts.capacity() > kSpareStringBytes
        || record->groups.capacity() > kSpareTableEntries
        || record->subListStrings.capacity() > kSpareTableEntries
        || record->translations.capacity() > kSpareTableEntries) {
        delete record;
        return;
    }
    for (EntryGroup& group : record->groups) {
        KeepBlock(spares->parts, group.subPart);
        for (int b = 0; b < 2; ++b) {
            KeepBlock(spares->senses, group.senses[b]);
            KeepBlock(spares->relations, group.relations[b]);
        }
    }
    record->partCount = 0;
    record->extra = 0;
    record->groupCount = 0;
    record->parts.clear();
    record->groups.clear();
    record->subListStrings.clear();
    record->translations.clear();
    record->idWordsUsed = 0;
    record->stringCapacity = 0;
    record->stringsUsed = 0;
    record->packedSize = 0;
    record->displayTexts.clear();
    spares->record.reset(record);
}

const char* EntrGetPartField(const EntryRecord* record, int g, bool second, int i)
{
    const EntrySenseBlock* block = SenseOf(record, g, second);
    if (!block || i < 0 || i >= kSenseFieldCount)
        return nullptr;
    return block->fields[i];
}

int EntrGetSubList(
    const EntryRecord* record, int g, bool second, int k, const char** out, std::size_t capacity)
{
    const EntrySenseBlock* block = SenseOf(record, g, second);
    if (!block || k < 0 || k >= kSubListCount || !out)
        return 0;
    const EntrySubList& list = block->subLists[k];
    int copied = 0;
    for (std::size_t i = 0; i < list.count && static_cast<std::size_t>(copied) < capacity; ++i) {
        const std::size_t at = list.start + i;
        if (list.kind == kSubListTranslations)
            out[copied++] = at < record->translations.size()
                ? record->translations[at].firstClass[0]
                : nullptr;
        else
            out[copied++]
                = at < record->subListStrings.size() ? record->subListStrings[at] : nullptr;
    }
    return copied;
}

bool EntrReadAhead(LdContainer& container, std::uint64_t offset, std::size_t length)
{
    LdContainer::ReadAheadWindow& window = container.readAhead;
    if (offset >= window.start && offset - window.start <= window.filled
        && length <= window.filled - (offset - window.start)) {
        window.cursor = static_cast<std::size_t>(offset - window.start);
        return true;
    }
    window.filled = 0;
    window.cursor = 0;
    if (container.file == INVALID_HANDLE_VALUE || offset > container.fileSize
        || length > container.fileSize - offset)
        return false;
    try {
        if (length > window.bytes.size())
            window.bytes.resize(length / kReadAheadUnit * kReadAheadUnit + kReadAheadUnit);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto wanted = static_cast<DWORD>(
        std::min<std::uint64_t>(window.bytes.size(), container.fileSize - offset));
    DWORD bytesRead = 0;
    if (!container.reader.ReadAt(offset, window.bytes.data(), wanted, &bytesRead)
        || bytesRead < length)
        return false;
    window.start = offset;
    window.filled = bytesRead;
    return true;
}

bool EntrReadBytes(LdContainer& container, std::uint8_t* out, std::size_t length)
{
    LdContainer::ReadAheadWindow& window = container.readAhead;
    if (length > window.filled - window.cursor)
        return false;
    if (length > 0)
        std::memcpy(out, window.bytes.data() + window.cursor, length);
    window.cursor += length;
    return true;
}
