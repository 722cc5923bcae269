/*
 * Keeps a process-wide table of registry values that callbacks work out, and the callback that
 * answers performance-data queries. Registration stores names as given; a lookup first has the
 * shell folders added, then prepares new entries and compares upper-cased names under one mutex.
 * Callbacks are copied out under that mutex and run after it is released. The registered reset
 * puts back the first performance source that was set.
 */
#include "platform/reg/ComputedValues.h"

#include "platform/base/Platform.h"
#include "platform/base/WideString.h"

#include <cstring>
#include <mutex>

namespace {

struct ComputedValue {
    std::uintptr_t root;
    // As registered, until the first lookup splits and upper-cases them: the values are added by
    // static initialisers, and a program that never asks for one pays for no more than a copy.
    std::u16string keyPath;
    std::vector<std::u16string> path; // upper case
    std::u16string name; // upper case once prepared
    RegComputeFunction compute;
    bool prepared = false;
};

struct ComputedState {
    std::mutex mutex;
    std::vector<ComputedValue> values;
    RegPerformanceSource platformSource;
    RegPerformanceSource source;
};

// The state is a local static so that it is built on first use: static initialisers in other
// source files may register values before the ones here have run.
ComputedState& State()
{
    static ComputedState state;
    return state;
}

// The state for a lookup: the shell folders are added by the first one (outside the lock, which
// adding takes).
ComputedState& LookupState()
{
    static const bool shellFoldersAdded = (RegistryAddShellFolders(), true);
    (void)shellFoldersAdded;
    return State();
}

std::vector<std::u16string> SplitUpper(std::u16string_view path)
{
    std::vector<std::u16string> names;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find(u'\\', at);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > at)
            names.push_back(AsciiUpperCopy(path.substr(at, end - at)));
        at = end + 1;
    }
    return names;
}

std::uintptr_t RootValue(HKEY root)
{
    return reinterpret_cast<std::uintptr_t>(root);
}

// True when path equals the first names of computed, which must already be upper-cased; path may
// be in either case. An empty path matches whatever computed holds, and a path longer than
// computed never matches.
bool SamePrefix(
    const std::vector<std::u16string>& computed, const std::vector<std::u16string>& path)
{
    if (path.size() > computed.size())
        return false;
    for (std::size_t index = 0; index < path.size(); ++index) {
        if (AsciiUpperCopy(path[index]) != computed[index])
            return false;
    }
    return true;
}

// Splits and upper-cases the values added since the last lookup; the state's lock is held.
void PrepareValues(ComputedState& state)
{
    for (ComputedValue& value : state.values) {
        if (value.prepared)
            continue;
        value.path = SplitUpper(value.keyPath);
        value.keyPath = std::u16string();
        value.name = AsciiUpperCopy(value.name);
        value.prepared = true;
    }
}

void ResetSource()
{
    ComputedState& state = State();
    const std::lock_guard lock(state.mutex);
    state.source = state.platformSource;
}

const bool g_registered = [] {
    PlatformRegisterReset(ResetSource);
    return true;
}();

} // namespace

void RegistryAddComputedValue(HKEY root, std::u16string_view keyPath, std::u16string_view valueName,
    RegComputeFunction compute)
{
    ComputedState& state = State();
    const std::lock_guard lock(state.mutex);
    state.values.push_back({RootValue(root), std::u16string(keyPath), {},
        std::u16string(valueName), std::move(compute)});
}

RegComputedData RegTextData(std::u16string_view text)
{
    RegComputedData data;
    data.type = REG_SZ;
    // The resize fills with zero bytes, so the two bytes past the copied text are the terminator:
    // two characters give 6 bytes, of which 4 are copied.
    data.data.resize((text.size() + 1) * sizeof(char16_t));
    std::memcpy(data.data.data(), text.data(), text.size() * sizeof(char16_t));
    return data;
}

void RegistrySetPerformanceData(RegPerformanceSource source)
{
    ComputedState& state = State();
    const std::lock_guard lock(state.mutex);
    // An empty source does not count as the platform's: platformSource stays empty and the next
    // one set takes that place.
    if (!state.platformSource)
        state.platformSource = source;
    state.source = std::move(source);
}

bool RegComputedKeyExists(HKEY root, const std::vector<std::u16string>& path)
{
    ComputedState& state = LookupState();
    const std::lock_guard lock(state.mutex);
    PrepareValues(state);
    for (const ComputedValue& value : state.values) {
        if (value.root == RootValue(root) && SamePrefix(value.path, path))
            return true;
    }
    return false;
}

std::optional<RegComputedData> RegComputedFind(
    HKEY root, const std::vector<std::u16string>& path, std::u16string_view valueName)
{
    RegComputeFunction compute;
    {
        ComputedState& state = LookupState();
        const std::lock_guard lock(state.mutex);
        PrepareValues(state);
        const std::u16string name = AsciiUpperCopy(valueName);
        for (const ComputedValue& value : state.values) {
            // Equal lengths turn the prefix test into a full match. With duplicate registrations
            // the earliest wins, as the search stops there.
            if (value.root == RootValue(root) && value.path.size() == path.size()
                && SamePrefix(value.path, path) && value.name == name) {
                compute = value.compute;
                break;
            }
        }
    }
    // Computed outside the lock: a computation may read files or other registry values.
    return compute ? compute() : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> RegPerformanceData(std::u16string_view valueName)
{
    RegPerformanceSource source;
    {
        ComputedState& state = State();
        const std::lock_guard lock(state.mutex);
        // Copied so that the call below runs without the lock; a source that sets another source
        // would otherwise deadlock.
        source = state.source;
    }
    if (!source)
        return std::nullopt;
    return source(valueName);
}
