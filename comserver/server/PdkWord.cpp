/*
 * Serves a dictionary to a host program over IDispatch: kMembers leads from a member's name to a
 * thunk, which unpacks the arguments and calls the typed method. InitData has to open a set before
 * lookups and the entry window give anything. The methods share m_options.context, where EntrFind
 * and UpdateView leave the current entry for PosInfo, and UpdateView leaves the id by which the
 * window's callbacks fetch sound and pictures. While RunPandrik waits for the main program, m_busy
 * turns the host's other calls away and puts a DoneData off until the wait is over.
 */
#include "comserver/server/PdkWord.h"

#include "comserver/server/HandOver.h"
#include "comserver/server/HitEntry.h"
#include "comserver/server/ServerEngine.h"
#include "comserver/server/TessilApp.h"
#include "comserver/server/TessilIds.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/MediaAccess.h"
#include "engine/files/EntryRecord.h"
#include "engine/doc/SettingsTable.h"
#include "engine/files/LanguageStrings.h"
#include "engine/search/Neighbours.h"
#include "engine/text/EngineText.h"

#include "entryview/layout/EntryLayout.h"

#include "framework/graphics/CKvFontCache.h"

#include "platform/win/WinUser.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// A letter's place here is added to kFirstResourceString: Q is string 63001, F 63002 and the final
// E 63007.
constexpr std::u16string_view kResourceLetters = u"QFTYSCE";
constexpr int kFirstResourceString = 63001;
constexpr std::size_t kResourceStringMax = 256;
constexpr std::size_t kEntryBufferUnits = 65536;
constexpr std::uint32_t kSoundNumberModulus = 10000000;
constexpr std::size_t kMediaItemMax = 16u << 20;

// The Pandrik codes of PosInfo that answer for special entries too start above this one.
constexpr int kPosSpecialCodes = 48;

// The view members' results before a window exists.

// The translation words, one a line; `maxWords` 0: all.
std::u16string Translations(LookupContext& context, std::uint32_t id, int maxWords)
{
    // The words stand one after another, each with its NUL, so the loop steps by length plus one.
    // The extra zero unit, not counted in the size passed, keeps the last word terminated.
    std::vector<char16_t> words(kTranslationOutUnits + 1, 0);
    int count = 0;
    EntrGetTranslationList(context, id, words.data(), words.size() - 1, &count, maxWords);
    std::u16string text;
    const char16_t* word = words.data();
    for (int index = 0; index < count && *word; ++index) {
        const std::u16string_view one(word);
        if (!text.empty())
            text += u"\r\n";
        text += one;
        word += one.size() + 1;
    }
    return text;
}

// The entry window's base font from "ActFont" ("Face:size:charset:BI"), else "Arial" of size
// -12; null when the face cannot be made (the layout then takes its default).
CKvFont* BaseFont()
{
    const char* setting = DocConfigGet("ActFont", 0);
    std::string face = "Arial";
    int size = -12;
    int charset = 0;
    std::string style;
    if (setting && *setting) {
        const std::string text = setting;
        const std::size_t first = text.find(':');
        face = text.substr(0, first);
        if (first != std::string::npos) {
            // sscanf stops at the first field that does not fit and leaves the rest as set above:
            // "Arial:-16" changes the size alone, while "Arial:-16:0:B" also asks for weight 700.
            char letters[8] = {};
            std::sscanf(text.c_str() + first + 1, "%d:%d:%7s", &size, &charset, letters);
            style = letters;
        }
    }
    if (face.empty() || size == 0 || size < -200 || size > 200)
        return nullptr;
    std::array<char16_t, 64> wide {};
    TextToWide(face.c_str(), wide.data(), wide.data() + wide.size() - 1, 0);
    const bool bold = style.find('B') != std::string::npos;
    const bool italic = style.find('I') != std::string::npos;
    return GetFontCache()->GetFont(wide.data(), size, 0, BYTE(charset & 0xFF),
        bold ? 700 : 400, italic ? 1 : 0, 0, 0);
}

} // namespace

// Engine text spells a character in up to six bytes ("\u" and four digits), so a headword of the
// host's 256 characters is read from a buffer wider than the engine's usual one.
constexpr std::size_t kHeadwordReadBytes = 6 * kHeadwordOutUnits;

// Ids of hit groups and of a dictionary itself take their text from EntrGetHeadwordText; an
// ordinary entry's headword arrives as engine text and is decoded character by character. The
// result holds at most kHeadwordOutUnits - 1 units, which leaves room for a NUL.
std::u16string HostHeadword(LookupContext& context, std::uint32_t id)
{
    const EntryIdParts parts = EntryIdDecode(id);
    if (parts.special || parts.number == kEntryDictionaryItself) {
        std::array<char16_t, kHeadwordOutUnits> text {};
        EntrGetHeadwordText(context, id, text.data(), text.size());
        return text.data();
    }
    std::vector<char> bytes(kHeadwordReadBytes, 0);
    GetEntryHeadword(context.setIndex, id, bytes.data(), bytes.size(), false);
    std::u16string text;
    for (const char* p = bytes.data(); *p && text.size() < kHeadwordOutUnits - 1;) {
        char16_t ch = 0;
        p = TextDecodeChar(p, ch);
        if (ch)
            text += ch;
    }
    // The mark is two units long and may pass the limit the loop kept, hence the cut on return.
    if ((context.flags & kContextDirectionMark) && parts.direction != context.direction)
        text += u" ~";
    return text.substr(0, kHeadwordOutUnits - 1);
}

// Writes the text cut to the capacity less one and fills the rest with NULs, so nothing of the
// buffer's former content stays behind. A text of 12 units for a capacity of 10 gives 9 units, a
// NUL and the result 9; without a buffer the result is -1.
std::int32_t WriteOutText(OutText& out, std::u16string_view text)
{
    if (!out.HasBuffer())
        return -1;
    const std::size_t capacity = out.Capacity();
    if (capacity == 0) {
        out.Write({});
        return 0;
    }
    const std::size_t count = std::min(text.size(), capacity - 1);
    std::u16string padded(capacity, u'\0');
    std::copy_n(text.begin(), count, padded.begin());
    out.Write(padded);
    return std::int32_t(count);
}

// Each row gives the name, the dispatch id, the result type, the argument types in order and the
// thunk. A thunk reads its arguments by position, so a changed row needs a changed thunk: EntrFind
// lists a BSTR and a long by reference, and CallEntrFind reads Text(0) and LongRef(1).
const DispatchMember CPdkWord::kMembers[] = {
    {u"InitData", kInitData, VT_I2, {VT_BSTR}, &DispatchMethod<CPdkWord, &CPdkWord::CallInitData>},
    {u"DoneData", kDoneData, VT_EMPTY, {}, &DispatchMethod<CPdkWord, &CPdkWord::CallDoneData>},
    {u"LangRsrc", kLangRsrc, VT_I2, {VT_BSTR, VT_BYREF | VT_VARIANT},
        &DispatchMethod<CPdkWord, &CPdkWord::CallLangRsrc>},
    {u"DirPdk", kDirPdk, VT_EMPTY, {VT_BYREF | VT_VARIANT},
        &DispatchMethod<CPdkWord, &CPdkWord::CallDirPdk>},
    {u"EntrFind", kEntrFind, VT_I2, {VT_BSTR, VT_BYREF | VT_I4},
        &DispatchMethod<CPdkWord, &CPdkWord::CallEntrFind>},
    {u"WordRead", kWordRead, VT_I4, {VT_BYREF | VT_VARIANT, VT_I4},
        &DispatchMethod<CPdkWord, &CPdkWord::CallWordRead>},
    {u"TranList", kTranList, VT_I2, {VT_BYREF | VT_VARIANT, VT_I4, VT_I2},
        &DispatchMethod<CPdkWord, &CPdkWord::CallTranList>},
    {u"PosInfo", kPosInfo, VT_I4, {VT_I2, VT_I4}, &DispatchMethod<CPdkWord, &CPdkWord::CallPosInfo>},
    {u"RunPandrik", kRunPandrik, VT_EMPTY, {VT_BSTR},
        &DispatchMethod<CPdkWord, &CPdkWord::CallRunPandrik>},
    {u"InitView", kInitView, VT_I2, {VT_I4, VT_I2}, &DispatchMethod<CPdkWord, &CPdkWord::CallInitView>},
    {u"DoneView", kDoneView, VT_EMPTY, {}, &DispatchMethod<CPdkWord, &CPdkWord::CallDoneView>},
    {u"UpdateView", kUpdateView, VT_EMPTY, {VT_I4, VT_I2},
        &DispatchMethod<CPdkWord, &CPdkWord::CallUpdateView>},
    {u"MoveWindow", kMoveWindow, VT_EMPTY, {VT_I2},
        &DispatchMethod<CPdkWord, &CPdkWord::CallMoveWindow>},
    {u"ShowWindow", kShowWindow, VT_EMPTY, {VT_I2},
        &DispatchMethod<CPdkWord, &CPdkWord::CallShowWindow>},
};

std::span<const DispatchMember> CPdkWord::Members()
{
    return kMembers;
}

HRESULT CPdkWord::Create(REFIID iid, void** object)
{
    auto* created = new CPdkWord;
    const HRESULT result = created->QueryInterface(iid, object);
    // Drops the creator's reference: the caller's one from QueryInterface remains, or, if that
    // failed, the object is deleted here.
    created->Release();
    return result;
}

CPdkWord::CPdkWord() : handOverWaitMilliseconds(kHandOverWaitMilliseconds)
{
    CTessilApp::Module().AddObject();
}

CPdkWord::~CPdkWord()
{
    // A host that lets go with its window shown or its set open.
    DoneView();
    // The window goes first, since its callbacks read the set. RunPandrik holds a reference while
    // busy, so the destructor does not run during its wait and neither call is turned away.
    DoneData();
    CTessilApp::Module().ReleaseObject();
}

HRESULT CPdkWord::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IPdkWordDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CPdkWord::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT CPdkWord::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return DispatchGetIDsOfNames(kMembers, names, count, ids);
}

HRESULT CPdkWord::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
    VARIANT* result, EXCEPINFO*, UINT* argumentError)
{
    return DispatchInvoke(kMembers, this, member, flags, parameters, result, argumentError);
}

// ---- Data ----

std::int16_t CPdkWord::InitData(std::u16string_view codes)
{
    if (m_busy)
        return -1;
    DoneData();
    const int result = ServerOpenSet(m_options, codes.substr(0, 32));
    // Errors stay negative. Other results keep 15 bits, so the short cannot turn negative: 0x8001
    // comes back as 1.
    return std::int16_t(result < 0 ? result : result & 0x7FFF);
}

void CPdkWord::DoneData()
{
    if (m_busy) {
        m_doneDataDue = true; // after the wait
        return;
    }
    if (!IsOpen())
        return;
    ServerCloseSet(m_options);
}

std::int16_t CPdkWord::LangRsrc(std::u16string_view letters, OutText out)
{
    if (m_busy || !out.HasBuffer())
        return -1;
    const std::string language = ServerLanguage();
    const std::u16string file = ServerDirPdk() + u"lang/pdk-"
        + std::u16string(language.begin(), language.end()) + u".lng";
    LanguageStrings strings;
    // A file that does not load is not reported as an error: the loop then gets no letters, the
    // buffer is filled with NULs and the result is 0.
    const bool loaded = LoadLanguageFile(strings, EngineTextFromWide(file, 1023).c_str()) == 0;
    // Whole strings only, each with its NUL, and the list's final NUL, all inside the buffer.
    const std::size_t room = out.Capacity();
    std::u16string list;
    int written = 0;
    for (const char16_t letter : loaded ? letters : std::u16string_view()) {
        const std::size_t position = kResourceLetters.find(letter);
        if (position == std::u16string_view::npos)
            continue;
        std::array<char16_t, kResourceStringMax + 1> text {};
        TextLngGetText(text, strings, kFirstResourceString + int(position));
        const std::u16string_view one(text.data());
        // The 2 covers this string's NUL and the list's final one. With room for 10, "Open" needs
        // 0 + 4 + 2 and makes the list 5 units long; "Close" then needs 5 + 5 + 2 = 12 and ends
        // the loop.
        if (list.size() + one.size() + 2 > room)
            break;
        list += one;
        list += u'\0';
        ++written;
    }
    TextLngFree(strings);
    if (room == 0)
        return 0;
    list.resize(room, u'\0');
    out.Write(list);
    return std::int16_t(written);
}

void CPdkWord::DirPdk(OutText out)
{
    if (m_busy || !out.HasBuffer())
        return;
    const std::u16string folder = ServerDirPdk();
    // A cut path would name another folder: one that does not fit is written empty.
    WriteOutText(out, folder.size() < out.Capacity() ? std::u16string_view(folder) : u"");
}

// ---- Lookups ----

bool CPdkWord::IdIsValid(std::uint32_t id, bool allowDictionary) const
{
    // Ids come from the host as plain numbers, so WordRead, TranList and UpdateView test them here
    // before reading an entry; 0 names none.
    if (!IsOpen() || id == 0)
        return false;
    DictionarySet* set = DictGetSet(m_options.context.setIndex);
    const EntryIdParts parts = EntryIdDecode(id);
    if (parts.special) {
        // A group of full-text hits: its group below the groups the context holds.
        const std::uint32_t group = (id >> kEntrySpecialGroupShift) & 0xFF;
        return EntryIdSlot(set, id) && int(group) < m_options.context.groupCount;
    }
    const DictionarySlot* slot = EntryIdSlot(set, id);
    if (!slot || slot->kind == 0)
        return false;
    if (parts.number == kEntryDictionaryItself)
        return allowDictionary;
    // Entries are numbered from 1.
    return parts.number > 0
        && (EntryIdInRange(*slot, parts.number) || EntryIdUserItem(*slot, parts.number));
}

std::int16_t CPdkWord::EntrFind(std::u16string_view word, std::int32_t* index)
{
    // Returns 1 when the first result's headword equals the word after folding, 0 when another
    // headword or only a neighbour was found, and -1 without a set. The id is handed back with 0
    // as well, so a caller has to look at the index too; it is 0 when nothing is near.
    if (m_busy || !IsOpen())
        return -1;
    *index = 0;
    DictContext& context = m_options.context;
    int direction = context.direction;
    const int found = DocLookupWord(m_options, word, 0, kInputTyped, &direction);
    const std::string text = EngineTextFromWide(word, kEntryHeadwordSize - 1);
    if (found > 0 && !context.results.empty()) {
        const std::uint32_t first = context.results.front();
        *index = std::int32_t(first);
        context.currentEntry = first;
        std::array<char, kEntryHeadwordSize> headword {};
        GetEntryHeadword(context.setIndex, first, headword.data(), headword.size(), true);
        return PrefixFold(headword.data()) == PrefixFold(text.c_str()) ? 1 : 0;
    }
    // Nothing found: the nearest headword that begins like the word, else one near its place
    // with its first letter, else the headword at its place in the index (the last one for a
    // word past all of them, never the first).
    std::vector<std::uint32_t> near;
    NearListByPrefix(context, word, near);
    const int nearDirection = context.direction ? 1 : 0;
    for (int slot = 0; slot < kDictSlotsPerDirection && near.empty(); ++slot)
        FirstLetterNeighbours(context, nearDirection, slot, text.c_str(), near, 1);
    for (int slot = 0; slot < kDictSlotsPerDirection && near.empty(); ++slot)
        if (const std::uint32_t id = NearestHeadword(context, nearDirection, slot, text.c_str()))
            near.push_back(id);
    // Kept for PosInfo, which falls back on the current entry when the host passes 0; a search
    // that finds nothing near clears it.
    context.currentEntry = near.empty() ? 0 : near.front();
    if (!near.empty())
        *index = std::int32_t(near.front());
    return 0;
}

std::int32_t CPdkWord::WordRead(OutText out, std::int32_t index)
{
    if (m_busy)
        return -1;
    const std::uint32_t id = std::uint32_t(index);
    if (!out.HasBuffer() || !IdIsValid(id, true)) {
        // The host's buffer is emptied too, so a refused id does not leave an earlier text in it.
        WriteOutText(out, {});
        return -1;
    }
    const std::u16string text = HostHeadword(m_options.context, id);
    return WriteOutText(out, std::u16string_view(text).substr(0, kHeadwordOutUnits - 1));
}

std::int16_t CPdkWord::TranList(OutText out, std::int32_t index, std::int16_t flags)
{
    if (m_busy)
        return -1;
    const std::uint32_t id = std::uint32_t(index);
    if (!out.HasBuffer() || !IdIsValid(id)) {
        WriteOutText(out, {});
        return -1;
    }
    // The low byte of the flags: at most that many words (0: all).
    const std::u16string text = Translations(m_options.context, id, flags & 0xFF);
    WriteOutText(out, std::u16string_view(text).substr(0, kTranslationOutUnits - 1));
    // Lines are breaks plus one: three words joined by two breaks give 3. The count is taken from
    // the whole text, not from the part that fitted the buffer.
    int lines = text.empty() ? 0 : 1;
    for (std::size_t at = text.find(u'\n'); at != std::u16string::npos; at = text.find(u'\n', at + 1))
        ++lines;
    return std::int16_t(lines);
}

std::int32_t CPdkWord::PosInfo(std::int16_t code, std::int32_t value)
{
    if (m_busy || !IsOpen())
        return 0;
    DictContext& context = m_options.context;
    const std::uint32_t id = value ? std::uint32_t(value) : context.currentEntry;
    const EntryIdParts parts = EntryIdDecode(id);
    // Codes that do not read an entry.
    switch (code) {
    case 1:
        return std::int32_t(context.currentEntry);
    case 32:
        return std::int32_t(context.lastId);
    case 33:
    case 34:
    case 35:
    case 51:
    case 53:
        return DocPosInfo(context, code, std::uint32_t(value));
    default:
        break;
    }
    // Hit groups answer no code up to 48, which leaves 49 and 50 of those handled below.
    if (parts.special && code <= kPosSpecialCodes)
        return 0;
    if (!IdIsValid(id, true))
        return 0;
    const bool itself = !parts.special && parts.number == kEntryDictionaryItself;
    const DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), id);
    switch (code) {
    case 2:
        return itself ? 0 : DocPosInfo(context, 2, id);
    case 3:
        // The id below is given only if DocPosInfo answers code 2 with a nonzero value, otherwise
        // 0; case 5 does the same with code 4 and the id above. For id 501 they give 500 and 502.
        return !itself && DocPosInfo(context, 2, id) ? std::int32_t(id - 1) : 0;
    case 5:
        return !itself && DocPosInfo(context, 4, id) ? std::int32_t(id + 1) : 0;
    case 6:
        return itself ? 0 : std::int32_t(slot->entryCount);
    case 7:
        return itself ? 1 : 0;
    case 8:
        return slot->kind == kSlotData && !itself ? DocPosInfo(context, 9, id) : 0;
    case 36:
    case 38:
    case 39:
    case 49:
    case 50:
        return DocPosInfo(context, code, id);
    case 37: {
        // DocPosInfo is given the host's value here, so the entry is handed over as the current
        // one and the former current entry put back afterwards.
        const std::uint32_t current = context.currentEntry;
        context.currentEntry = id;
        const std::int32_t result = DocPosInfo(context, 37, std::uint32_t(value));
        context.currentEntry = current;
        return result;
    }
    default:
        return 0; // 4 is reserved; 54 and unknown codes
    }
}

// ---- The main program ----

void CPdkWord::RunPandrik(std::u16string_view word)
{
    if (m_busy)
        return;
    // The host may release the object from a message dispatched during the wait.
    AddRef();
    // The wait dispatches messages, so the host can call in again. With this set its calls are
    // turned away and DoneData only notes that it is due, which keeps the set and the window in
    // place until the wait ends.
    m_busy = true;
    HandWordOver(word, ServerDirPdk(), handOverWaitMilliseconds);
    m_busy = false;
    // m_busy has to be false by now, or DoneData would only note itself as due again.
    if (m_doneDataDue) {
        m_doneDataDue = false;
        DoneData();
    }
    Release();
}

// ---- The entry window ----

std::int16_t CPdkWord::InitView(std::int32_t index, std::int16_t flags)
{
    if (m_busy || !IsOpen())
        return -1;
    // The host is the active window of the calling thread; without one there is nothing to place
    // the frame beside.
    m_host = GetActiveWindow();
    if (!m_host)
        return -1;
    if (m_frame) {
        m_frame->MoveBeside(m_host);
        // 1 stands for a frame placed beside the host and 0 for one with a caption. The value is
        // the member's result and decides in DoneView what is saved.
        m_captionState = 1;
    } else {
        ServerLoadSettings();
        const std::optional<RECT> saved = ParseSavedRectangle(DocConfigGet("WinWord", 0));
        m_frame = std::make_unique<CEntryFrame>(m_host, saved, BaseFont());
        // The callbacks capture this without a reference: the frame is owned by the object and
        // destroyed no later than it. Those for sound and pictures read lastId when called, so
        // they follow the entry UpdateView has shown since.
        m_frame->SetFollow([this](const std::u16string& word) { FollowWord(word); });
        m_frame->SetSoundSource([this] { return EntrySound(m_options.context.lastId); });
        m_frame->SetPictureSource([this](int kind, const std::string& identifier) {
            return EntryPicture(m_options.context.lastId, kind, identifier);
        });
        m_captionState = saved ? 0 : 1;
    }
    UpdateView(index, flags);
    return m_captionState;
}

void CPdkWord::DoneView()
{
    if (m_busy || !m_frame)
        return;
    RECT rect {};
    GetWindowRect(m_frame->Window(), &rect);
    // Only a captioned frame has its rectangle written for a later InitView; in state 1 the stored
    // one is blanked. Without a configuration nothing is saved.
    if (DocConfigExists())
        DocConfigSet("WinWord", 0, m_captionState == 1 ? "" : FormatSavedRectangle(rect).c_str());
    m_frame.reset();
    m_host = nullptr;
}

void CPdkWord::UpdateView(std::int32_t index, std::int16_t)
{
    if (m_busy || !m_frame || !m_host || !IsOpen())
        return;
    const std::uint32_t id = std::uint32_t(index);
    if (!IdIsValid(id)) {
        m_frame->SetEntry({}, {}); // a white window
        return;
    }
    DictContext& context = m_options.context;
    // The entry as mark-up, cut inside the buffer with its terminator: ordinary entries through
    // their view 2 (else the slot's current view), groups of hits through the server's hit template.
    std::vector<char16_t> markup(kEntryBufferUnits, 0);
    const std::uint8_t flags = context.flags;
    // Markers are wanted in the mark-up and the direction mark is not. The changed flags must not
    // outlast the formatting: HostHeadword below tests the direction mark for its " ~", and later
    // lookups use the same context.
    context.flags = std::uint8_t((flags | kContextMarkers) & ~kContextDirectionMark);
    std::size_t length = 0;
    if (EntryIdDecode(id).special) {
        length = TessilFormatHitEntry(context, id, std::span<char16_t>(markup.data(), markup.size() - 1));
    } else {
        FormatRequest request;
        request.view = 2;
        length = EntrFormatView(context, request, id, markup.data(), markup.size() - 1);
        if (length == 0)
            length = EntrFormatView(context, FormatRequest {}, id, markup.data(), markup.size() - 1);
    }
    context.flags = flags;
    // Set before SetEntry, whose repaint may ask for pictures through lastId.
    context.lastId = id;
    context.currentEntry = id;
    m_frame->SetEntry(std::u16string_view(markup.data(), std::min(length, markup.size() - 1)),
        HostHeadword(context, id));
}

std::vector<std::uint8_t> CPdkWord::EntrySound(std::uint32_t id)
{
    // The entry names its sound (the first sound id of its heading) by number in the sound
    // container of its slot; the item is read at its own length.
    std::vector<std::uint8_t> bytes;
    const EntryIdParts parts = EntryIdDecode(id);
    DictContext& context = m_options.context;
    DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), id);
    if (!IdIsValid(id) || !slot || parts.special || !EntryIdInRange(*slot, parts.number))
        return bytes;
    const EntryRecordPtr record(EntrRead(*slot->data, parts.number, kEntrReadAll));
    // ids[1] is a list whose first number names the sound; a missing list or a leading 0 means
    // that the entry has none.
    if (!record || record->parts.empty() || !record->parts[0].ids[1] || !record->parts[0].ids[1][0])
        return bytes;
    // The remainder keeps the last seven decimal digits, without leading zeros: 120000345 becomes
    // "345".
    const std::string name = std::to_string(record->parts[0].ids[1][0] % kSoundNumberModulus);
    std::size_t length = 0;
    // Called with an empty buffer to learn the length, which is held to 16 MiB before memory is
    // taken. The second call reads the bytes, and a differing count gives an empty result instead
    // of a partial sound.
    if (!DictReadMediaItem(context, id, name.c_str(), 0, {}, kMediaSounds, &length) || length == 0
        || length > kMediaItemMax)
        return bytes;
    bytes.resize(length);
    std::size_t read = 0;
    if (!DictReadMediaItem(context, id, name.c_str(), 0, bytes, kMediaSounds, &read) || read != length)
        bytes.clear();
    return bytes;
}

std::vector<std::uint8_t> CPdkWord::EntryPicture(
    std::uint32_t id, int kind, const std::string& identifier)
{
    std::vector<std::uint8_t> bytes;
    const char* name = nullptr;
    std::uint32_t number = 0;
    int source = 0;
    // A symbol is looked up by name among the pictures; a help picture goes by number to another
    // source, with name left null.
    if (kind == kEmbedSymbol) {
        name = identifier.c_str();
        source = kMediaPictures;
    } else if (kind == kEmbedHelp) {
        // A decimal number and nothing else.
        if (identifier.empty() || identifier.size() > 9
            || identifier.find_first_not_of("0123456789") != std::string::npos)
            return bytes;
        // Up to nine digits, 999999999 at most, fit 32 bits, so stoul cannot overflow and the cast
        // loses nothing.
        number = std::uint32_t(std::stoul(identifier));
        source = kMediaOwnContainer;
    } else {
        return bytes;
    }
    std::size_t length = 0;
    if (!DictReadMediaItem(m_options.context, id, name, number, {}, source, &length) || length == 0
        || length > kMediaItemMax)
        return bytes;
    bytes.resize(length);
    std::size_t read = 0;
    if (!DictReadMediaItem(m_options.context, id, name, number, bytes, source, &read)
        || read != length)
        bytes.clear();
    return bytes;
}

void CPdkWord::FollowWord(const std::u16string& word)
{
    std::int32_t index = 0;
    // A neighbour counts as well: EntrFind returns 0 for it with its id in index. Testing the
    // index keeps the shown entry when nothing was near.
    if (EntrFind(word, &index) >= 0 && index != 0)
        UpdateView(index, 0);
}

void CPdkWord::MoveWindow(std::int16_t caption)
{
    if (m_busy || !m_frame || !m_host)
        return;
    m_frame->SetCaption(caption != 0, m_host);
    // The state runs opposite to the argument: a caption gives 0, none gives 1, as in InitView.
    m_captionState = caption != 0 ? 0 : 1;
}

void CPdkWord::ShowWindow(std::int16_t command)
{
    if (m_busy || !m_frame)
        return;
    ::ShowWindow(m_frame->Window(), command);
}

// ---- Dispatch thunks ----

HRESULT CPdkWord::CallInitData(DispatchCall& call)
{
    // The thunks take arguments by their position in kMembers and set a result of the listed type;
    // members listed with VT_EMPTY set none. They return S_OK even when the member refused, since
    // a refusal shows in the member's own result.
    call.ReturnShort(InitData(call.Text(0)));
    return S_OK;
}
HRESULT CPdkWord::CallDoneData(DispatchCall&)
{
    DoneData();
    return S_OK;
}
HRESULT CPdkWord::CallLangRsrc(DispatchCall& call)
{
    call.ReturnShort(LangRsrc(call.Text(0), call.Out(1)));
    return S_OK;
}
HRESULT CPdkWord::CallDirPdk(DispatchCall& call)
{
    DirPdk(call.Out(0));
    return S_OK;
}
HRESULT CPdkWord::CallEntrFind(DispatchCall& call)
{
    // The id goes back through the host's own variable; EntrFind leaves it untouched when it
    // returns -1.
    call.ReturnShort(EntrFind(call.Text(0), call.LongRef(1)));
    return S_OK;
}
HRESULT CPdkWord::CallWordRead(DispatchCall& call)
{
    call.ReturnLong(WordRead(call.Out(0), call.Long(1)));
    return S_OK;
}
HRESULT CPdkWord::CallTranList(DispatchCall& call)
{
    call.ReturnShort(TranList(call.Out(0), call.Long(1), call.Short(2)));
    return S_OK;
}
HRESULT CPdkWord::CallPosInfo(DispatchCall& call)
{
    call.ReturnLong(PosInfo(call.Short(0), call.Long(1)));
    return S_OK;
}
HRESULT CPdkWord::CallRunPandrik(DispatchCall& call)
{
    RunPandrik(call.Text(0));
    return S_OK;
}
HRESULT CPdkWord::CallInitView(DispatchCall& call)
{
    call.ReturnShort(InitView(call.Long(0), call.Short(1)));
    return S_OK;
}
HRESULT CPdkWord::CallDoneView(DispatchCall&)
{
    DoneView();
    return S_OK;
}
HRESULT CPdkWord::CallUpdateView(DispatchCall& call)
{
    // The second argument is read to match the listed types; UpdateView makes no use of it.
    UpdateView(call.Long(0), call.Short(1));
    return S_OK;
}
HRESULT CPdkWord::CallMoveWindow(DispatchCall& call)
{
    MoveWindow(call.Short(0));
    return S_OK;
}
HRESULT CPdkWord::CallShowWindow(DispatchCall& call)
{
    ShowWindow(call.Short(0));
    return S_OK;
}
