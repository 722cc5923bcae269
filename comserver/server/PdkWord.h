#pragma once
// The lookup server's automation object: opens the dictionaries, looks words up, reads headwords
// and translations, answers where entries stand, shows the entry window beside its host and hands
// words to the main program. Its members are reached by name through IDispatch.
//
// Every string leaves through the caller's own BSTR, never past its length; every entry id from
// the host is checked before use; a method called while the object waits for the main program
// returns at once.

#include "comserver/server/EntryWindow.h"

#include "engine/doc/DocOptions.h"

#include "platform/base/RefCounted.h"
#include "platform/com/Automation.h"
#include "platform/com/Dispatch.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct LookupContext;

class CPdkWord final : public RefCounted<ULONG, 1, CPdkWord, IDispatch> {
public:
    // The class factory's creation function.
    static HRESULT Create(REFIID iid, void** object);
    // The members' table, DISPIDs 1 to 14.
    static std::span<const DispatchMember> Members();

    CPdkWord();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
        VARIANT* result, EXCEPINFO*, UINT* argumentError) override;

    // How long RunPandrik waits for the main program's window (tests shorten it).
    std::uint32_t handOverWaitMilliseconds;

    bool IsOpen() const { return m_options.context.setIndex >= 0; }
    DocOptions& Options() { return m_options; }
    CEntryFrame* Frame() const { return m_frame.get(); }
    // A picture of the entry `id`: "symb" by name from its slot's pictures, "help" by number from
    // its dictionary; read at the item's own length.
    std::vector<std::uint8_t> EntryPicture(std::uint32_t id, int kind, const std::string& identifier);
    int CaptionState() const { return m_captionState; }

    // The members' code, also called directly by the tests of the library's own code.
    std::int16_t InitData(std::u16string_view codes);
    void DoneData();
    std::int16_t LangRsrc(std::u16string_view letters, OutText out);
    void DirPdk(OutText out);
    std::int16_t EntrFind(std::u16string_view word, std::int32_t* index);
    std::int32_t WordRead(OutText out, std::int32_t index);
    std::int16_t TranList(OutText out, std::int32_t index, std::int16_t flags);
    std::int32_t PosInfo(std::int16_t code, std::int32_t value);
    void RunPandrik(std::u16string_view word);
    std::int16_t InitView(std::int32_t index, std::int16_t flags);
    void DoneView();
    void UpdateView(std::int32_t index, std::int16_t flags);
    void MoveWindow(std::int16_t caption);
    void ShowWindow(std::int16_t command);

    // True when the id names a readable entry of the open set (or, with `allowSpecial`, a hit
    // group the context holds); `allowDictionary` admits the dictionary's own id too.
    bool IdIsValid(std::uint32_t id, bool allowDictionary = false) const;

private:
    friend RefCounted;
    ~CPdkWord();

    // A word double-clicked in the entry window: looked up and shown.
    void FollowWord(const std::u16string& word);
    // The sound item of an entry, read whole (empty when it has none).
    std::vector<std::uint8_t> EntrySound(std::uint32_t id);

    HRESULT CallInitData(DispatchCall& call);
    HRESULT CallDoneData(DispatchCall& call);
    HRESULT CallLangRsrc(DispatchCall& call);
    HRESULT CallDirPdk(DispatchCall& call);
    HRESULT CallEntrFind(DispatchCall& call);
    HRESULT CallWordRead(DispatchCall& call);
    HRESULT CallTranList(DispatchCall& call);
    HRESULT CallPosInfo(DispatchCall& call);
    HRESULT CallRunPandrik(DispatchCall& call);
    HRESULT CallInitView(DispatchCall& call);
    HRESULT CallDoneView(DispatchCall& call);
    HRESULT CallUpdateView(DispatchCall& call);
    HRESULT CallMoveWindow(DispatchCall& call);
    HRESULT CallShowWindow(DispatchCall& call);

    static const DispatchMember kMembers[];

    std::unique_ptr<CEntryFrame> m_frame;
    HWND m_host = nullptr;
    std::int16_t m_captionState = 1; // 1: beside the host without caption; 0: with caption
    DocOptions m_options;
    bool m_busy = false; // waiting for the main program
    bool m_doneDataDue = false; // DoneData was called during the wait
};

// The headword of entry `id` as the host reads it: at most 256 units, with " ~" for the other
// direction when the context asks for the mark.
std::u16string HostHeadword(LookupContext& context, std::uint32_t id);

// Writes `text` into the caller's buffer, cut to leave room for the terminator inside the
// buffer's length, the rest of the buffer zeroed. Answers the units written, or -1 without a
// buffer.
std::int32_t WriteOutText(OutText& out, std::u16string_view text);
