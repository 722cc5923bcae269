/*
 * Keeps a dictionary file as numbered items in memory, answers searches from them and writes the
 * whole file anew on a save. UsrOpen hands an existing file to UsrReadFile, which builds the items
 * and the sorted `order`. Appended and renamed items go to the unsorted `tail`, and each change
 * raises `modifications`, without which a save does nothing. Searches halve their way through
 * `order`, then walk `tail`; a save or UsrSortItems joins both through SortedLiveOrder. Data not
 * held in memory is read through the open handle, so that handle must outlive the writing of the
 * new file.
 */
#include "engine/user/UserDictionary.h"

#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/text/Collation.h"
#include "engine/text/PackedText.h"

#include "platform/fs/FileApi.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

std::optional<std::u16string> WideName(const std::string& name)
{
    char16_t wide[kDataFileNameChars + 1];
    if (!DataFileWideName(name.c_str(), wide))
        return std::nullopt;
    return std::u16string(wide);
}

// Resets the handle after closing it, so a second call, as from the destructor after UsrClose,
// does nothing.
void CloseFile(HANDLE& file)
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

// The codes of a packed text one a byte, up to its end code; code n needs (6n + 13) / 8 bytes.
std::vector<std::uint8_t> CodesOf(std::span<const std::uint8_t> packed)
{
    std::vector<std::uint8_t> codes;
    // Code n covers the bits 6n to 6n + 5, and the bound is the byte count rounded up: n = 0 needs
    // 1 byte, n = 1 needs 2, n = 2 and n = 3 both need 3. The test stops the loop before a code
    // that would reach past a text without an end code.
    for (std::size_t n = 0; (6 * n + 13) / 8 <= packed.size(); ++n) {
        const int code = TextGetCode6(packed.data(), n);
        if (code == kCodeEnd)
            break;
        codes.push_back(static_cast<std::uint8_t>(code));
    }
    return codes;
}

// The length of the packed headword at the start of `bytes`: the codes up to the end code, read
// by the text reader (a headword may hold zero bytes), which must be followed by its zero byte.
std::optional<std::size_t> PackedHeadwordLength(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t* cursor = bytes.data();
    // Called without an output buffer, only to move the cursor behind the packed text. Looking for
    // the first zero byte instead would cut a headword whose codes happen to form one.
    TextUnpack(nullptr, nullptr, cursor, bytes.data() + bytes.size(), 0);
    const auto length = static_cast<std::size_t>(cursor - bytes.data());
    if (length >= bytes.size() || bytes[length] != 0 || length + 1 > kUserHeadwordPackedMax)
        return std::nullopt;
    return length;
}

bool ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* buffer, std::size_t length)
{
    DWORD done = 0;
    // A short read counts as a failure, so callers never work on a partly filled buffer.
    return ReadFileAt(file, offset, buffer, static_cast<DWORD>(length), &done) && done == length;
}

std::unique_ptr<UserItem> NewItem(const char* headword)
{
    auto item = std::make_unique<UserItem>();
    UsrPackHeadword(headword ? headword : "", item->packed, item->codes);
    return item;
}

void SetInMemoryData(UserItem& item, std::span<const std::uint8_t> data)
{
    item.data.assign(data.begin(), data.end());
    // The length shares the 16 bits with the flag bits, so callers check the data against
    // kUserItemDataMax first. The old length is dropped and only the deleted bit is carried over;
    // UsrReplaceItem relies on that to notice that it revives an item.
    item.flags = static_cast<std::uint16_t>(
        (item.flags & kUserItemDeleted) | kUserItemInMemory | data.size());
}

void NoteLength(UserDictionary& dictionary, std::size_t length)
{
    // This only grows until UsrFreeItems resets it: replacing the longest data with something
    // shorter does not lower it. Treat it as an upper bound.
    dictionary.longestData = std::max(dictionary.longestData, static_cast<std::uint32_t>(length));
}

// Writes all of `bytes`: a write that reports fewer bytes is continued, one that fails or makes no
// progress ends the save.
bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        // The test for more bytes than were asked for protects the subspan below, which must not
        // start behind the end.
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
            || written == 0 || written > bytes.size())
            return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

// The folder to flush after a rename: "dir/user" gives "dir", "/user" gives "/", and a bare "user"
// gives "." for the current folder.
std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t separator = path.find_last_of(u"\\/");
    if (separator == std::u16string::npos)
        return u".";
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::vector<std::uint32_t> SortedLiveOrder(const UserDictionary& dictionary)
{
    std::vector<std::uint32_t> order;
    for (std::uint32_t number = 1; number <= dictionary.ItemCount(); ++number) {
        if (!(dictionary.Item(number)->flags & kUserItemDeleted))
            order.push_back(number);
    }
    // Numbers are collected in rising order and the sort is stable, so items that compare equal
    // keep their number order and repeated saves write them in the same sequence.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return UsrCompareItems(*dictionary.Item(a), *dictionary.Item(b)) < 0;
    });
    return order;
}

// The new file, written under the temporary name; removed again unless it is renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::u16string name)
        : m_name(std::move(name))
    {
    }
    ~TemporaryFile()
    {
        // The handle must go first: the file was opened without sharing, and Windows does not
        // delete such a file while it is open.
        CloseFile(m_file);
        if (!m_renamed)
            DeleteFileW(m_name.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Create(HANDLE permissionsFrom)
    {
        m_file = CreateFileW(m_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, permissionsFrom);
        return m_file != INVALID_HANDLE_VALUE;
    }
    bool Write(std::span<const std::uint8_t> bytes) { return WriteAll(m_file, bytes); }
    bool WriteAt(std::uint32_t offset, std::span<const std::uint8_t> bytes)
    {
        // SetFilePointer returns the new position, so the comparison also catches a failed seek.
        // Writing goes on from there, which is why the header is patched in last.
        return SetFilePointer(m_file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset
            && Write(bytes);
    }
    bool FlushAndClose()
    {
        const bool flushed = FlushFileBuffers(m_file) != FALSE;
        // The close runs even when the flush failed, and the exchange leaves the member invalid so
        // that the destructor does not close the handle a second time.
        const bool closed = CloseHandle(std::exchange(m_file, INVALID_HANDLE_VALUE)) != FALSE;
        return flushed && closed;
    }
    bool RenameTo(const std::u16string& target)
    {
        // Once this succeeds the temporary name no longer exists, and the flag keeps the
        // destructor from deleting anything.
        m_renamed = MoveFileExW(m_name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        return m_renamed;
    }

private:
    std::u16string m_name;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_renamed = false;
};

// Writes the live items in `order` as a whole file into `temporary`: header, data, index. The
// items' offsets in the new file go to `newOffsets` (by item number).
bool WriteDictionaryFile(const UserDictionary& dictionary, const std::vector<std::uint32_t>& order,
    TemporaryFile& temporary, std::vector<std::uint32_t>& newOffsets)
{
    // Zeros hold the header's place, because the index offset and length are known only after all
    // data is written. The real header overwrites them at the end.
    std::uint8_t header[kUserHeaderSize] = {};
    if (!temporary.Write(header))
        return false;
    newOffsets.assign(dictionary.ItemCount(), 0);
    std::vector<std::uint8_t> index;
    std::uint64_t dataLength = 0;
    std::vector<std::uint8_t> data;
    for (const std::uint32_t number : order) {
        const UserItem& item = *dictionary.Item(number);
        // Unchanged items are copied from the old file through the dictionary's handle, changed
        // ones from memory. One unreadable item fails the whole save rather than being left out.
        if (!UsrReadItemData(dictionary, number, data) || !temporary.Write(data))
            return false;
        // The cast loses nothing: the check at the end of the previous round kept the running
        // length within 32 bits.
        newOffsets[number - 1] = static_cast<std::uint32_t>(dataLength);
        std::uint8_t record[kUserRecordFixedSize];
        StoreLe32(record, static_cast<std::uint32_t>(dataLength));
        StoreLe16(record + 4, static_cast<std::uint16_t>(data.size()));
        index.insert(index.end(), record, record + sizeof record);
        // The packed headword is kept without its closing zero, so the zero is added here;
        // PackedHeadwordLength insists on it at the next load.
        index.insert(index.end(), item.packed.begin(), item.packed.end());
        index.push_back(0);
        dataLength += data.size();
        // The sum is taken in 64 bits and so cannot wrap before it is compared. It includes the
        // index, since the header stores the index offset and length in 32 bits too.
        if (dataLength + kUserHeaderSize + index.size() > 0xFFFFFFFFu)
            return false; // the offsets would not fit their 32 bits
    }
    if (!temporary.Write(index))
        return false;
    const char* title
        = dictionary.type == kUserTypeDictionary ? kUserTitleDictionary : kUserTitleRelations;
    // Copied without its terminator; the rest of the title field is still zero from the
    // initialisation.
    std::memcpy(header + kUserTitleField, title, std::strlen(title));
    StoreLe16(header + kUserTypeField, dictionary.type);
    StoreLe16(header + kUserVersionField, kUserVersion);
    StoreLe32(header + kUserCountField, static_cast<std::uint32_t>(order.size()));
    StoreLe32(
        header + kUserIndexOffsetField, static_cast<std::uint32_t>(kUserHeaderSize + dataLength));
    StoreLe32(header + kUserIndexLengthField, static_cast<std::uint32_t>(index.size()));
    return temporary.WriteAt(0, header);
}

} // namespace

UserDictionary::UserDictionary()
    : file(INVALID_HANDLE_VALUE)
{
}

// Closes the file but does not save: changes not yet written are lost unless UsrClose or
// SaveUserDictionary ran before.
UserDictionary::~UserDictionary()
{
    CloseFile(file);
}

// Deleted items are returned as well, so callers that want live ones must test the flag
// themselves.
UserItem* UserDictionary::Item(std::uint32_t number) const
{
    if (number == 0 || number > items.size())
        return nullptr;
    return items[number - 1].get();
}

void UsrPackHeadword(
    const char* headword, std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& codes)
{
    std::uint8_t buffer[kUserHeadwordPackedMax];
    const std::uint8_t* zero = TextPack(headword, buffer, buffer + sizeof buffer, 0);
    // TextPack's result is taken as the position of the closing zero, so `packed` ends just before
    // it. `codes` is derived from `packed`; the two must change together, or searching and saving
    // would disagree about the headword.
    packed.assign(buffer, buffer + (zero - buffer));
    codes = CodesOf(packed);
}

bool UsrOpen(UserDictionary& dictionary, const char* fileName, std::uint16_t type)
{
    // The old file and items are dropped before anything can fail, so even a failed open leaves an
    // empty dictionary and none of the previous one's items. Unsaved changes go with them.
    CloseFile(dictionary.file);
    UsrFreeItems(dictionary);
    dictionary.fileName = fileName ? fileName : "";
    dictionary.type = type;
    dictionary.modifications = 0;
    dictionary.deletedCount = 0;
    dictionary.dataBase = kUserHeaderSize;
    dictionary.longestData = 0;
    dictionary.readOnly = false;
    const std::optional<std::u16string> wide = WideName(dictionary.fileName);
    if (!wide || dictionary.fileName.empty()) {
        dictionary.readOnly = true; // a name that cannot be written to
        return false;
    }
    dictionary.file = CreateFileW(
        wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (dictionary.file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a file that is not there may be created; one that is there but does not open is
        // the user's data all the same.
        dictionary.readOnly = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        return !dictionary.readOnly;
    }
    return UsrReadFile(dictionary);
}

bool UsrReadFile(UserDictionary& dictionary)
{
    UsrFreeItems(dictionary);
    dictionary.modifications = 0;
    if (dictionary.file == INVALID_HANDLE_VALUE)
        return !dictionary.readOnly; // no file yet: empty, as UsrOpen left it
    // Set before the first check so that every early return below leaves the dictionary read-only.
    // Only the end of the function can clear it, once all records agree with the header.
    dictionary.readOnly = true;
    std::uint8_t header[kUserHeaderSize];
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(dictionary.file, &size)
        || !ReadAt(dictionary.file, 0, header, sizeof header))
        return false;
    const std::uint16_t type = LoadLe16(header + kUserTypeField);
    if ((type != kUserTypeDictionary && type != kUserTypeRelations)
        || LoadLe16(header + kUserVersionField) != kUserVersion)
        return false;
    dictionary.type = type;
    const std::uint32_t count = LoadLe32(header + kUserCountField);
    const std::uint32_t indexOffset = LoadLe32(header + kUserIndexOffsetField);
    const std::uint32_t indexLength = LoadLe32(header + kUserIndexLengthField);
    const auto fileSize = static_cast<std::uint64_t>(size.QuadPart);
    // The length is compared with what is left behind the offset: in a file of 1000 bytes with the
    // index at 900, a length of 101 is refused. This also bounds the buffer allocated next by the
    // real file size.
    if (indexOffset < kUserHeaderSize || indexOffset > fileSize
        || indexLength > fileSize - indexOffset)
        return false;
    std::vector<std::uint8_t> index(indexLength);
    if (!ReadAt(dictionary.file, indexOffset, index.data(), index.size()))
        return false;
    const std::uint32_t dataAreaSize = indexOffset - kUserHeaderSize;
    // The count comes from the file, so the reservation is limited by how many records the index
    // bytes could hold. A wrong count then cannot ask for a huge block.
    dictionary.items.reserve(
        std::min<std::size_t>(count, indexLength / (kUserRecordFixedSize + 2)));
    std::span<const std::uint8_t> rest(index);
    bool damaged = false;
    while (!rest.empty() && dictionary.items.size() < count) {
        if (rest.size() < kUserRecordFixedSize) {
            damaged = true;
            break;
        }
        auto item = std::make_unique<UserItem>();
        item->offset = LoadLe32(rest.data());
        item->flags = LoadLe16(rest.data() + 4);
        const std::uint32_t length = item->flags & kUserItemLengthMask;
        const std::optional<std::size_t> packedLength
            = PackedHeadwordLength(rest.subspan(kUserRecordFixedSize));
        // A stored record may carry nothing but the length in its flags; the memory and deleted
        // bits have meaning only while loaded. The range test subtracts instead of adding, because
        // offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and pass.
        if (!packedLength || (item->flags & ~kUserItemLengthMask) != 0
            || item->offset > dataAreaSize || length > dataAreaSize - item->offset) {
            damaged = true;
            break;
        }
        const auto packed = rest.subspan(kUserRecordFixedSize, *packedLength);
        item->packed.assign(packed.begin(), packed.end());
        item->codes = CodesOf(item->packed);
        NoteLength(dictionary, length);
        dictionary.items.push_back(std::move(item));
        // The extra byte is the zero behind the headword. Each round consumes at least the fixed
        // part and this zero, so the loop ends.
        rest = rest.subspan(kUserRecordFixedSize + *packedLength + 1);
    }
    for (std::uint32_t number = 1; number <= dictionary.ItemCount(); ++number)
        dictionary.order.push_back(number);
    // A file sorted under other rules is still searched correctly: only the order array moves.
    std::stable_sort(
        dictionary.order.begin(), dictionary.order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return UsrCompareItems(*dictionary.Item(a), *dictionary.Item(b)) < 0;
        });
    // Bytes left over or too few records count as damage too. The items read so far stay
    // searchable, but a save would drop whatever was not understood, so none is allowed.
    dictionary.readOnly = damaged || !rest.empty() || dictionary.items.size() != count;
    return !dictionary.readOnly;
}

// Leaves `modifications` alone; UsrOpen, UsrReadFile and UsrClose reset it themselves.
void UsrFreeItems(UserDictionary& dictionary)
{
    dictionary.items.clear();
    dictionary.order.clear();
    dictionary.tail.clear();
    dictionary.deletedCount = 0;
    dictionary.longestData = 0;
}

// Deleted items fall out of `order` here but keep their place in `items`, so the numbers of the
// others stay valid.
void UsrSortItems(UserDictionary& dictionary)
{
    dictionary.order = SortedLiveOrder(dictionary);
    dictionary.tail.clear();
}

bool UsrClose(UserDictionary& dictionary)
{
    // The save must come before the close, since it copies unchanged data through the open handle.
    // Items are freed whatever the result, so after false the changes are gone; UsrWriteCopy has
    // to be called before this.
    const bool saved = SaveUserDictionary(dictionary, false);
    CloseFile(dictionary.file);
    dictionary.fileName.clear();
    UsrFreeItems(dictionary);
    dictionary.modifications = 0;
    return saved;
}

bool SaveUserDictionary(UserDictionary& dictionary, bool reopen)
{
    // Tested before the read-only flag, so closing an unchanged read-only dictionary reports
    // success.
    if (dictionary.modifications == 0)
        return true;
    if (dictionary.readOnly)
        return false;
    const std::optional<std::u16string> target = WideName(dictionary.fileName);
    if (!target || target->empty())
        return false;
    std::u16string temporaryName = *target;
    // Only the last character changes, so "user.ud" is written as "user.u~" in the same folder,
    // and the rename does not have to move data to another volume.
    temporaryName.back() = u'~';
    const std::vector<std::uint32_t> order = SortedLiveOrder(dictionary);

    TemporaryFile temporary(temporaryName);
    std::vector<std::uint32_t> newOffsets;
    if (!temporary.Create(dictionary.file)
        || !WriteDictionaryFile(dictionary, order, temporary, newOffsets)
        || !temporary.FlushAndClose() || !temporary.RenameTo(*target))
        return false;
    // The new file stands under the name. Until the folder is on the disk the rename may still be
    // lost, so the changes stay counted and the next save writes them again; the old handle keeps
    // reading the data the items point to.
    if (!FlushFolder(FolderOf(*target).c_str()))
        return false;

    dictionary.modifications = 0;
    dictionary.order = order;
    dictionary.tail.clear();
    for (std::uint32_t number = 1; number <= dictionary.ItemCount(); ++number) {
        UserItem& item = *dictionary.Item(number);
        // After a reopen the item's old offset would point at some other item's data. Empty data
        // in memory keeps a later read away from the file.
        if ((item.flags & kUserItemDeleted) && !(item.flags & kUserItemInMemory))
            SetInMemoryData(item, {}); // its data is not in the new file
    }
    if (!reopen)
        return true;
    const HANDLE reopened = CreateFileW(
        target->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The offsets and the data in memory still match the old handle, so nothing may be changed
    // before the new handle is known to be good.
    if (reopened == INVALID_HANDLE_VALUE)
        return true;
    CloseFile(dictionary.file);
    dictionary.file = reopened;
    for (const std::uint32_t number : order) {
        UserItem& item = *dictionary.Item(number);
        item.offset = newOffsets[number - 1];
        // `order` holds live items only, so this clears just the memory bit. The length that
        // remains is the one just written, and from now on the data is read from the new offset.
        item.flags = static_cast<std::uint16_t>(item.flags & kUserItemLengthMask);
        item.data.clear();
        item.data.shrink_to_fit();
    }
    return true;
}

bool UsrWriteCopy(const UserDictionary& dictionary, const std::u16string& path)
{
    // An existing file of that name is refused here, because the rename below would replace it.
    if (path.empty() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    std::u16string temporaryName = path;
    temporaryName.back() = u'~';
    TemporaryFile temporary(temporaryName);
    std::vector<std::uint32_t> offsets;
    // When only the folder flush fails the result is false although the file already stands under
    // `path`; another call with the same path is then refused.
    return temporary.Create(nullptr)
        && WriteDictionaryFile(dictionary, SortedLiveOrder(dictionary), temporary, offsets)
        && temporary.FlushAndClose() && temporary.RenameTo(path)
        && FlushFolder(FolderOf(path).c_str());
}

std::uint32_t UsrAppendItem(
    UserDictionary& dictionary, const char* headword, std::span<const std::uint8_t> data)
{
    // The number returned is never 0 on success, as it is the new item count. Nothing looks for an
    // equal headword, so duplicates are stored side by side.
    if (dictionary.readOnly || data.size() > kUserItemDataMax)
        return 0;
    std::unique_ptr<UserItem> item = NewItem(headword);
    SetInMemoryData(*item, data);
    dictionary.items.push_back(std::move(item));
    const std::uint32_t number = dictionary.ItemCount();
    dictionary.tail.push_back(number);
    NoteLength(dictionary, data.size());
    ++dictionary.modifications;
    return number;
}

bool UsrReplaceItem(UserDictionary& dictionary, std::uint32_t number, const char* headword,
    const std::uint8_t* data, std::size_t length)
{
    UserItem* item = dictionary.Item(number);
    if (!item || dictionary.readOnly || (data && length > kUserItemDataMax))
        return false;
    if (headword) {
        std::vector<std::uint8_t> packed;
        std::vector<std::uint8_t> codes;
        UsrPackHeadword(headword, packed, codes);
        // An unchanged headword keeps its sorted place. With new codes the item could stand in the
        // wrong place and mislead the binary search, so it leaves `order`; one already in `tail`
        // is not found there and so is not listed twice.
        if (packed != item->packed) {
            const auto sorted = std::find(dictionary.order.begin(), dictionary.order.end(), number);
            if (sorted != dictionary.order.end()) {
                dictionary.order.erase(sorted);
                dictionary.tail.push_back(number);
            }
            item->packed = std::move(packed);
            item->codes = std::move(codes);
        }
    }
    if (data) {
        SetInMemoryData(*item, std::span(data, length));
        NoteLength(dictionary, length);
    }
    // Any successful replacement revives a deleted item, even one that passes neither a headword
    // nor data.
    if (item->flags & kUserItemDeleted) {
        item->flags = static_cast<std::uint16_t>(item->flags & ~kUserItemDeleted);
        --dictionary.deletedCount;
    }
    ++dictionary.modifications;
    return true;
}

bool UsrMarkItemDeleted(UserDictionary& dictionary, std::uint32_t number)
{
    UserItem* item = dictionary.Item(number);
    if (!item || dictionary.readOnly)
        return false;
    if (item->flags & kUserItemDeleted)
        return true;
    // The item stays in `order` or `tail` with its data; searches skip it by its flag until the
    // next sort or save leaves it out.
    item->flags = static_cast<std::uint16_t>(item->flags | kUserItemDeleted);
    ++dictionary.deletedCount;
    ++dictionary.modifications;
    return true;
}

int UsrCompareKey(std::span<const std::uint8_t> key, const UserItem& item)
{
    return TextCompareCodes(key, item.codes, false);
}

// Sort mode may only break ties of search mode. UsrBinarySearch looks through an array sorted this
// way with UsrCompareKey, which works only while headwords differing in capitals stand next to
// each other.
int UsrCompareItems(const UserItem& a, const UserItem& b)
{
    return TextCompareCodes(a.codes, b.codes, true);
}

long UsrBinarySearch(std::span<const std::uint8_t> key, const UserDictionary& dictionary,
    std::span<const std::uint32_t> order, bool nearest)
{
    // Finds the first item not before the key. With the keys a, c, c, e, the key c gives 1; the
    // key d gives 3 with `nearest` and -1 without; a key behind e gives 4 with `nearest`, which is
    // the size and no valid index.
    const auto found = std::lower_bound(order.begin(), order.end(), key,
        [&](std::uint32_t number, std::span<const std::uint8_t> wanted) {
            return UsrCompareKey(wanted, *dictionary.Item(number)) > 0;
        });
    const long position = static_cast<long>(found - order.begin());
    if (nearest)
        return position;
    return found != order.end() && UsrCompareKey(key, *dictionary.Item(*found)) == 0 ? position
                                                                                     : -1;
}

std::uint32_t UsrFindItem(const UserDictionary& dictionary, const char* headword)
{
    if (!headword)
        return 0;
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> key;
    // The wanted headword takes the same packing as the stored ones, so both meet the same size
    // limit and compare alike.
    UsrPackHeadword(headword, packed, key);
    const auto isLive = [&](std::uint32_t number) {
        return !(dictionary.Item(number)->flags & kUserItemDeleted);
    };
    // Equal keys stand together; a deleted one may stand before a live one of the same headword.
    for (auto position
         = static_cast<std::size_t>(UsrBinarySearch(key, dictionary, dictionary.order, true));
         position < dictionary.order.size()
         && UsrCompareKey(key, *dictionary.Item(dictionary.order[position])) == 0;
         ++position) {
        if (isLive(dictionary.order[position]))
            return dictionary.order[position];
    }
    for (const std::uint32_t number : dictionary.tail) {
        if (isLive(number) && UsrCompareKey(key, *dictionary.Item(number)) == 0)
            return number;
    }
    return 0;
}

std::size_t UsrGetHeadword(
    const UserDictionary& dictionary, std::uint32_t number, char* out, std::size_t capacity)
{
    const UserItem* item = dictionary.Item(number);
    if (!item || !out || capacity == 0)
        return 0;
    const std::uint8_t* cursor = item->packed.data();
    TextUnpack(out, out + capacity, cursor, item->packed.data() + item->packed.size(), 0);
    return std::strlen(out);
}

bool UsrReadItemData(
    const UserDictionary& dictionary, std::uint32_t number, std::vector<std::uint8_t>& data)
{
    const UserItem* item = dictionary.Item(number);
    data.clear();
    if (!item)
        return false;
    if (item->flags & kUserItemInMemory) {
        data = item->data;
        return true;
    }
    data.resize(item->flags & kUserItemLengthMask);
    // Empty data needs no read and so succeeds without an open file. After a failed read the
    // vector keeps its full size, so callers must go by the result and not by the vector.
    return data.empty()
        || ReadAt(dictionary.file, std::uint64_t {dictionary.dataBase} + item->offset, data.data(),
            data.size());
}
