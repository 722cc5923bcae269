/*
 * Lists running processes and their loaded modules, finds which process has a given file loaded,
 * and lets a script react when that blocks a deletion. InitProcessApi picks the enumerators for
 * the platform and keeps them in g_api: performance data and psapi on NT, tool help snapshots
 * elsewhere. A process list maps a decimal id to a name; the search walks such a list, asks
 * g_api.enumModules about each process and compares file paths. DeleteFileWithEventW runs this
 * whole chain after each refused attempt. Before InitProcessApi the search finds nothing, so a
 * refused deletion then ends without an event.
 */
#include "framework/system/Processes.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextValues.h"
#include "framework/system/AnsiPath.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"
#include "platform/module/Module.h"
#include "platform/proc/Privileges.h"
#include "platform/proc/Process.h"
#include "platform/proc/ToolHelp.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/sysinfo/Version.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using EnumProcessesFunction = void (*)(CKvMapStringToString*);
using EnumModulesFunction = bool (*)(DWORD, CKvPointerArray*);
using EnumProcessModulesEntry = BOOL (*)(HANDLE, HMODULE*, DWORD, LPDWORD);
using GetModuleFileNameExEntry = DWORD (*)(HANDLE, HMODULE, LPWSTR, DWORD);
using SnapshotEntry = HANDLE (*)(DWORD, DWORD);
using ProcessEntry = BOOL (*)(HANDLE, LPPROCESSENTRY32W);
using ModuleEntry = BOOL (*)(HANDLE, LPMODULEENTRY32W);

constexpr INT kMaxModules = 1024;
constexpr INT kHolderBuckets = 100;
constexpr DWORD kPathUnits = MAX_PATH;
constexpr std::size_t kPerfDataStart = 51'200;
constexpr std::size_t kPerfDataStep = 25'600;
// Upper bound on the instances walked, whatever count the data claims; processes after the 256th
// are not listed.
constexpr LONG kMaxInstances = 256;
constexpr DWORD kMaxCounters = 1024;
// The counter names of language 9 (English).
constexpr const WCHAR* kPerflibKey
    = u"software\\microsoft\\windows nt\\currentversion\\perflib\\009";
// Offsets in the performance-data block, its object type, counter definitions and instances.
constexpr std::size_t kBlockHeaderLength = 24;
// The kObject offsets count from the start of the object type, the kCounter ones from each counter
// definition and the kInstance ones from each instance.
constexpr std::size_t kObjectDefinitionLength = 4;
constexpr std::size_t kObjectHeaderLength = 8;
constexpr std::size_t kObjectNumCounters = 32;
constexpr std::size_t kObjectNumInstances = 40;
constexpr std::size_t kCounterNameIndex = 4;
constexpr std::size_t kCounterOffset = 36;
constexpr std::size_t kInstanceNameOffset = 16;
constexpr std::size_t kInstanceNameLength = 20;

// The chosen enumerators and the entry points they call. The entry points are valid only while
// library stays loaded, so both are dropped together.
struct ProcessApi {
    bool initialised = false;
    HMODULE library = nullptr;
    EnumProcessesFunction enumProcesses = nullptr;
    EnumModulesFunction enumModules = nullptr;
    EnumProcessModulesEntry enumProcessModules = nullptr;
    GetModuleFileNameExEntry getModuleFileNameEx = nullptr;
    SnapshotEntry createSnapshot = nullptr;
    ProcessEntry process32First = nullptr;
    ProcessEntry process32Next = nullptr;
    ModuleEntry module32First = nullptr;
    ModuleEntry module32Next = nullptr;
};

// Every pointer is null before InitProcessApi and after FreeProcessApi, and the functions below
// test the ones they need before calling them.
ProcessApi g_api;

// A missing export gives a null pointer. The compiler cannot check the cast, so Function must
// match the export's real signature.
template <typename Function> Function Bind(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(GetProcAddress(library, name));
}

bool IsNt()
{
    OSVERSIONINFOW info {};
    // GetVersionExW fails unless the size is set first; a failure counts as not NT.
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The decimal form is the key of the process maps: 1234 becomes "1234", and WideToInt turns it
// back when the id is needed.
std::u16string IdText(DWORD id)
{
    return Utf8ToWide(std::to_string(id));
}

// The process name of an executable path: its file name, keeping the extension only when it is
// ".exe" or ".dll" (in any case).
std::u16string ProcessName(std::u16string_view path)
{
    std::u16string name(PathFileName(path));
    // Only the last dot counts: "a.b.tmp" becomes "a.b", while "a.b.exe" stays whole.
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        const std::u16string extension = AsciiUpperCopy(name.substr(dot));
        if (extension != u".EXE" && extension != u".DLL")
            name.resize(dot);
    }
    return name;
}

// The canonical path of a file, empty when it cannot be found.
std::u16string ShortPath(const WCHAR* path)
{
    if (!path || !*path)
        return {};
    WCHAR buffer[kPathUnits];
    // When the buffer is too small the call returns the size it needs, so a length of kPathUnits
    // or more means nothing usable was written.
    const DWORD length = GetShortPathNameW(path, buffer, kPathUnits);
    return length > 0 && length < kPathUnits ? std::u16string(buffer, length) : std::u16string();
}

void AddModule(CKvPointerArray* modules, std::u16string_view path)
{
    // The upper-cased text is a temporary that dies with this statement, so the array is given a
    // duplicate.
    modules->Add(KvDuplicateWide(AsciiUpperCopy(path)));
}

// The performance data names the counters by index: "process" is the object of the process list
// and "id process" the counter that holds each process's id.
bool ReadCounterNames(std::u16string& objectIndex, DWORD& counterIndex)
{
    RegKeyOwner key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPerflibKey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    std::u16string names;
    if (RegQueryValueExW(key.Get(), u"Counters", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        // The size is in bytes. The extra unit keeps the text terminated even if the stored value
        // is not: 10 bytes give 6 units. Should the value grow between the two queries, the second
        // one fails and the names are dropped.
        names.assign(size / sizeof(WCHAR) + 1, u'\0');
        if (RegQueryValueExW(
                key.Get(), u"Counters", nullptr, nullptr, reinterpret_cast<BYTE*>(names.data()), &size)
            != ERROR_SUCCESS)
            names.clear();
    }
    // Pairs of index and name, each text terminated; the walk never leaves the text.
    std::size_t at = 0;
    // Returns the text at the cursor and steps over its terminator: in "2", "System" the cursor
    // goes from 0 to 2 and then to 9. At the end it may pass the size, where substr would throw,
    // so the loop checks it before each call.
    const auto next = [&]() {
        const std::size_t end = std::min(names.find(u'\0', at), names.size());
        std::u16string text = names.substr(at, end - at);
        at = end + 1;
        return text;
    };
    while (at < names.size()) {
        const std::u16string index = next();
        // An empty index is the extra terminator that closes the list.
        if (index.empty() || at >= names.size())
            break;
        const std::u16string name = next();
        // The first match wins. The object index stays text because it becomes the value name of
        // the performance query, while the counter index is compared with numbers in the data.
        if (_wcsicmp(name.c_str(), u"process") == 0 && objectIndex.empty())
            objectIndex = index;
        else if (_wcsicmp(name.c_str(), u"id process") == 0 && counterIndex == 0)
            counterIndex = static_cast<DWORD>(WideToInt(index.c_str()));
    }
    return !objectIndex.empty() && counterIndex != 0;
}

// A little-endian DWORD at offset, when the data holds it.
bool ReadDword(std::span<const BYTE> data, std::size_t offset, DWORD& value)
{
    // The first test must come first, because the unsigned subtraction would wrap for an offset
    // past the end. With 10 bytes, offset 6 passes and offset 8 is refused.
    if (offset > data.size() || data.size() - offset < sizeof(DWORD))
        return false;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return true;
}

// The processes of the first object type of a performance-data block: every offset and length
// is checked against the block, so damaged data ends the walk instead of reading outside it.
void ReadPerfInstances(
    std::span<const BYTE> data, DWORD counterIndex, CKvMapStringToString* processes)
{
    constexpr std::u16string_view signature = u"PERF";
    if (data.size() < signature.size() * sizeof(WCHAR)
        || std::memcmp(data.data(), signature.data(), signature.size() * sizeof(WCHAR)) != 0)
        return;
    DWORD headerLength = 0;
    if (!ReadDword(data, kBlockHeaderLength, headerLength))
        return;
    // The object type follows the block header. After its own header come the counter definitions,
    // then the instances, each followed by its counter block.
    const std::size_t object = headerLength;
    DWORD definitionLength = 0, objectHeaderLength = 0, counters = 0, instancesValue = 0;
    if (!ReadDword(data, object + kObjectDefinitionLength, definitionLength)
        || !ReadDword(data, object + kObjectHeaderLength, objectHeaderLength)
        || !ReadDword(data, object + kObjectNumCounters, counters)
        || !ReadDword(data, object + kObjectNumInstances, instancesValue))
        return;
    // Find the offset of the process-id counter within each counter block.
    std::optional<DWORD> counterOffset;
    std::size_t definition = object + objectHeaderLength;
    for (DWORD counter = 0; counter < counters && counter < kMaxCounters; ++counter) {
        DWORD length = 0, nameIndex = 0, offset = 0;
        // A zero length would keep the walk on the same definition, so it counts as damage.
        if (!ReadDword(data, definition, length) || length == 0
            || !ReadDword(data, definition + kCounterNameIndex, nameIndex)
            || !ReadDword(data, definition + kCounterOffset, offset))
            return;
        if (nameIndex == counterIndex) {
            // This offset is relative to a counter block, so one lookup here serves every instance
            // below.
            counterOffset = offset;
            break;
        }
        definition += length;
    }
    if (!counterOffset)
        return;
    // Signed on purpose: an object type without instances reports -1, and the loop is then
    // skipped.
    const LONG instances = static_cast<LONG>(instancesValue);
    // definitionLength covers the object header and all its counter definitions, so adding it
    // lands on the first instance.
    std::size_t instance = object + definitionLength;
    for (LONG visited = 0; visited < instances && visited < kMaxInstances; ++visited) {
        DWORD length = 0, nameOffset = 0, nameLength = 0;
        if (!ReadDword(data, instance, length) || length == 0
            || !ReadDword(data, instance + kInstanceNameOffset, nameOffset)
            || !ReadDword(data, instance + kInstanceNameLength, nameLength))
            return;
        const std::size_t nameStart = instance + nameOffset;
        if (nameStart > data.size() || data.size() - nameStart < nameLength)
            return;
        std::u16string name(nameLength / sizeof(WCHAR), u'\0');
        std::memcpy(name.data(), data.data() + nameStart, name.size() * sizeof(WCHAR));
        // The stored length includes the terminator: 16 bytes for "notepad" make 8 units, cut here
        // to 7.
        name.resize(WideLength(name.c_str()));
        // An instance at 1000 with length 64 has its counter block at 1064. With counter offset 8
        // the id is read at 1072, and a block length of 40 puts the next instance at 1104.
        const std::size_t block = instance + length;
        DWORD blockLength = 0, id = 0;
        if (!ReadDword(data, block, blockLength) || blockLength == 0
            || !ReadDword(data, block + *counterOffset, id))
            return;
        // "_Total" is the sum over all instances and id 0 the idle process; neither is a process a
        // caller could act on, and 0 also means "none" in GetProcessUsingFileW.
        if (name != u"_Total" && id != 0)
            SetMapString(processes, IdText(id).c_str(), name.c_str());
        instance = block + blockLength;
    }
}

} // namespace

// Calling it again releases the previous library first. On NT the result tells only whether the
// debug privilege was enabled; the enumerators are set either way, so false does not mean that
// listing is impossible.
bool InitProcessApi()
{
    if (g_api.initialised)
        FreeProcessApi();
    if (IsNt()) {
        g_api.library = LoadLibraryW(u"psapi.dll");
        // Set even without psapi.dll, since the process list needs only the registry; module
        // listing checks its entry points itself.
        g_api.enumProcesses = EnumProcessesPerfData;
        g_api.enumModules = EnumProcessModulesPsapi;
        if (g_api.library) {
            g_api.enumProcessModules
                = Bind<EnumProcessModulesEntry>(g_api.library, "EnumProcessModules");
            g_api.getModuleFileNameEx
                = Bind<GetModuleFileNameExEntry>(g_api.library, "GetModuleFileNameExW");
        }
        // Set before the token steps, which may return early, so that the next InitProcessApi
        // still frees the library.
        g_api.initialised = true;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
            return false;
        // With this privilege OpenProcess can also reach processes of other accounts, whose
        // modules would otherwise stay unread.
        const bool enabled = EnableDebugPrivilege(token);
        CloseHandle(token);
        return enabled;
    }
    g_api.library = LoadLibraryW(u"kernel32.dll");
    // The lambda drops the bool result to fit the void signature shared with the performance-data
    // enumerator.
    g_api.enumProcesses = [](CKvMapStringToString* processes) { EnumProcessesToolhelp(processes); };
    g_api.enumModules = EnumProcessModulesToolhelp;
    if (g_api.library) {
        g_api.createSnapshot = Bind<SnapshotEntry>(g_api.library, "CreateToolhelp32Snapshot");
        g_api.process32First = Bind<ProcessEntry>(g_api.library, "Process32FirstW");
        g_api.process32Next = Bind<ProcessEntry>(g_api.library, "Process32NextW");
        g_api.module32First = Bind<ModuleEntry>(g_api.library, "Module32FirstW");
        g_api.module32Next = Bind<ModuleEntry>(g_api.library, "Module32NextW");
    }
    g_api.initialised = true;
    return true;
}

// The library is freed before the reset, which forgets its handle. The result is false when no
// library was loaded, and the cleared pointers keep later calls from jumping into unloaded code.
bool FreeProcessApi()
{
    const bool freed = g_api.library && FreeLibrary(g_api.library);
    g_api = ProcessApi {};
    return freed;
}

bool EnableDebugPrivilege(HANDLE token)
{
    TOKEN_PRIVILEGES privileges {};
    privileges.PrivilegeCount = 1;
    if (!LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &privileges.Privileges[0].Luid))
        return false;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
    // AdjustTokenPrivileges reports success even when the token does not hold the privilege; only
    // the last error shows that it was not assigned.
    return GetLastError() == ERROR_SUCCESS;
}

void EnumProcessesPerfData(CKvMapStringToString* processes)
{
    if (!processes)
        return;
    // Emptied before anything can fail, so an early return leaves an empty list and not an old
    // one.
    processes->RemoveAll();
    std::u16string objectIndex;
    DWORD counterIndex = 0;
    if (!ReadCounterNames(objectIndex, counterIndex))
        return;
    std::vector<BYTE> data(kPerfDataStart);
    for (;;) {
        std::fill(data.begin(), data.end(), BYTE {0});
        // Set anew each round, because a performance query that runs out of room does not report
        // the size it needs. The buffer therefore grows by fixed steps: 51,200, 76,800, 102,400
        // bytes and so on.
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = RegQueryValueExW(
            HKEY_PERFORMANCE_DATA, objectIndex.c_str(), nullptr, nullptr, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(data.size() + kPerfDataStep);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return;
        // Cut to the bytes received, so that the bounds checks in ReadPerfInstances also refuse
        // the unused tail.
        data.resize(std::min<std::size_t>(size, data.size()));
        break;
    }
    RegCloseKey(HKEY_PERFORMANCE_DATA);
    ReadPerfInstances(data, counterIndex, processes);
}

// False means that no snapshot could be taken, and the map is then empty.
bool EnumProcessesToolhelp(CKvMapStringToString* processes)
{
    if (!processes)
        return false;
    processes->RemoveAll();
    if (!g_api.createSnapshot || !g_api.process32First || !g_api.process32Next)
        return false;
    const HANDLE snapshot = g_api.createSnapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry {};
    // Process32FirstW fails unless the structure's size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = g_api.process32First(snapshot, &entry); more;
         more = g_api.process32Next(snapshot, &entry)) {
        SetMapString(
            processes, IdText(entry.th32ProcessID).c_str(), ProcessName(entry.szExeFile).c_str());
    }
    CloseHandle(snapshot);
    return true;
}

// Id 0 stands for the current process. True requires at least one module path, so a process that
// cannot be opened and one that yields no paths look the same to the caller.
bool EnumProcessModulesPsapi(DWORD processId, CKvPointerArray* modules)
{
    if (!modules)
        return false;
    modules->RemoveAll(true);
    if (!g_api.enumProcessModules || !g_api.getModuleFileNameEx)
        return false;
    HANDLE process = GetCurrentProcess();
    if (processId != 0) {
        process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        if (!process)
            return false;
    }
    std::vector<HMODULE> handles(kMaxModules);
    DWORD needed = 0;
    if (g_api.enumProcessModules(process, handles.data(),
            static_cast<DWORD>(handles.size() * sizeof(HMODULE)), &needed)) {
        // needed tells how much room all modules would take, which can exceed the buffer: with
        // 1,500 modules only the first 1,024 handles were written.
        const std::size_t count = std::min<std::size_t>(needed / sizeof(HMODULE), handles.size());
        for (std::size_t index = 0; index < count; ++index) {
            WCHAR path[kPathUnits];
            const DWORD length
                = g_api.getModuleFileNameEx(process, handles[index], path, kPathUnits);
            if (length > 0)
                AddModule(modules, std::u16string_view(path, length));
        }
    }
    // The current process is used through a pseudo handle, so only a handle from OpenProcess has
    // to be closed.
    if (processId != 0)
        CloseHandle(process);
    return modules->GetCount() > 0;
}

bool EnumProcessModulesToolhelp(DWORD processId, CKvPointerArray* modules)
{
    if (!modules)
        return false;
    modules->RemoveAll(true);
    if (!g_api.createSnapshot || !g_api.module32First || !g_api.module32Next)
        return false;
    // Id 0 means the current process here too, as in the psapi version.
    const HANDLE snapshot = g_api.createSnapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = g_api.module32First(snapshot, &entry); more;
         more = g_api.module32Next(snapshot, &entry))
        AddModule(modules, entry.szExePath);
    CloseHandle(snapshot);
    return modules->GetCount() > 0;
}

// Adds to holders each listed process that has file loaded, under the same id and name. It does
// not empty holders first, and it moves the enumeration position of processes, so the caller must
// not be walking that map.
bool FindProcessesWithModuleW(
    CKvMapStringToString* processes, CKvMapStringToString* holders, const WCHAR* file)
{
    if (!processes || !holders)
        return false;
    // Both sides go through ShortPath and upper case, so long and 8.3 spellings of one file match.
    // An empty target has to end the search, because modules whose path cannot be resolved give an
    // empty text too and would all match.
    const std::u16string target = AsciiUpperCopy(ShortPath(file));
    if (target.empty() || !g_api.enumModules)
        return false;
    bool found = false;
    CKvPointerArray modules(true);
    processes->Reset();
    while (processes->HasMoreElements()) {
        const WCHAR* id = nullptr;
        void* name = nullptr;
        processes->NextElement(&id, &name);
        // A process whose modules cannot be read is skipped and the search goes on. Both
        // enumerators empty the array first, so no entries carry over from the process before.
        if (!g_api.enumModules(static_cast<DWORD>(WideToInt(id)), &modules))
            continue;
        for (INT index = 0; index < modules.GetCount(); ++index) {
            const auto* module = static_cast<const WCHAR*>(modules.GetAt(index, true));
            if (AsciiUpperCopy(ShortPath(module)) == target) {
                SetMapString(holders, id, static_cast<const WCHAR*>(name));
                found = true;
                break;
            }
        }
    }
    return found;
}

bool FindProcessesWithModuleA(
    CKvMapStringToString* processes, CKvMapStringToString* holders, const char* file)
{
    // The converted text is a temporary that lives until the call returns, which is long enough
    // for the search.
    return FindProcessesWithModuleW(processes, holders, WideFromAnsi(file).c_str());
}

// Returns 0 when no process is found. If several hold the file, the result is the one that holders
// enumerates first. processes must already be filled, since nothing here lists them.
DWORD GetProcessUsingFileW(const WCHAR* file, CKvMapStringToString* processes)
{
    CKvMapStringToString holders(kHolderBuckets);
    if (!FindProcessesWithModuleW(processes, &holders, file))
        return 0;
    holders.Reset();
    const WCHAR* id = nullptr;
    void* name = nullptr;
    // The search returned true, so holders has at least one entry to give.
    holders.NextElement(&id, &name);
    return static_cast<DWORD>(WideToInt(id));
}

DWORD GetProcessUsingFileA(const char* file, CKvMapStringToString* processes)
{
    return GetProcessUsingFileW(WideFromAnsi(file).c_str(), processes);
}

void DeleteFileWithEventW(const WCHAR* path)
{
    for (;;) {
        // The last error is read straight after the failed deletion, before another call can
        // change it. Anything but a denied access, such as a missing file, ends the function
        // without an event.
        if (DeleteFileW(path) || GetLastError() != ERROR_ACCESS_DENIED)
            return;
        // Listed afresh each round, since the holder may have ended or another process may have
        // loaded the file in the meantime.
        CKvMapStringToString processes(kHolderBuckets);
        if (g_api.enumProcesses)
            g_api.enumProcesses(&processes);
        const DWORD holder = GetProcessUsingFileW(path, &processes);
        // With no known holder, or when this program itself is the holder, the event is not
        // raised.
        if (holder == 0 || holder == GetCurrentProcessId())
            return;
        CKvAppSI* script = CKvAppSI::Get();
        if (!script)
            return;
        // The handler reads these two variables, so they must be set before the event and freed
        // only after it returns.
        script->SetVariableInt(u"error", static_cast<INT>(ERROR_ACCESS_DENIED));
        script->SetVariable(u"processName", processes.GetText(IdText(holder).c_str()));
        const bool handled = script->FireEvent(u"onSystemFileDeleteError", nullptr, false);
        script->FreeVariable(u"error");
        script->FreeVariable(u"processName");
        // A handled event leads to another attempt, so a handler that closes the holder gets the
        // file deleted in the next round; an unhandled one leaves the file in place.
        if (!handled || script->GetScriptContext() == 2)
            return;
    }
}

void DeleteFileWithEventA(const char* path)
{
    DeleteFileWithEventW(WideFromAnsi(path).c_str());
}
