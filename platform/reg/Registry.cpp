/*
 * Serves the Windows registry calls from three files, one per supported root, with handles that
 * are plain numbers looked up in a table. The first call that needs a file picks the folders and
 * makes the file objects; a handle then resolves to a root and a path, and that path is searched
 * anew in the tree the file yields. Reads go through ReadKey, value changes through ChangeKey,
 * opening and creating through LocatedSubKey. One mutex guards all shared state and is not
 * recursive, so code running under it must not call a public function that locks it again.
 */
#include "platform/reg/Registry.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/reg/ComputedValues.h"
#include "platform/reg/RegFile.h"
#include "platform/reg/RegKey.h"
#include "platform/xdg/SpecialFolders.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// The rights that change a key: KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK and the
// standard DELETE, WRITE_DAC and WRITE_OWNER.
constexpr REGSAM kWriteAccess = 0x0002 | 0x0004 | 0x0020 | 0x10000 | 0x40000 | 0x80000;
constexpr const char* kProductFolder = "pandrik";

// (The names are held in the row: a table of pointers would be relocated at every start.)
struct RootInfo {
    // Sized for the longest name, HKEY_LOCAL_MACHINE: 18 characters and the NUL. A longer name
    // would not compile until this grows.
    char name[19];
    char fileName[9];
    bool isPrivate; // the user's own root, as opposed to the machine's
};

// The order must match kRoots and the HKEY arrays in Resolve, RootKey and RegistrySetReadOnly,
// since one index is used for all of them. kRootCount stays last so that it equals the number of
// roots.
enum RootIndex : std::size_t { kClassesRoot, kCurrentUser, kLocalMachine, kRootCount };

constexpr std::array<RootInfo, kRootCount> kRoots = {{
    {"HKEY_CLASSES_ROOT", "HKCR.reg", true},
    {"HKEY_CURRENT_USER", "HKCU.reg", true},
    {"HKEY_LOCAL_MACHINE", "HKLM.reg", false},
}};

// What a handle stands for. It keeps the names of the path and no pointer to the key, so it does
// not depend on one particular tree staying in memory.
struct OpenKey {
    std::size_t root = 0;
    // Names from the root downwards; empty when the handle was opened on the root itself.
    std::vector<std::u16string> path;
    REGSAM access = 0;
    bool deleted = false; // once seen gone, the handle stays dead as on Windows
};

// Everything the calls share; `mutex` must be held for any access to the other fields.
struct RegistryState {
    std::mutex mutex;
    std::optional<std::string> folder; // from RegistrySetFolder
    RegistryMachineAccess machine = RegistryMachineAccess::AsTheFolderAllows;
    std::array<bool, kRootCount> readOnlyRoots {}; // from RegistrySetReadOnly
    // All null until Configure fills them, and always filled or cleared together.
    std::array<std::unique_ptr<RegFile>, kRootCount> files;
    std::unordered_map<std::uintptr_t, OpenKey> keys;
    // Not set back when the table is cleared, so a handle from before a reset is reported as
    // invalid and does not name some newer key.
    std::uintptr_t nextHandle = 1;
};

// A local static is built on first use, so the state is ready even if it is first asked for while
// other globals are being initialized.
RegistryState& State()
{
    static RegistryState state;
    return state;
}

std::string UserFolder()
{
    return XdgConfigHome() + "/" + kProductFolder;
}

std::string MachineFolder()
{
    return XdgFirstConfigDir() + "/" + kProductFolder;
}

// "HKLM,HKCR": the roots named in a list (short or full names, any case, blanks ignored).
std::array<bool, kRootCount> ReadOnlyRootsFrom(const char* list)
{
    std::array<bool, kRootCount> readOnly {};
    const std::string_view text = list ? list : "";
    // For "HKLM,HKCR" the pieces are 0 to 4 and 5 to 9; start then becomes 10, past the size of 9,
    // and the loop ends. An empty list gives one empty piece, which matches no root.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string name;
        for (const char c : text.substr(start, end - start)) {
            // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte
            // can be.
            if (c != ' ' && c != '\t')
                name += char(std::toupper(static_cast<unsigned char>(c)));
        }
        for (std::size_t root = 0; root < kRootCount; ++root) {
            const std::string_view full = kRoots[root].name;
            // The short name is the file name up to its dot, so "HKCR.reg" answers to "HKCR".
            // Names that match no root are passed over silently.
            const std::string_view file = kRoots[root].fileName; // "HKCR.reg"
            if (name == full || name == file.substr(0, file.find('.')))
                readOnly[root] = true;
        }
        start = end + 1;
    }
    return readOnly;
}

// Makes the file objects if there are none. The caller holds the mutex.
void Configure(RegistryState& state)
{
    // The first file stands for all of them. Once they exist, later changes to the environment
    // have no effect until something clears the files.
    if (state.files[0])
        return;
    std::string userFolder;
    std::string machineFolder;
    const char* variable = std::getenv(kRegistryFolderVariable);
    // A folder set by the program wins over the environment variable, and that over the XDG
    // folders. The first two put all roots side by side in one folder; only the last separates the
    // user's roots from the machine's. An empty variable counts as not set.
    if (state.folder) {
        userFolder = machineFolder = *state.folder;
    } else if (variable && *variable) {
        userFolder = machineFolder = variable;
    } else {
        userFolder = UserFolder();
        machineFolder = MachineFolder();
    }
    const std::array<bool, kRootCount> readOnlyByEnvironment
        = ReadOnlyRootsFrom(std::getenv(kRegistryReadOnlyVariable));
    for (std::size_t root = 0; root < kRootCount; ++root) {
        const RootInfo& info = kRoots[root];
        const std::string& folder = info.isPrivate ? userFolder : machineFolder;
        // The sources can only add protection: a root named in the environment stays read-only
        // even after RegistrySetReadOnly(root, false).
        const bool readOnly = state.readOnlyRoots[root] || readOnlyByEnvironment[root]
            || (root == kLocalMachine && state.machine == RegistryMachineAccess::ReadOnly);
        state.files[root] = std::make_unique<RegFile>(
            folder + "/" + info.fileName, info.name, info.isPrivate, readOnly);
    }
}

// Puts the state back to its defaults. Clearing the files makes the next call run Configure again,
// and the handles go with them because their paths belonged to the old files.
void ResetRegistry()
{
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    state.keys.clear();
    for (auto& file : state.files)
        file.reset();
    state.folder.reset();
    state.machine = RegistryMachineAccess::AsTheFolderAllows;
    state.readOnlyRoots = {};
}

// Exists for its side effect: the comma expression registers the reset during static
// initialization and then yields true.
[[maybe_unused]] const bool kResetRegistered = (PlatformRegisterReset(&ResetRegistry), true);

// A handle is only ever compared or looked up as a number; the pointer is never followed.
std::uintptr_t HandleValue(HKEY key)
{
    return reinterpret_cast<std::uintptr_t>(key);
}

// The key a handle stands for, as a root and a path below it.
struct Target {
    std::size_t root = 0;
    std::vector<std::u16string> path;
    REGSAM access = 0;
    // Points into RegistryState::keys, so it may be used only while the mutex is held and the
    // entry has not been erased.
    OpenKey* open = nullptr; // null for a predefined root
};

// Turns a handle into a target. The caller holds the mutex. Success does not mean that the key
// still exists in the file; KeyOf finds that out.
LSTATUS Resolve(RegistryState& state, HKEY key, Target& target)
{
    const std::array<HKEY, kRootCount> roots
        = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (std::size_t root = 0; root < kRootCount; ++root) {
        if (key == roots[root]) {
            // Predefined roots carry every right, so the access checks on the handle never stop
            // them. A read-only file is a separate matter.
            target = Target {root, {}, KEY_ALL_ACCESS | kWriteAccess, nullptr};
            return ERROR_SUCCESS;
        }
    }
    const auto found = state.keys.find(HandleValue(key));
    if (found == state.keys.end())
        return ERROR_INVALID_HANDLE;
    // Checked before the path is used, so that a key created later under the same name does not
    // bring the old handle back to life.
    if (found->second.deleted)
        return ERROR_KEY_DELETED;
    target = Target {found->second.root, found->second.path, found->second.access, &found->second};
    return ERROR_SUCCESS;
}

HKEY RootKey(std::size_t root)
{
    const std::array<HKEY, kRootCount> roots
        = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    return roots[root];
}

// Covers more than the three roots that Resolve knows. HKEY_USERS, for instance, can be closed
// with success although Resolve calls it an invalid handle.
bool IsPredefined(HKEY key)
{
    const std::uintptr_t value = HandleValue(key);
    return value == HandleValue(HKEY_CLASSES_ROOT) || value == HandleValue(HKEY_CURRENT_USER)
        || value == HandleValue(HKEY_LOCAL_MACHINE) || value == HandleValue(HKEY_USERS)
        || value == HandleValue(HKEY_PERFORMANCE_DATA) || value == HandleValue(HKEY_CURRENT_CONFIG)
        || value == HandleValue(HKEY_DYN_DATA) || value == HandleValue(HKEY_PERFORMANCE_TEXT)
        || value == HandleValue(HKEY_PERFORMANCE_NLSTEXT);
}

// Splits a subkey path ("a\b\c"; a trailing backslash is allowed) into names.
LSTATUS SplitKeyPath(LPCWSTR subKey, std::vector<std::u16string>& names)
{
    // A null or empty path gives no names and means the starting key itself.
    std::u16string_view path = subKey ? std::u16string_view(subKey) : std::u16string_view();
    if (path.empty())
        return ERROR_SUCCESS;
    if (path.front() == u'\\')
        return ERROR_BAD_PATHNAME;
    // Only one trailing backslash is dropped: "a\b\" gives a and b, while "a\\" written with two
    // backslashes leaves an empty last name and is refused below.
    if (path.back() == u'\\')
        path.remove_suffix(1);
    while (true) {
        const std::size_t end = path.find(u'\\');
        const std::u16string_view name = path.substr(0, end);
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (!IsStorableKeyName(name))
            return ERROR_INVALID_PARAMETER;
        names.emplace_back(name);
        if (end == std::u16string_view::npos)
            return ERROR_SUCCESS;
        // Steps over the name and its backslash. Names found before an error stay in `names`, so
        // the caller must not use the list after a failure.
        path.remove_prefix(end + 1);
    }
}

std::vector<std::u16string> JoinPath(
    const std::vector<std::u16string>& base, const std::vector<std::u16string>& names)
{
    std::vector<std::u16string> path = base;
    path.insert(path.end(), names.begin(), names.end());
    return path;
}

// Compares whole names, so "Software\Kel" is not a prefix of "Software\Kelvor". A path is a prefix
// of itself, which RegDeleteKeyW needs to catch handles on the deleted key.
bool StartsWithPath(
    const std::vector<std::u16string>& path, const std::vector<std::u16string>& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (!RegNamesEqual(path[i], prefix[i]))
            return false;
    }
    return true;
}

// The target's key in `tree`; null when it is gone, and the handle is then dead for good.
template <typename Tree>
auto KeyOf(Tree& tree, const Target& target) -> decltype(FindRegKey(tree, target.path))
{
    // The mark below goes into the handle table, not into the caller's copy, so it outlasts this
    // call and Resolve refuses the handle from then on. Being a template, this serves both the
    // const tree of a read and the mutable one of a change.
    auto* key = FindRegKey(tree, target.path);
    // A key of computed values only is not stored, and not deleted either.
    if (!key && target.open && !RegComputedKeyExists(RootKey(target.root), target.path))
        target.open->deleted = true;
    return key;
}

// Does not check that the key exists or that the access is allowed; callers do that first. The
// caller holds the mutex.
HKEY NewHandle(
    RegistryState& state, std::size_t root, std::vector<std::u16string> path, REGSAM access)
{
    const std::uintptr_t value = state.nextHandle++ * 16; // never a predefined key's value
    state.keys.emplace(value, OpenKey {root, std::move(path), access, false});
    return reinterpret_cast<HKEY>(value);
}

// Runs `read` on the handle's key, with its root's file, under the registry lock.
template <typename Read> LSTATUS ReadKey(HKEY key, REGSAM needed, Read read)
{
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    Configure(state);
    Target target;
    LSTATUS error = Resolve(state, key, target);
    if (error != ERROR_SUCCESS)
        return error;
    // Every needed right must be present, not just one of them.
    if ((target.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    RegFile& file = *state.files[target.root];
    const RegKey* tree = nullptr;
    error = file.Read(tree);
    if (error != ERROR_SUCCESS)
        return error;
    // The key reference passed on is for use inside `read` only; results have to be copied out
    // before it returns.
    const RegKey* found = KeyOf(*tree, target);
    return found ? read(*found, file) : ERROR_KEY_DELETED;
}

// Runs `change` on the handle's key as one locked read-modify-write of its root's file.
LSTATUS ChangeKey(HKEY key, REGSAM needed, const std::function<LSTATUS(RegKey&, bool&)>& change)
{
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    Configure(state);
    Target target;
    const LSTATUS error = Resolve(state, key, target);
    if (error != ERROR_SUCCESS)
        return error;
    if ((target.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // The key is looked up inside the callback, in the tree being changed, so a key that has gone
    // is reported as deleted before `change` runs. `change` sets `changed` when it altered
    // something.
    return state.files[target.root]->Apply([&](RegKey& tree, bool& changed) -> LSTATUS {
        RegKey* found = KeyOf(tree, target);
        return found ? change(*found, changed) : ERROR_KEY_DELETED;
    });
}

// With a null `data` this is a size query. For a value of 10 bytes and a buffer of 4, nothing is
// copied, `*dataSize` becomes 10 and the result is ERROR_MORE_DATA.
LSTATUS CopyData(const RegValue& value, LPBYTE data, LPDWORD dataSize)
{
    const DWORD size = static_cast<DWORD>(value.data.size());
    // Reached only when the caller wants no data, since the public calls refuse a buffer without a
    // size.
    if (!dataSize)
        return ERROR_SUCCESS;
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // Skips memcpy for an empty value, whose data pointer may be null.
    if (data && size > 0)
        std::memcpy(data, value.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

// Copies a name with its NUL into a buffer of `*size` characters; `*size` becomes its length.
LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD size)
{
    // "Run" needs room for 4 characters and reports a length of 3. When the buffer is too small,
    // neither it nor `*size` is touched.
    if (name.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
    buffer[name.size()] = u'\0';
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Null and "" both name the default value. The view borrows the caller's string and must not
// outlive it.
std::u16string_view ValueName(LPCWSTR name)
{
    return name ? std::u16string_view(name) : std::u16string_view();
}

// The start of the calls that open a key: the registry locked (until the call returns) and
// configured, the key the call starts from, the names of the subkey path below it, and the key
// as the root's file holds it now; `error` says why they could not be found.
struct LocatedSubKey {
    // `result`, the caller's handle out, is cleared first; none is an invalid parameter.
    LocatedSubKey(HKEY key, LPCWSTR subKey, PHKEY result)
        : state(State())
        , lock(state.mutex)
    {
        // Each early return leaves `error` set, and callers must test it before using anything
        // else here.
        if (!result) {
            error = ERROR_INVALID_PARAMETER;
            return;
        }
        *result = nullptr;
        // Has to come before the read below, as it creates the file objects.
        Configure(state);
        error = Resolve(state, key, base);
        if (error == ERROR_SUCCESS)
            error = SplitKeyPath(subKey, names);
        if (error != ERROR_SUCCESS)
            return;
        const RegKey* tree = nullptr;
        error = state.files[base.root]->Read(tree);
        if (error != ERROR_SUCCESS)
            return;
        // Fails for a starting key that has no stored form, even if computed values exist under
        // it.
        baseKey = KeyOf(*tree, base);
        if (!baseKey)
            error = ERROR_KEY_DELETED;
    }

    // `state` and `lock` must stay the first members: members are initialized in declaration
    // order, so everything after them is set up with the mutex already held.
    RegistryState& state;
    const std::lock_guard<std::mutex> lock;
    LSTATUS error = ERROR_SUCCESS;
    Target base;
    std::vector<std::u16string> names;
    // Belongs to the tree read in the constructor. Code that changes the file has to look the key
    // up again in the tree it is given.
    const RegKey* baseKey = nullptr;

    RegFile& File() { return *state.files[base.root]; }
    // A new handle of the subkey.
    HKEY Open(REGSAM desired)
    {
        return NewHandle(state, base.root, JoinPath(base.path, names), desired);
    }
};

} // namespace

// Invalidates every open handle. Marks made by RegistrySetReadOnly are kept and apply to the new
// folder.
void RegistrySetFolder(const std::string& folder, RegistryMachineAccess machine)
{
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    state.keys.clear();
    for (auto& file : state.files)
        file.reset();
    state.folder = folder;
    state.machine = machine;
}

void RegistrySetReadOnly(HKEY root, bool readOnly)
{
    const std::array<HKEY, kRootCount> roots
        = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    for (std::size_t index = 0; index < kRootCount; ++index) {
        // A key that is none of the three roots matches nothing, and the call then changes
        // nothing.
        if (roots[index] != root)
            continue;
        state.readOnlyRoots[index] = readOnly;
        // Read-only is fixed when a file object is made, so all of them are dropped and rebuilt by
        // the next call. Handles on the other roots are lost too.
        state.keys.clear();
        for (auto& file : state.files)
            file.reset();
    }
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    LocatedSubKey located(key, subKey, result);
    if (located.error != ERROR_SUCCESS)
        return located.error;
    RegFile& file = located.File();
    if (!FindRegKey(*located.baseKey, located.names)) {
        // A key that holds only computed values opens for reading.
        std::vector<std::u16string> path = JoinPath(located.base.path, located.names);
        // Computed keys have no place in the file, so a request with any write right finds
        // nothing. KEY_READ (0x20019) shares no bit with kWriteAccess (0xD0026), whereas KEY_WRITE
        // (0x20006) shares 0x0006.
        if ((desired & kWriteAccess) != 0
            || !RegComputedKeyExists(RootKey(located.base.root), path))
            return ERROR_FILE_NOT_FOUND;
        *result = NewHandle(located.state, located.base.root, std::move(path), desired);
        return ERROR_SUCCESS;
    }
    // Refused at opening, so the caller learns of a read-only root here and not at its first
    // change.
    if ((desired & kWriteAccess) != 0 && !file.IsWritable())
        return ERROR_ACCESS_DENIED;
    *result = located.Open(desired);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired,
    const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition)
{
    LocatedSubKey located(key, subKey, result);
    if (located.error != ERROR_SUCCESS)
        return located.error;
    RegFile& file = located.File();
    bool created = false;
    if (!FindRegKey(*located.baseKey, located.names)) {
        // The right to create is asked of the starting handle, and only when something is missing;
        // opening an existing key through this call does not need it.
        if ((located.base.access & KEY_CREATE_SUB_KEY) == 0)
            return ERROR_ACCESS_DENIED;
        const LSTATUS error = file.Apply([&](RegKey& fresh, bool& changed) -> LSTATUS {
            // Starts again from the tree handed to the callback, because `baseKey` came from the
            // earlier read.
            RegKey* parent = KeyOf(fresh, located.base);
            if (!parent)
                return ERROR_KEY_DELETED;
            // Creates whatever is missing along the way. For "a\b\c" with only a present, `made`
            // is false, true, true and `created` ends as true. If the whole path has appeared
            // since the read, it stays false and the caller is told that the key was opened.
            for (const std::u16string& name : located.names) {
                bool made = false;
                parent = &parent->AddSubkey(name, made);
                created = created || made;
            }
            changed = created;
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS)
            return error;
    } else if ((desired & kWriteAccess) != 0 && !file.IsWritable()) {
        return ERROR_ACCESS_DENIED;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = located.Open(desired);
    return ERROR_SUCCESS;
}

// Closing a root does nothing, as it has no table entry. A handle marked deleted can still be
// closed; closing the same handle twice gives ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.keys.erase(HandleValue(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(
    HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    // Has to be handled before ReadKey, since Resolve does not know this key and would call the
    // handle invalid.
    if (key == HKEY_PERFORMANCE_DATA) {
        std::optional<std::vector<std::uint8_t>> block = RegPerformanceData(ValueName(valueName));
        if (!block)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = REG_BINARY;
        return CopyData(RegValue {std::u16string(), REG_BINARY, std::move(*block)}, data, dataSize);
    }
    const LSTATUS status
        = ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found, RegFile&) -> LSTATUS {
              const RegValue* value = found.FindValue(ValueName(valueName));
              if (!value)
                  return ERROR_FILE_NOT_FOUND;
              // Set before the copy, so a caller whose buffer is too small still learns the type.
              if (type)
                  *type = value->type;
              return CopyData(*value, data, dataSize);
          });
    // Stored values win: computed ones are tried only when the value or its key is not in the
    // file. ERROR_KEY_DELETED is let through because a key with only computed values has no stored
    // key to find.
    if (status != ERROR_FILE_NOT_FOUND && status != ERROR_KEY_DELETED)
        return status;
    // Not stored: perhaps a computed value.
    Target target;
    {
        // Takes the lock just long enough to copy the root and path, so the computed value is
        // worked out without it. `target.open` must not be used after this block.
        RegistryState& state = State();
        const std::lock_guard lock(state.mutex);
        if (Resolve(state, key, target) != ERROR_SUCCESS)
            return status;
    }
    std::optional<RegComputedData> computed
        = RegComputedFind(RootKey(target.root), target.path, ValueName(valueName));
    if (!computed)
        return status;
    if (type)
        *type = computed->type;
    return CopyData(
        RegValue {std::u16string(), computed->type, std::move(computed->data)}, data, dataSize);
}

LSTATUS RegSetValueExW(
    HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    // Null data with size 0 is allowed and stores an empty value.
    if (!data && dataSize > 0)
        return ERROR_INVALID_PARAMETER;
    const std::u16string_view name = ValueName(valueName);
    if (!IsStorableRegName(name))
        return ERROR_INVALID_PARAMETER;
    std::vector<std::uint8_t> bytes
        = NormalizeRegData(type, std::vector<std::uint8_t>(data, data + dataSize));
    return ChangeKey(key, KEY_SET_VALUE, [&](RegKey& found, bool& changed) -> LSTATUS {
        // `changed` takes what SetValue reports; the call succeeds either way.
        changed = found.SetValue(name, type, std::move(bytes));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    return ChangeKey(key, KEY_SET_VALUE, [&](RegKey& found, bool& changed) -> LSTATUS {
        changed = found.RemoveValue(ValueName(valueName));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    RegistryState& state = State();
    const std::lock_guard lock(state.mutex);
    Configure(state);
    Target base;
    std::vector<std::u16string> names;
    LSTATUS error = Resolve(state, key, base);
    if (error == ERROR_SUCCESS)
        error = SplitKeyPath(subKey, names);
    if (error != ERROR_SUCCESS)
        return error;
    const std::vector<std::u16string> path = JoinPath(base.path, names);
    // An empty subkey names the handle's own key, so the path is empty only when that key is a
    // root.
    if (path.empty())
        return ERROR_ACCESS_DENIED; // a root cannot be deleted
    error = state.files[base.root]->Apply([&](RegKey& tree, bool& changed) -> LSTATUS {
        if (!KeyOf(tree, base))
            return ERROR_KEY_DELETED;
        const RegKey* doomed = FindRegKey(tree, path);
        if (!doomed)
            return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys can go; its values do not hold it back. This is why
        // RegDeleteTreeW works from the leaves upwards.
        if (doomed->SubkeyCount() > 0)
            return ERROR_ACCESS_DENIED;
        // The path has at least one name here, and the parent must exist because the key below it
        // was just found.
        RegKey* parent
            = FindRegKey(tree, std::vector<std::u16string>(path.begin(), path.end() - 1));
        changed = parent->RemoveSubkey(path.back());
        return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS)
        return error;
    // Marks the handles at once. Otherwise one that was not used before the key was created again
    // would quietly refer to the new key.
    for (auto& [value, open] : state.keys) {
        if (open.root == base.root && StartsWithPath(open.path, path))
            open.deleted = true;
    }
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
    LPWSTR keyClass, LPDWORD classSize, FILETIME* lastWriteTime)
{
    if (!name || !nameSize || reserved)
        return ERROR_INVALID_PARAMETER;
    return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const RegKey& found, RegFile& file) -> LSTATUS {
        // Indexes follow the current list, so deleting a subkey moves the later ones down by one.
        if (index >= found.SubkeyCount())
            return ERROR_NO_MORE_ITEMS;
        const LSTATUS error = CopyName(found.SubkeyAt(index).Name(), name, nameSize);
        if (error != ERROR_SUCCESS)
            return error;
        // Keys here have no class, so the caller gets an empty string of length 0.
        if (keyClass && classSize && *classSize > 0)
            keyClass[0] = u'\0';
        if (classSize)
            *classSize = 0;
        // The time belongs to the whole file, so all keys of a root report the same one.
        if (lastWriteTime)
            *lastWriteTime = file.LastWriteTime();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize,
    LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (!valueName || !valueNameSize || reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found, RegFile&) -> LSTATUS {
        if (index >= found.Values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& value = found.Values()[index];
        // The name is copied before the data. If only the data buffer is too small, the name is
        // already written and its size replaced by the length, so a retry has to set that size
        // again.
        const LSTATUS error = CopyName(value.name, valueName, valueNameSize);
        if (error != ERROR_SUCCESS)
            return error;
        if (type)
            *type = value.type;
        return CopyData(value, data, dataSize);
    });
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    // Built from the public calls, each of which locks for itself, so the mutex must not be held
    // here. The walk is not one transaction: what was deleted before an error stays deleted.
    HKEY tree = nullptr;
    LSTATUS error = RegOpenKeyExW(key, subKey ? subKey : u"", 0, KEY_READ | KEY_WRITE, &tree);
    if (error != ERROR_SUCCESS)
        return error;
    // Depth first, always the first subkey: a deletion that fails ends the walk with its error,
    // so a key that cannot go never makes it loop.
    std::vector<HKEY> stack {tree};
    while (!stack.empty() && error == ERROR_SUCCESS) {
        // Room for the 255 characters a Windows key name can have, and the NUL.
        WCHAR name[256];
        DWORD nameSize = 256;
        const LSTATUS listed
            = RegEnumKeyExW(stack.back(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_SUCCESS) {
            HKEY child = nullptr;
            error = RegOpenKeyExW(stack.back(), name, 0, KEY_READ | KEY_WRITE, &child);
            if (error == ERROR_SUCCESS)
                stack.push_back(child);
            continue;
        }
        if (listed != ERROR_NO_MORE_ITEMS) {
            error = listed;
            break;
        }
        // For a tree T with a\b, the stack grows to T, a, b. Then b is empty and T\a deletes it,
        // next T deletes a, and with T alone and empty the loop ends.
        if (stack.size() > 1) {
            // The key is empty now: its parent deletes it by name.
            WCHAR leaf[256];
            DWORD leafSize = 256;
            // Closed before the deletion, which would otherwise leave a dead handle in the table.
            RegCloseKey(stack.back());
            stack.pop_back();
            error = RegEnumKeyExW(
                stack.back(), 0, leaf, &leafSize, nullptr, nullptr, nullptr, nullptr);
            if (error == ERROR_SUCCESS)
                error = RegDeleteKeyW(stack.back(), leaf);
            continue;
        }
        break;
    }
    // After a normal walk only the top handle is left; after an error this closes the whole chain
    // down to where it stopped.
    for (HKEY open : stack)
        RegCloseKey(open);
    if (error != ERROR_SUCCESS)
        return error;
    // Last, the key itself (when one was named; a root keeps existing).
    return subKey && *subKey ? RegDeleteKeyW(key, subKey) : ERROR_SUCCESS;
}
