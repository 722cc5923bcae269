/*
 * Runs script actions against a dictionary document that only keeps notes. Run builds an action
 * and passes it to the script engine, and whatever the action asks of the document arrives at the
 * recorder through the current-document pointer, which the fixture sets on construction and clears
 * on destruction. The recorder writes many of those requests as short text lines in call order, so
 * a test can compare a whole sequence at once. Results and names are turned from UTF-16 into plain
 * strings for the comparison.
 */
#pragma once
// What the action library's tests share: the skin fixture with a recording document installed,
// and running one action by name with literal parameters.

#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/CKvAction.h"
#include "framework/base/KvAlloc.h"
#include "tests/skin/SkinFixture.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace actiontest {

// Converts unit by unit, keeping one char for each UTF-16 unit, so only ASCII text comes through
// unchanged.
inline std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

inline std::string NameOf(CKvBaseEntryWnd* window)
{
    // A null window gives "-" and a window without a name gives "?", so the two cases stay apart
    // in the log.
    return window ? Narrow(window->GetName() ? window->GetName() : u"?") : "-";
}

// A document that records what the actions ask of it and answers from small tables.
class RecordingDocument : public CKvDictDocumentI {
public:
    void AlphaPrev(CKvBaseEntryWnd* w) override { calls.push_back("alphaPrev " + NameOf(w)); }
    void AlphaNext(CKvBaseEntryWnd* w) override { calls.push_back("alphaNext " + NameOf(w)); }
    // Adds nothing to calls, so a lookup leaves no trace in an expected sequence.
    INT LookupWord(const WCHAR*, INT, INT, INT, INT, INT, INT, INT) override { return 0; }
    INT GetHeadword(WCHAR* buffer, INT size, INT index) override
    {
        // The buffer size is logged with the index, so a test can also pin how much room the
        // action offers.
        calls.push_back("headword " + std::to_string(index) + " " + std::to_string(size));
        return Fill(buffer, size, index == 3 ? u"house" : u"");
    }
    INT GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT flags) override
    {
        calls.push_back("entry " + std::to_string(INT(id)) + " " + std::to_string(size) + " "
            + std::to_string(width) + " " + std::to_string(flags));
        return Fill(buffer, size, id == 5 ? u"<b>Haus</b>" : u"");
    }
    bool HasSound(EntryId) override { return false; }
    INT GetSlotTableIndex() const override { return -1; }
    void SetSearchFlag(BYTE) override { }
    void DrawEntry(EntryId, CKvBaseEntryWnd*, INT, bool, bool) override { }
    INT SetLookupDirection(INT direction) override
    {
        calls.push_back("direction " + std::to_string(direction));
        return 0;
    }
    bool GetVolumeRange(INT*, INT*) override { return false; }
    bool GetVolumeOut(INT*) override { return false; }
    bool SetVolumeOut(INT) override { return false; }
    void Copy(CKvBaseEntryWnd* w) override { calls.push_back("copy " + NameOf(w)); }
    void Paste() override { calls.push_back("paste"); }
    void Save(CKvBaseEntryWnd* w, CKvContainer* parent) override
    {
        calls.push_back("save " + NameOf(w) + (parent ? " parent" : " -"));
    }
    INT GetEntryHead(WCHAR* buffer, INT size, INT index) override
    {
        calls.push_back("head " + std::to_string(index) + " " + std::to_string(size));
        return Fill(buffer, size, index == 3 ? u"house, n." : u"");
    }
    void PlayEntrySound(CKvBaseEntryWnd* w, INT sound, INT flags) override
    {
        calls.push_back("play " + NameOf(w) + " " + std::to_string(sound) + " " + std::to_string(flags));
    }
    void StopEntrySound() override { calls.push_back("stop"); }
    void Record(CKvBaseEntryWnd* w, INT command, INT index) override
    {
        calls.push_back("record " + NameOf(w) + " " + std::to_string(command) + " " + std::to_string(index));
    }
    void LoadSearchOptions() override { calls.push_back("options"); }
    void HistoryPrev(CKvBaseEntryWnd* w) override { calls.push_back("historyPrev " + NameOf(w)); }
    void HistoryNext(CKvBaseEntryWnd* w) override { calls.push_back("historyNext " + NameOf(w)); }

    std::vector<std::string> calls;

private:
    // Copies at most size - 1 units and returns the length without the terminator: "house" into a
    // buffer of 4 gives "hou" and 3.
    static INT Fill(WCHAR* buffer, INT size, std::u16string_view text)
    {
        // A size of 0 must stop here, because size - 1 would turn into a huge unsigned length
        // below.
        if (!buffer || size < 1)
            return 0;
        const std::size_t length = std::min<std::size_t>(text.size(), std::size_t(size - 1));
        std::copy_n(text.data(), length, buffer);
        buffer[length] = 0;
        return INT(length);
    }
};

using Params = std::vector<std::pair<std::u16string, std::u16string>>;

class ActionTest : public skintest::SkinTest {
protected:
    ActionTest() { CKvDictDocumentI::SetCurrent(&m_document); }
    // Runs before m_document is destroyed, so the current pointer never outlives the object it
    // names.
    ~ActionTest() override { CKvDictDocumentI::SetCurrent(nullptr); }

    // Runs the action with literal parameters; its text, or "<null>". stop receives the stop byte.
    std::string Run(const WCHAR* name, const Params& params, BYTE* stop = nullptr)
    {
        CKvAction action(nullptr, name, nullptr, nullptr);
        // A value that begins with "?" is still evaluated as an expression by the action; the
        // other texts are taken as they stand.
        for (const auto& [key, value] : params)
            action.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
        BYTE context[8] = {};
        WCHAR* result = m_script.RunAction(&action, context);
        if (stop)
            *stop = context[0];
        // The text is copied out before the buffer is released on the next line.
        const std::string text = result ? Narrow(result) : "<null>";
        KvFree(result);
        return text;
    }

    // The value stays with the script, so unlike a result of Run it is not freed here.
    std::string Variable(const WCHAR* name) const
    {
        const WCHAR* value = m_script.GetVariable(name);
        return value ? Narrow(value) : "<unset>";
    }

    RecordingDocument m_document;
};

} // namespace actiontest
