// A user dictionary or user relation file from untrusted bytes: open, read every item's
// headword, data and texts, change one item and save to the scratch folder, then open the saved
// file again.
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMaxItemsRead = 64;

void ReadItems(UserDictionary& dictionary)
{
    const std::uint32_t count = std::min(dictionary.ItemCount(), kMaxItemsRead);
    for (std::uint32_t n = 1; n <= count; ++n) {
        char headword[256];
        UsrGetHeadword(dictionary, n, headword, sizeof headword);
        std::vector<std::uint8_t> bytes;
        UsrReadItemData(dictionary, n, bytes);
        std::string letters;
        std::u16string fields;
        std::u16string lines;
        UsrGetItemText(dictionary, n, &letters, &fields, &lines, 4096);
    }
    UsrFindItem(dictionary, "house");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint16_t type
        = size > 0 && (data[size - 1] & 1) ? kUserTypeRelations : kUserTypeDictionary;
    const std::string path = fuzzsupport::WriteScratch("xx-yy-fuzz.udx", {data, size});
    UserDictionary dictionary;
    if (!UsrOpen(dictionary, path.c_str(), type)) {
        UsrClose(dictionary);
        return 0;
    }
    ReadItems(dictionary);
    if (dictionary.ItemCount() > 0)
        UsrMarkItemDeleted(dictionary, 1);
    const std::uint8_t item[] = {'a', 'b'};
    UsrAppendItem(dictionary, "fuzz", item);
    SaveUserDictionary(dictionary, true);
    ReadItems(dictionary);
    UsrClose(dictionary);
    return 0;
}
