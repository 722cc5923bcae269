/*
 * Keeps string, accelerator and dialog tables in process-wide lists and serves the load calls that
 * look them up. Registration and lookup meet in one Tables object under its mutex; a lookup copies
 * a small view or pointer out while locked and works on it afterwards. Registration must therefore
 * come before the load. Accelerators go one step further: loading makes a heap copy behind a
 * handle, which TranslateAcceleratorW reads until DestroyAcceleratorTable frees it.
 */
#include "platform/win/ResourceTables.h"

#include "platform/base/CodePage.h"
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <typename Value> struct Registered {
    HINSTANCE module;
    UINT id;
    Value value;
};

struct Tables {
    std::mutex mutex;
    std::vector<Registered<std::u16string_view>> strings;
    std::vector<Registered<std::span<const ACCEL>>> accelerators;
    std::vector<Registered<const DialogTemplate*>> dialogs;
};

Tables& State()
{
    // Never deleted, so the tables can still be used while static destructors run at exit.
    static Tables* tables = new Tables; // registered from static initialisers of any module
    return *tables;
}

// The module's own entry first, then the program's.
template <typename Value>
const Value* Lookup(const std::vector<Registered<Value>>& entries, HINSTANCE module, UINT id)
{
    // A null-module match is just remembered, because the module's own entry may come later in the
    // list. The result points into the vector, so callers must read it before releasing the mutex:
    // a later Replace can move or erase the entry.
    const Registered<Value>* fallback = nullptr;
    for (const Registered<Value>& entry : entries) {
        if (entry.id != id)
            continue;
        if (entry.module == module)
            return &entry.value;
        if (!entry.module && !fallback)
            fallback = &entry;
    }
    return fallback ? &fallback->value : nullptr;
}

std::optional<UINT> IdOf(LPCWSTR name)
{
    // The id travels in the pointer value itself and the name is never dereferenced: the value 101
    // gives id 101, while 0x10000 gives none.
    const auto value = reinterpret_cast<ULONG_PTR>(name);
    if (value == 0 || value >= 0x10000)
        return std::nullopt; // resources are numbered
    return UINT(value);
}

template <typename Value>
void Replace(std::vector<Registered<Value>>& entries, HINSTANCE module, UINT id, Value value)
{
    // Dropping the old entry first makes the last registration win; Lookup takes the first match
    // and would otherwise go on finding the old value.
    std::erase_if(entries, [&](const auto& entry) { return entry.module == module && entry.id == id; });
    entries.push_back(Registered<Value> {module, id, value});
}

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

} // namespace

void RegisterStringTable(HINSTANCE module, std::span<const StringTableEntry> strings)
{
    Tables& tables = State();
    const std::lock_guard lock(tables.mutex);
    for (const StringTableEntry& entry : strings)
        Replace(tables.strings, module, entry.id, std::u16string_view(entry.text ? entry.text : u""));
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size)
{
    std::u16string_view text;
    {
        Tables& tables = State();
        const std::lock_guard lock(tables.mutex);
        const std::u16string_view* found = Lookup(tables.strings, module, id);
        if (!found) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            if (buffer && size > 0)
                buffer[0] = 0;
            return 0;
        }
        // Copies the view, not the characters; those belong to the registered table and are read
        // after the lock is gone.
        text = *found;
    }
    if (!buffer)
        return 0;
    if (size == 0) {
        // The read-only text itself, as Windows hands out a pointer into the resource.
        *reinterpret_cast<const char16_t**>(buffer) = text.data();
        return int(text.size());
    }
    if (size < 0)
        return 0;
    // One unit is kept back for the terminator: with size 5 and a text of 8 units, count is 4. If
    // the fourth unit is a high surrogate, the check below lowers it to 3.
    std::size_t count = std::min<std::size_t>(text.size(), std::size_t(size - 1));
    if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
        --count; // never half a surrogate pair
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return int(count);
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const char16_t* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return 0;
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string converted(std::size_t(std::max(needed, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, converted.data(), needed, nullptr, nullptr);
    // Cut on a character boundary: convert fewer units until the bytes fit.
    int units = length;
    // With size 4 and three characters of two bytes each, the 6 bytes shrink to 4 and then to 2,
    // which fits the 3 left beside the terminator. At 0 units the result is empty.
    while (int(converted.size()) > size - 1 && units > 0) {
        --units;
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
        converted.resize(std::size_t(std::max(bytes, 0)));
        WideCharToMultiByte(CP_ACP, 0, text, units, converted.data(), bytes, nullptr, nullptr);
    }
    std::copy(converted.begin(), converted.end(), buffer);
    buffer[converted.size()] = 0;
    return int(converted.size());
}

void RegisterAcceleratorTable(HINSTANCE module, UINT id, std::span<const ACCEL> table)
{
    Tables& tables = State();
    const std::lock_guard lock(tables.mutex);
    Replace(tables.accelerators, module, id, table);
}

HACCEL LoadAcceleratorsW(HINSTANCE module, LPCWSTR name)
{
    const std::optional<UINT> id = IdOf(name);
    std::span<const ACCEL> table;
    {
        Tables& tables = State();
        const std::lock_guard lock(tables.mutex);
        const std::span<const ACCEL>* found = id ? Lookup(tables.accelerators, module, *id) : nullptr;
        if (!found) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        table = *found;
    }
    // Called after the lock is released. A table registered with no entries is found but still
    // ends in null, with ERROR_INVALID_PARAMETER.
    return CreateAcceleratorTableW(table.data(), int(table.size()));
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto table = std::make_unique<AcceleratorTable>();
    table->entries.assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(table.release()); // freed by DestroyAcceleratorTable
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    if (!table)
        return FALSE;
    delete reinterpret_cast<AcceleratorTable*>(table);
    return TRUE;
}

int TranslateAcceleratorW(HWND window, HACCEL handle, MSG* message)
{
    if (!window || !handle || !message)
        return FALSE;
    const bool isKey = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
    const bool isChar = message->message == WM_CHAR || message->message == WM_SYSCHAR;
    if (!isKey && !isChar)
        return FALSE;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const auto* table = reinterpret_cast<const AcceleratorTable*>(handle);
    for (const ACCEL& entry : table->entries) {
        const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        if (virtualKey != isKey || entry.key != WORD(message->wParam))
            continue;
        // Modifiers must match both ways: an entry for Ctrl+S does not fire while Ctrl+Shift+S is
        // held.
        if (virtualKey
            && (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control
                || ((entry.fVirt & FALT) != 0) != alt))
            continue;
        // Shift and Ctrl have already shaped the character that arrives, so for character entries
        // Alt alone is compared.
        if (!virtualKey && ((entry.fVirt & FALT) != 0) != alt)
            continue;
        // SendMessageW returns once the window has handled the command. The table is not read
        // after that, and later entries that also match are not tried.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

void RegisterDialogTemplate(HINSTANCE module, UINT id, const DialogTemplate& dialog)
{
    Tables& tables = State();
    const std::lock_guard lock(tables.mutex);
    Replace(tables.dialogs, module, id, &dialog);
}

const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCWSTR name)
{
    const std::optional<UINT> id = IdOf(name);
    Tables& tables = State();
    const std::lock_guard lock(tables.mutex);
    const DialogTemplate* const* found = id ? Lookup(tables.dialogs, module, *id) : nullptr;
    if (!found) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Returns the registered address rather than the slot in the vector, so later registrations do
    // not disturb a template already handed out.
    return *found;
}
