/*
 * Converts text between UTF-16 and engine text, UTF-8 or the ANSI code page. The allocating
 * functions work out a worst-case size, get a buffer and pass it to the functions that fill a
 * caller's buffer. Those send engine text through the EngineHooks and everything else through the
 * system's code page calls, then cut the result at a character boundary. An absent hook or a
 * failed code page call yields empty text, not an error code.
 */
#include "framework/base/TextEncoding.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "platform/base/CodePage.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Longest engine-text form of one UTF-16 unit (a "\uXXXX" escape), with room to spare.
constexpr std::size_t kMaxEngineCharBytes = 8;

// kEncodingEngine must be branched off before this call, because it would be taken for the ANSI
// page like any other code.
UINT CodePageOf(INT encoding)
{
    return encoding == kEncodingUtf8 ? CP_UTF8 : CP_ACP;
}

// The first call measures and the second converts. Passing the length explicitly keeps a
// terminator out of the count. Empty, oversized or unconvertible text gives an empty string.
std::string EncodeCodePage(std::u16string_view text, UINT codePage)
{
    std::string result;
    if (text.empty() || text.size() > INT_MAX / 4)
        return result;
    const int length = static_cast<int>(text.size());
    const int needed
        = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return result;
    result.resize(static_cast<std::size_t>(needed));
    const int written = WideCharToMultiByte(
        codePage, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

std::u16string DecodeCodePage(std::string_view text, UINT codePage)
{
    std::u16string result;
    if (text.empty() || text.size() > INT_MAX)
        return result;
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return result;
    result.resize(static_cast<std::size_t>(needed));
    const int written
        = MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), needed);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

// Copies as many whole characters of text as fit before the terminator (a UTF-8 sequence is one
// character; in a single-byte code page every byte is).
void CopyWholeCharacters(std::string_view text, UINT codePage, char* destination, std::size_t size)
{
    // CP_ACP only stands for the system's page, so GetACP has to tell whether multi-byte sequences
    // must be kept together.
    const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
    std::size_t used = 0;
    while (used < text.size()) {
        const auto lead = static_cast<unsigned char>(text[used]);
        // The lead byte gives the sequence length. With size 4 and characters of 1, 2 and 3 bytes,
        // the first two fill the 3 usable bytes and the third is dropped whole.
        std::size_t length = !utf8 || lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length > text.size() - used)
            length = text.size() - used;
        // size must be at least 1, since size - 1 is unsigned; WideToNarrow has already turned
        // smaller sizes away.
        if (used + length > size - 1)
            break;
        used += length;
    }
    std::memcpy(destination, text.data(), used);
    destination[used] = 0;
}

std::u16string DecodeNarrow(std::string_view text, INT encoding)
{
    if (encoding != kEncodingEngine)
        return DecodeCodePage(text, CodePageOf(encoding));
    std::u16string result;
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.toWide || text.empty())
        return result;
    // An engine character never decodes to more units than it has bytes.
    result.resize(text.size() + 1);
    // The hook takes a terminated C string, which a string_view does not promise to be.
    std::string terminated(text);
    hooks.toWide(terminated.c_str(), result.data(), result.data() + result.size());
    // The buffer was sized for the worst case, so the unused zeros after the decoded text are
    // trimmed here.
    result.resize(std::char_traits<WCHAR>::length(result.c_str()));
    return result;
}

} // namespace

char* WideToNarrow(const WCHAR* text, char* destination, INT size, INT encoding)
{
    if (!destination || size <= 0)
        return destination;
    // Terminated at once, so the early return without an encoder still leaves valid empty text.
    destination[0] = 0;
    const std::u16string_view wide = WideView(text);
    if (encoding != kEncodingEngine) {
        const UINT codePage = CodePageOf(encoding);
        CopyWholeCharacters(
            EncodeCodePage(wide, codePage), codePage, destination, static_cast<std::size_t>(size));
        return destination;
    }
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.encodeChar)
        return destination;
    // Each character is encoded on its own and kept only when it fits whole before the
    // terminator, so an escape is never cut.
    std::size_t used = 0;
    char scratch[kMaxEngineCharBytes];
    for (const WCHAR unit : wide) {
        const char* end = hooks.encodeChar(scratch, unit, scratch + sizeof scratch);
        const auto length = static_cast<std::size_t>(end - scratch);
        // With size 8, a 1-byte character and a 6-byte escape fill all 7 usable bytes; the next
        // character ends the loop, even if a later one is shorter.
        if (used + length > static_cast<std::size_t>(size) - 1)
            break;
        std::memcpy(destination + used, scratch, length);
        used += length;
    }
    destination[used] = 0;
    return destination;
}

char* WideToNarrowAlloc(const WCHAR* text, char** out, INT encoding)
{
    if (out)
        *out = nullptr;
    if (!text)
        return nullptr;
    const std::size_t length = WideLength(text);
    // Engine escapes take up to six bytes per unit, UTF-8 three (a surrogate pair four).
    const std::size_t perUnit = encoding == kEncodingEngine ? 6 : 3;
    // Keeps length * perUnit + 1 within INT, the type WideToNarrow takes. Ten units need 61 bytes
    // as engine text and 31 otherwise.
    if (length > (INT_MAX - 1) / perUnit)
        return nullptr;
    const std::size_t size = length * perUnit + 1;
    char* buffer = KvAllocNarrow(size);
    if (!buffer)
        return nullptr;
    WideToNarrow(text, buffer, static_cast<INT>(size), encoding);
    if (out)
        *out = buffer;
    return buffer;
}

WCHAR* NarrowToWide(const char* text, WCHAR* destination, INT size, INT encoding)
{
    if (!destination || size <= 0)
        return destination;
    const std::u16string wide
        = DecodeNarrow(text ? std::string_view(text) : std::string_view(), encoding);
    std::u16string_view fitting(wide);
    // With size 4, two letters and a surrogate pair make 4 units. The cut to 3 leaves a lone high
    // half, which is dropped too, so only the two letters remain.
    if (fitting.size() >= static_cast<std::size_t>(size)) {
        fitting = fitting.substr(0, static_cast<std::size_t>(size) - 1);
        if (!fitting.empty() && fitting.back() >= 0xD800 && fitting.back() <= 0xDBFF)
            fitting.remove_suffix(1); // never half a surrogate pair
    }
    CopyBounded(destination, fitting, size);
    return destination;
}

WCHAR* NarrowToWideAlloc(const char* text, WCHAR** out, INT encoding)
{
    if (out)
        *out = nullptr;
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    if (length >= INT_MAX)
        return nullptr;
    // One unit per byte is enough: a 4-byte UTF-8 sequence, for instance, becomes just 2 units.
    WCHAR* buffer = KvAllocWide(length + 1);
    if (!buffer)
        return nullptr;
    NarrowToWide(text, buffer, static_cast<INT>(length + 1), encoding);
    if (out)
        *out = buffer;
    return buffer;
}
