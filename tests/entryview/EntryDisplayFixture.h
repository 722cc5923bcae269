#pragma once
// What the entry record, view and window tests share: the toolkit's headless window system and
// recording script interface, a dictionary document over the real sample set (entry texts,
// headwords and ids from the engine; no entry has a sound, as with every document of the
// system), an entry listener that records its calls and answers a test skin's pictures and the
// hand cursor, and entry windows built in code in the skin loader's order.

#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/DocSearch.h"
#include "entryview/document/CKvKelvorEntryListener.h"
#include "entryview/record/CKvPDKIEntry.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "platform/gdi/Gdi.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/entryview/QuietDictDocument.h"
#include "tests/toolkit/ComponentFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace entrytest {

// Maps "|", "{" and "}" to the code mark, the tag start and the tag end.
inline std::u16string Markup(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        out += c == u'|' ? char16_t(0x7F) : c == u'{' ? char16_t(2) : c == u'}' ? char16_t(5) : c;
    return out;
}

class SampleDocument : public QuietDictDocument {
public:
    // Over the set of the program in `folder` (the sample's when none is given).
    explicit SampleDocument(const std::string& folder = {})
    {
        docfixtures::CreateSampleSettings(m_options, folder);
        m_open = DocOpenDictionaries(m_options, nullptr, nullptr);
    }
    ~SampleDocument() override
    {
        if (m_open)
            DocCloseDictionaries(m_options);
    }

    bool IsOpen() const { return m_open; }
    // The first result of a typed lookup, 0 when there is none.
    EntryId Find(const std::u16string& word)
    {
        if (DocLookupWord(m_options, word.c_str(), 0, kInputTyped, nullptr) <= 0
            || m_options.context.results.empty())
            return 0;
        return m_options.context.results.front();
    }
    std::u16string TextOf(EntryId id, INT view = 1)
    {
        std::vector<WCHAR> buffer(64000, 0);
        GetEntryText(buffer.data(), INT(buffer.size()), id, view, 0);
        return buffer.data();
    }

    void AlphaPrev(CKvBaseEntryWnd* window) override { previous.push_back(window); }
    void AlphaNext(CKvBaseEntryWnd* window) override { next.push_back(window); }
    INT LookupWord(const WCHAR* word, INT hitKind, INT, INT, INT, INT, INT, INT) override
    {
        lookups.push_back(word ? word : u"");
        lookupKinds.push_back(hitKind);
        return 1;
    }
    INT GetHeadword(WCHAR* buffer, INT size, INT index) override
    {
        headwordCalls.push_back(size);
        if (!buffer || size < 1)
            return 0;
        buffer[0] = 0;
        return INT(EntrGetHeadwordText(m_options.context, std::uint32_t(index), buffer,
            std::size_t(size)));
    }
    INT GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT) override
    {
        entryTextCalls.push_back({id, size, width});
        if (!buffer || size < 1)
            return 0;
        FormatRequest request;
        // The header items the entry display reads ("d=", "e=", "w=1").
        m_options.context.flags |= kContextMarkers;
        return INT(EntrFormatView(m_options.context, request, id, buffer, std::size_t(size)));
    }
    bool HasSound(EntryId) override { return false; }
    INT GetSlotTableIndex() const override { return m_open ? m_options.context.setIndex : -1; }

    struct EntryTextCall {
        EntryId id;
        INT size;
        INT width;
    };
    std::vector<CKvBaseEntryWnd*> previous;
    std::vector<CKvBaseEntryWnd*> next;
    std::vector<std::u16string> lookups;
    std::vector<INT> lookupKinds;
    std::vector<INT> headwordCalls;
    std::vector<EntryTextCall> entryTextCalls;
    DocOptions m_options;

private:
    bool m_open = false;
};

// A 24-bit BMP file of one colour.
inline std::vector<std::uint8_t> SolidBmp(SIZE size, std::uint8_t red, std::uint8_t green,
    std::uint8_t blue)
{
    const std::uint32_t row = (std::uint32_t(size.cx) * 3 + 3) & ~3u;
    const std::uint32_t pixels = row * std::uint32_t(size.cy);
    std::vector<std::uint8_t> bytes(54 + pixels, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, std::uint32_t(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(size.cx), 4);
    put(22, std::uint32_t(size.cy), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    for (LONG y = 0; y < size.cy; ++y)
        for (LONG x = 0; x < size.cx; ++x) {
            const std::size_t at = 54 + std::size_t(y) * row + std::size_t(x) * 3;
            bytes[at] = blue;
            bytes[at + 1] = green;
            bytes[at + 2] = red;
        }
    return bytes;
}

class RecordingListener : public CKvKelvorEntryListener {
public:
    struct Activation {
        INT kind;
        INT position;
        CKvBaseEntry* record;
    };

    void OnLinkActivated(INT tagKind, INT textPosition, CKvBaseEntry* record) override
    {
        activations.push_back({tagKind, textPosition, record});
    }
    // A 20 by 19 picture for the sound icons ("pro2", "pron") and a 16 by 16 one for anything
    // else.
    CKvImage* GetItemImage(CKvBaseEntry*, INT kind, const WCHAR* name, INT) override
    {
        const std::u16string text = name ? name : u"";
        images.push_back(text);
        const bool sound = text == u"pro2" || text == u"pron";
        const SIZE size = sound ? SIZE {20, 19} : SIZE {16, 16};
        (void)kind;
        const std::vector<std::uint8_t> bytes = SolidBmp(size, 0x20, 0x60, 0xC0);
        return CKvBufferedImage::CreateFromMemory(nullptr, bytes).release();
    }
    HCURSOR GetItemCursor(INT flag) override
    {
        cursorFlags.push_back(flag);
        return LoadCursorW(nullptr, IDC_HAND);
    }

    std::vector<Activation> activations;
    std::vector<std::u16string> images;
    std::vector<INT> cursorFlags;
};

class EntryDisplayTest : public toolkittest::ToolkitTest {
protected:
    EntryDisplayTest()
    {
        m_document = std::make_unique<SampleDocument>();
        CKvDictDocumentI::SetCurrent(m_document.get());
        CKvKelvorEntryListener::SetDocumentListener(&m_listener);
        m_recorder.watched = {u"this_wnd", u"this_id", u"nIndex", u"nIsSound", u"nLang",
            u"nExeContinue", u"strExeType", u"nView", u"nId", u"nHeight", u"nWidth", u"bNewEntry",
            u"strWord", u"nHom"};
    }
    ~EntryDisplayTest() override
    {
        headless::Reset();
        CKvDictDocumentI::SetCurrent(nullptr);
        CKvKelvorEntryListener::SetDocumentListener(nullptr);
    }

    // A frame with an entry window filling it, set up in the loader's order.
    CKvEntryWnd* MakeWindow(const CKvEntryWndSetup& setup, INT width = 400, INT height = 300)
    {
        m_frame = toolkittest::MakeFrame(u"main", width, height);
        if (!m_frame)
            return nullptr;
        CKvEntryWnd* window = MakeEntryWnd(7, setup);
        window->SetName(KvDuplicateWide(u"EntryWnd"));
        if (!window->Create(RECT {0, 0, width, height}, m_frame, u"", u"EntryWnd",
                WS_CHILD | WS_VISIBLE)) {
            delete window;
            return nullptr;
        }
        ApplyEntryWndSetup(*window, setup);
        return window;
    }
    void Bind(CKvContainer* component, const WCHAR* events)
    {
        component->AddAction(toolkittest::MakeAction(events, u"Record", u"event"));
    }
    // The events recorded, by their "this_wnd"-independent tag order: each call's variables.
    std::vector<toolkittest::Call>& Calls() { return m_recorder.calls; }

    std::unique_ptr<SampleDocument> m_document;
    RecordingListener m_listener;
    toolkittest::TestFrame* m_frame = nullptr;
};

} // namespace entrytest
