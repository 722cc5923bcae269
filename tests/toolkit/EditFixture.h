#pragma once
// Edit tests: a frame with an edit in DejaVu Sans Mono without anti-aliasing at 96 dots per
// inch, so a character's x is its index times the advance; the edit's events recorded by name
// (with "nChar" and "nTimerID"); keys, clicks and the clipboard through the headless backend.

#include "framework/graphics/CKvFontCache.h"
#include "framework/system/Clipboard.h"
#include "platform/text/Text.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/controls/CKvEdit.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace toolkittest {

inline constexpr const WCHAR* kEditEvents[]
    = {u"textSet", u"textChanged", u"keyTyped", u"mButtonUp", u"onTimer"};

class EditTest : public ToolkitTest {
protected:
    static constexpr RECT kEditRect {10, 10, 110, 30};

    void SetUp() override
    {
        PutInputDefaults();
        SetTextAntialiasing(false);
        m_recorder.watched.push_back(u"nChar");
        m_recorder.watched.push_back(u"nTimerID");
        m_font = GetFontCache()->GetFont(u"DejaVu Sans Mono", 10, 0, 0, 400, 0, 0, 0);
        ASSERT_NE(m_font, nullptr);
        SIZE size {};
        CKvGUIUtils::GetTextExtent(u"M", 1, m_font, nullptr, &size);
        m_advance = size.cx;
        ASSERT_GT(m_advance, 0);
        m_frame = MakeFrame(u"frame", 400, 100);
        ASSERT_NE(m_frame, nullptr);
        m_edit = MakeEdit(kEditRect);
        ASSERT_NE(m_edit, nullptr);
    }
    void TearDown() override { SetTextAntialiasing(true); }

    CKvEdit* MakeEdit(RECT rect)
    {
        auto* edit = new CKvEdit(0, nullptr);
        edit->SetName(KvDuplicateWide(u"edit"));
        edit->SetFont(m_font, false, 0);
        for (const WCHAR* event : kEditEvents)
            edit->AddAction(MakeAction(event, u"Record", event));
        if (!edit->Create(rect, m_frame, WS_VISIBLE)) {
            delete edit;
            return nullptr;
        }
        return edit;
    }

    std::u16string EditText() const
    {
        std::vector<WCHAR> buffer(std::size_t(m_edit->GetTextLength()) + 1);
        m_edit->GetText(buffer.data(), INT(buffer.size()));
        return buffer.data();
    }
    // The edit's text at this caret and selection (anchor, end), without events.
    void Prepare(const std::u16string& text, INT anchor, INT end)
    {
        m_edit->SetText(text.c_str(), false);
        m_edit->SetSelection(anchor, end);
        headless::RunUntilIdle();
        m_recorder.calls.clear();
    }
    void Focus()
    {
        m_edit->CWnd::SetFocus();
        headless::RunUntilIdle();
        m_recorder.calls.clear();
    }
    // The tags of the recorded events, with "nChar" for "keyTyped".
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const Call& call : m_recorder.calls) {
            std::string entry = Narrow(call.tag);
            if (call.tag == u"keyTyped")
                entry += " " + Narrow(call.variables.at(u"nChar"));
            events.push_back(entry);
        }
        return events;
    }
    // A point of the edit's client area on the screen.
    POINT Screen(POINT local) const
    {
        m_edit->ClientToScreen(&local);
        return local;
    }
    static void Tap(UINT vk, std::optional<bool> extended = std::nullopt)
    {
        headless::KeyOptions options;
        options.extended = extended;
        headless::Tap(vk, options);
    }
    // The key with the modifiers held around it.
    static void Chord(std::initializer_list<UINT> modifiers, UINT vk)
    {
        for (const UINT modifier : modifiers)
            headless::Key(modifier, true);
        Tap(vk);
        for (const UINT modifier : modifiers)
            headless::Key(modifier, false);
    }
    // AltGr as a layout with it reports it: right Alt (extended) with a synthetic left Ctrl.
    static void AltGr(UINT vk, std::u16string characters)
    {
        headless::KeyOptions control;
        control.scanCode = 0x1D;
        headless::Key(VK_CONTROL, true, control);
        headless::KeyOptions rightAlt;
        rightAlt.extended = true;
        headless::Key(VK_MENU, true, rightAlt);
        headless::KeyOptions key;
        key.characters = std::move(characters);
        headless::Tap(vk, key);
        headless::Key(VK_MENU, false, rightAlt);
        headless::Key(VK_CONTROL, false, control);
    }
    static std::u16string Clipboard()
    {
        WCHAR* fromAnsi = nullptr;
        WCHAR* wide = nullptr;
        GetClipboardText(&fromAnsi, &wide);
        std::u16string text = wide ? wide : fromAnsi ? fromAnsi : u"(none)";
        KvFree(fromAnsi);
        KvFree(wide);
        return text;
    }

    CKvFont* m_font = nullptr;
    INT m_advance = 0;
    TestFrame* m_frame = nullptr;
    CKvEdit* m_edit = nullptr;
};

} // namespace toolkittest
