#pragma once
// The entry window: the skin component ("entryWnd") that shows dictionary entries. It holds the
// text of the current entry in a buffer of fixed capacity, owns a body view and optionally a head
// view above it, asks the document for an entry's mark-up when told to show one, and reports new
// entries and text changes to the skin by events ("EntryWndNewIndex", "newEntry", "textSet").
// Parts are addressed by flags: 1 the head view, 2 the body view, 3 both.

#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/view/CKvEntryViewListener.h"
#include "entryview/view/CKvEntryViewOwnerI.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/windows/CKvPanel.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class CKvEntryView;

class CKvBaseEntryWnd : public CKvPanel,
                        public CKvEntryViewListener,
                        public CKvTextDataModel,
                        public CKvEntryViewOwnerI {
public:
    static constexpr INT kHeadPart = 1;
    static constexpr INT kBodyPart = 2;
    static constexpr INT kBothParts = 3;
    static constexpr INT kDefaultCapacity = 320000;
    static constexpr INT kHeadwordCapacity = 512;

    // head: the window has a head view; headHeight: its first height (the skin's "dividerPos").
    CKvBaseEntryWnd(INT id, bool head, bool drawSplit, INT headHeight, bool multi);
    ~CKvBaseEntryWnd() override;

    virtual void SetEntryIndex(EntryId id);
    virtual EntryId GetEntryIndex() const { return m_entryId; }
    // Scrolls the body view to a line (the top for -1), by an amount, and reads its position.
    virtual void ScrollToLine(INT line);
    virtual void ScrollBy(INT amount);
    virtual INT GetScrollPos() const;
    // Bit 31 of the current entry id; -1 without an entry.
    virtual INT GetDirection() const;
    virtual void SetViewOption(INT option) { m_viewOption = option; }
    INT GetViewOption() const { return m_viewOption; }
    using CKvContainer::Repaint;
    virtual void Repaint(INT parts, bool erase);
    virtual void DisplayEntry(EntryId id, INT view);
    // Shows the window's text in the views; nothing in the base.
    virtual void ShowText();
    // The selection (or the entry) as engine text, narrow text and UTF-16 into the buffers given
    // (each cleared first; a nullptr buffer or a size below 1 is skipped); with notice the
    // copyright strings are appended as far as each buffer allows. Nothing in the base.
    virtual void Copy(char* engineText, INT engineSize, char* narrowText, INT narrowSize,
        WCHAR* wideText, INT wideSize, bool withNotice);
    // For each view of the parts: its target cleared, its record's mode and state set to 2; the
    // parts repainted; "newEntry" fired.
    virtual void OnNewEntry(INT parts, EntryId id, bool executed);
    // The previous click mode of the last view set; -1 when no chosen part has a view.
    virtual INT SetClickMode(INT parts, INT mode);
    // The head view's when bit 0 is given, else the body view's; -1 without that view.
    virtual INT GetClickMode(INT part) const;
    virtual INT GetCurrentView() const { return m_currentView; }
    virtual void SetCurrentView(INT view) { m_currentView = view; }
    virtual bool GetLanguageFlag() const { return m_languageFlag; }
    virtual void SetLanguageFlag(bool flag) { m_languageFlag = flag; }
    virtual void SetEntryWord(const WCHAR* word);
    virtual const WCHAR* GetEntryWord() const { return m_entryWord.c_str(); }
    // The three numbers are accepted and not used. Nothing in the base.
    virtual void CreateChildren(INT click, INT hand, INT picture);
    bool HasChildren() const { return m_childrenMade; }
    // A new buffer of that many characters (at least 1), empty; the views' records get the new
    // text before the old buffer goes.
    virtual void SetTextCapacity(INT capacity);
    INT GetTextCapacity() const { return INT(m_text.size()); }
    // The window's text (always terminated) and its length.
    const WCHAR* GetTextBuffer() const { return m_text.data(); }
    WCHAR* GetWritableTextBuffer() { return m_text.data(); }
    INT GetTextBufferLength() const { return m_textLength; }

    bool HasHead() const { return m_hasHead; }
    bool IsDrawSplit() const { return m_drawSplit; }
    INT GetHeadHeight() const { return m_headHeight; }
    bool IsMulti() const { return m_multi; }
    virtual CKvEntryView* GetHeadView() const { return nullptr; }
    virtual CKvEntryView* GetBodyView() const { return nullptr; }

    // ---- CKvTextDataModel ----
    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override { return m_textLength; }
    void SetText(const WCHAR* text, bool notify) override;
    void SetEngineText(const char* text, bool notify, INT encoding) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;
    void Replace(INT start, INT end, const WCHAR* text, INT length) override;
    CKvTextDataModel* AsTextDataModel() override { return this; }

    void ViewPainted(INT componentId, INT paintedHeight) override;

    // ---- CKvEntryViewOwnerI ----
    const WCHAR* GetViewText() const override { return m_text.c_str(); }
    CKvContainer* GetViewOwnerComponent() override { return this; }
    CKvBaseEntryWnd* GetViewOwnerWindow() override { return this; }

protected:
    // Stores the text cut to the capacity (never inside a surrogate pair), repaints both views
    // and fires "textSet" when asked.
    void StoreText(std::u16string_view text, bool notify);
    // Fires the event on the window's table with integer variables set before and freed after.
    void FireWithVariables(
        const WCHAR* event, std::initializer_list<std::pair<const WCHAR*, INT>> variables);
    // The text length after a writer put a terminated text into the buffer.
    void SetTextBufferLength(INT length) { m_textLength = length; }
    void SetChildrenMade() { m_childrenMade = true; }

private:
    // The buffer: capacity units, always terminated within them (the string's own terminator
    // lies behind the capacity and is never counted).
    std::u16string m_text;
    INT m_textLength = 0;
    bool m_hasHead;
    bool m_drawSplit;
    INT m_headHeight;
    bool m_multi;
    INT m_currentView = 1;
    bool m_languageFlag = false;
    std::u16string m_entryWord;
    EntryId m_entryId = 0;
    INT m_viewOption = 0;
    bool m_childrenMade = false;
};
