// An "LD" container from untrusted bytes: open with each set of flags the program uses, exact
// and nearest lookups, every item read raw, as an entry record (each read mode) and as a
// relation node.
#include "engine/dict/DictionarySet.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "engine/files/RelationNode.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint32_t kMaxItemsRead = 64;
constexpr const char* kKeys[] = {"a", "abc", "Abc", "house", "Haus", "\\'ecole", "zzzz", ""};

void Exercise(LdContainer& c, bool entries)
{
    std::uint32_t items[kLdMaxItemsFound];
    for (const char* key : kKeys) {
        int plain = 0;
        LdFindEntry(key, c, 0, items, &plain);
        std::uint32_t nearest = 0;
        LdFindNearest(key, c, nearest);
    }
    const std::uint32_t count = std::min(LdItemCount(c), kMaxItemsRead);
    std::uint8_t buffer[512];
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint8_t kind = 0;
        std::size_t length = 0;
        LdReadEntry(n, c, &kind, buffer, &length);
        if (!entries)
            continue;
        for (int mode : {kEntrReadAll, kEntrReadHeadword, kEntrReadHeading, kEntrReadFirstPart,
                 kEntrReadAllMarked})
            EntrFreeRecord(EntrRead(c, n, mode));
        if (const EntryRecordPtr shown {EntrRead(c, n, kEntrReadDisplay)}) {
            // Fields kept as characters have their engine text unpacked when asked for.
            for (const EntryPart& part : shown->parts)
                for (const char* text : part.texts)
                    EntrFieldText(*shown, text);
        }
        char headword[256];
        EntrHeadword(c, n, headword, sizeof headword, kEntrReadHeadword);
        RelFreeNode(RelReadNode(c, n));
        delete RelReadWordItem(c, n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path
        = fuzzsupport::WriteScratch("xx-yy-fuzz.lld", fuzzsupport::SealedCopy({data, size}));
    for (std::uint32_t flags : {kDictDataOpenFlags, kDictFullTextOpenFlags,
             kDictDataOpenFlags | kLdOpenCellsInMemory | kLdOpenSmallPages, 0u}) {
        LdContainer c;
        if (LdOpen(c, path.c_str(), flags) == 0)
            Exercise(c, flags == kDictDataOpenFlags);
    }
    LdContainer header;
    LdOpenHeaderOnly(header, path.c_str());
    return 0;
}
