/*
 * Builds the allocating and narrow text operations on the few a component must supply: GetText,
 * GetTextLength, SetText and AppendText. Reads fetch UTF-16 first and convert it afterwards;
 * narrow writes convert first and then take the wide path. The wide text in between lives only for
 * the length of the call.
 */
#include "toolkit/models/CKvTextDataModel.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"

#include <vector>

WCHAR* CKvTextDataModel::GetTextAlloc(WCHAR** out, INT size)
{
    if (size < 0)
        size = GetTextLength() + 1;
    // One unit more than size keeps the terminator at buffer[size] in bounds: a whole text of 5
    // units gives size 6 and a buffer of 7.
    WCHAR* buffer = KvAllocWide(static_cast<std::size_t>(size) + 1);
    if (buffer) {
        // GetText writes nothing for size 0, so the buffer must already hold an empty text.
        buffer[0] = 0;
        GetText(buffer, size);
        buffer[size] = 0;
    }
    if (out)
        *out = buffer;
    return buffer;
}

char* CKvTextDataModel::GetTextNarrowAlloc(char** out, INT size, INT encoding)
{
    const KvWideText wide(GetTextAlloc(nullptr, size));
    char* narrow = wide ? WideToNarrowAlloc(wide.get(), nullptr, encoding) : nullptr;
    if (out)
        *out = narrow;
    return narrow;
}

WCHAR* CKvTextDataModel::GetTextCopy()
{
    return GetTextAlloc(nullptr, -1);
}

char* CKvTextDataModel::GetTextNarrow(char* buffer, INT size, INT encoding)
{
    if (!buffer || size < 1)
        return buffer;
    std::vector<WCHAR> wide(static_cast<std::size_t>(size), 0);
    GetText(wide.data(), size);
    // Ends the text for the conversion even if a component's GetText filled the whole buffer.
    wide.back() = 0;
    return WideToNarrow(wide.data(), buffer, size, encoding);
}

void CKvTextDataModel::SetEngineText(const char* text, bool notify, INT)
{
    if (!text) {
        SetText(nullptr, notify);
        return;
    }
    const KvWideText wide(NarrowToWideAlloc(text, nullptr, kEncodingEngine));
    SetText(wide.get(), notify);
}

void CKvTextDataModel::AppendNarrowText(const char* text, const char* separator, INT encoding)
{
    // A nullptr stays nullptr, so AppendText itself decides what a missing text or separator
    // means.
    const KvWideText wideText(text ? NarrowToWideAlloc(text, nullptr, encoding) : nullptr);
    const KvWideText wideSeparator(
        separator ? NarrowToWideAlloc(separator, nullptr, encoding) : nullptr);
    AppendText(wideText.get(), wideSeparator.get());
}

void CKvTextDataModel::Replace(INT, INT, const WCHAR*, INT)
{
}
