#include "app/shell/ReceivedWords.h"

#include "app/actions/TranslateActions.h"
#include "app/document/KelvorDocument.h"
#include "app/shell/PdkApp.h"
#include "engine/text/TextSelection.h"
#include "platform/base/CodePage.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/windows/CKvFrame.h"

#include <cstring>
#include <vector>

namespace {

// The first version of the 8-bit text message starts its text at byte 2.
constexpr BYTE kTextVersionOne = 1;
// The mode of a lookup of a received word.
constexpr INT kReceivedLookupMode = 3;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The units up to the first NUL, an unpaired surrogate replaced by U+FFFD (the engine converts
// only whole characters).
std::u16string WordOfUnits(const char16_t* units, std::size_t n)
{
    std::u16string text;
    for (std::size_t i = 0; i < n && units[i] != 0; ++i) {
        const char16_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < n && IsLowSurrogate(units[i + 1])) {
            text += unit;
            text += units[++i];
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            text += u'\xFFFD';
        } else {
            text += unit;
        }
    }
    return text;
}

} // namespace

std::optional<ReceivedWord> ParseWordMessage(const COPYDATASTRUCT* data)
{
    // The sender always sends the flags, the parameter and at least one unit; anything shorter,
    // or a message of another kind, is not a word.
    if (!data || data->dwData != 0 || !data->lpData || data->cbData < 4)
        return std::nullopt;
    const std::size_t n = (std::size_t {data->cbData} - 2) / 2;
    if (n < 1 || n > kReceivedWordMax)
        return std::nullopt;
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    std::vector<char16_t> units(n);
    std::memcpy(units.data(), bytes + 2, n * sizeof(char16_t));
    ReceivedWord word;
    word.text = WordOfUnits(units.data(), n);
    const BYTE parameter = (bytes[0] & kCopyDataHasParameter) ? bytes[1] : 0;
    word.parameter = parameter < word.text.size() ? parameter : 0;
    return word;
}

std::optional<ReceivedText> ParseTextMessage(const COPYDATASTRUCT* data)
{
    if (!data || !data->lpData || data->cbData < 1)
        return std::nullopt;
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    ReceivedText received;
    received.version = bytes[0] == kTextVersionOne ? 1 : 0;
    const std::size_t start = received.version == 1 ? 2 : 1;
    if (data->cbData <= start)
        return std::nullopt;
    // The counted bytes, up to the terminator when there is one; the terminator is not text.
    const std::size_t count = data->cbData - start;
    const auto* text = reinterpret_cast<const char*>(bytes + start);
    const std::size_t length = strnlen(text, count);
    if (length == count && count > kReceivedWordMax)
        return std::nullopt;
    if (length > kReceivedWordMax)
        return std::nullopt;
    std::size_t first = 0;
    std::size_t end = length;
    while (first < end && static_cast<unsigned char>(text[first]) < 33)
        ++first;
    while (end > first && static_cast<unsigned char>(text[end - 1]) < 33)
        --end;
    if (first == end)
        return std::nullopt;
    received.text.assign(text + first, end - first);
    return received;
}

bool CKvPdkApp::OnCopyData(INT, CKvContainer*, COPYDATASTRUCT* data)
{
    const auto received = ParseTextMessage(data);
    if (!received)
        return true;
    const int size = static_cast<int>(received->text.size());
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    const int converted = MultiByteToWideChar(CP_ACP, 0, received->text.data(), size,
        reinterpret_cast<LPWSTR>(wide.data()), size);
    wide.resize(converted > 0 ? static_cast<std::size_t>(converted) : 0);
    m_receivedWord = wide;
    if (wide.empty())
        return true;
    SetVariableInt(u"version", received->version);
    SetVariable(u"data", wide.c_str());
    FireEvent(u"onCopyData", nullptr, false);
    FreeVariable(u"data");
    FreeVariable(u"version");
    return true;
}

bool CPdkApp::OnCopyData(INT, CKvContainer*, COPYDATASTRUCT* data)
{
    if (const auto word = ParseWordMessage(data))
        lookUpCopiedWord(word->text.size(), word->text.c_str(), word->parameter);
    return true;
}

void CPdkApp::lookUpCopiedWord(std::size_t n, const char16_t* word, BYTE parameter)
{
    if (n < 1 || n > kReceivedWordMax || !word)
        return;
    std::u16string text = WordOfUnits(word, n);
    if (text.empty())
        return;
    if (parameter >= text.size())
        parameter = 0;
    // A word sent while a lookup runs (its loop takes incoming sends) waits for it to end.
    if (m_lookingUp) {
        m_pendingWord = std::move(text);
        m_pendingParameter = parameter;
        return;
    }
    m_lookingUp = true;
    for (;;) {
        m_receivedWord = text;
        bool lookUp = true;
        if (CKvBaseEdit* field = pdkactions::ActiveSearchEdit()) {
            char16_t found[kReceivedFinderUnits + 1] = {};
            TextFindWordAt(found, kReceivedFinderUnits + 1, text, parameter, 0, 0);
            if (m_lastFieldWord == found) {
                lookUp = false;
            } else {
                m_lastFieldWord = found;
                field->SetText(found, false);
                field->SetSelection(0, -1);
            }
        }
        CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument();
        if (lookUp && document) {
            auto* active = dynamic_cast<CKvFrame*>(GetActiveComponent());
            if (active)
                active->SetWaitCursor(true);
            document->FindWord(m_receivedWord.c_str(), kReceivedLookupMode, 0, parameter);
            pdkactions::HideWhisper();
            // The frame may have gone during the lookup; the active one is asked again.
            if (auto* still = dynamic_cast<CKvFrame*>(GetActiveComponent()); still && still == active)
                still->SetWaitCursor(false);
        }
        if (m_pendingWord.empty())
            break;
        text = std::move(m_pendingWord);
        m_pendingWord.clear();
        parameter = m_pendingParameter;
    }
    m_lookingUp = false;
}
