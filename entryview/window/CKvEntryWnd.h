#pragma once
// The entry window the skin builds: a body view in a scroll panel, and with a head a head view in
// its own scroll panel above it, the two in a split panel. The head is sized by its first paint
// after each new entry (half the split panel's height at most, plus the divider); a divider the
// user moves stays until the next entry.

#include "entryview/window/CKvBaseEntryWnd.h"
#include "toolkit/controls/CKvSplitListener.h"

#include <array>
#include <string>

class CKvBorderI;
class CKvColor;
class CKvFont;
class CKvScrollPanel;
class CKvSplitPanel;

class CKvEntryWnd : public CKvBaseEntryWnd, public CKvSplitListener {
public:
    static constexpr INT kHeadViewId = 10080;
    static constexpr INT kBodyViewId = 10081;
    static constexpr INT kDividerThickness = 10;
    static constexpr INT kHoldDelay = 500;
    static constexpr INT kBodyLineStep = 10;
    // Text kinds.
    static constexpr INT kTextPlain = 0;
    static constexpr INT kTextHtmlLink = 1;
    static constexpr INT kTextTagged = 2;
    static constexpr INT kTextMarkup = 3;

    CKvEntryWnd(INT id, bool head, bool drawSplit, INT headHeight, bool multi);
    ~CKvEntryWnd() override;

    void SetEntryIndex(EntryId id) override;
    void SetCurrentView(INT view) override;
    void DisplayEntry(EntryId id, INT view) override;
    void ShowText() override;
    void Copy(char* engineText, INT engineSize, char* narrowText, INT narrowSize, WCHAR* wideText,
        INT wideSize, bool withNotice) override;
    void OnNewEntry(INT parts, EntryId id, bool executed) override;
    void CreateChildren(INT click, INT hand, INT picture) override;
    void SetTextCapacity(INT capacity) override;
    CKvEntryView* GetHeadView() const override;
    CKvEntryView* GetBodyView() const override;

    // The same as DisplayEntry; the two further values have no effect.
    virtual void ShowEntry(EntryId id, INT view, INT value, bool silent);
    // The text kind chosen for the text, and both views' records given the mark-up.
    virtual void ShowMarkup(const WCHAR* text, INT length, INT options);
    // The body scroll panel's line step back to 10, and the window redrawn.
    virtual void ResetBodyStep();
    // 1 for "<link style='html'", 2 for another "<", 3 for the code mark, else 0; an empty text
    // changes nothing. Both views are told when the kind changes.
    virtual void SetTextKind(const WCHAR* text);
    virtual INT GetTextKind() const { return m_textKind; }
    virtual void RefreshBody();

    // ---- Skin setters (part 1 the head view, 2 the body view) ----
    // The font the part's view draws the entry with (the font cache's); the part no longer
    // follows a named font.
    virtual void SetPartFont(INT part, CKvFont* font);
    // The part draws with the application's font of that name and follows it when the
    // application changes the font (the user's choice of entry font).
    virtual void SetPartFontByName(INT part, const WCHAR* name);
    void NamedFontChanged(const WCHAR* name, CKvFont* font, bool repaint) override;
    // The part's colours for a look state, given to the part's components' settings (the
    // references are the caller's, as CKvContainer::SetColor takes them).
    virtual void SetPartColor(INT part, INT state, CKvColor* foreground, CKvColor* background);
    // The part's border (the border list's).
    virtual void SetPartBorder(INT part, CKvBorderI* border);

    CKvSplitPanel* GetSplitPanel() const;
    CKvScrollPanel* GetHeadScrollPanel() const;
    CKvScrollPanel* GetBodyScrollPanel() const;
    // The divider position the user chose since the last new entry, -1 for none.
    INT GetChosenDividerPosition() const { return m_chosenDivider; }

    void ViewPainted(INT componentId, INT paintedHeight) override;
    void DividerMoved(INT newPosition, INT previousPosition) override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;

private:
    CKvEntryView* ViewOfPart(INT part) const;
    CKvScrollPanel* ScrollPanelOfPart(INT part) const;
    void ApplyPartFont(INT part, CKvFont* font);

    // The application font each part follows (head, body); empty for a fixed font.
    std::array<std::u16string, 2> m_partFontNames;

    std::array<BYTE, 256> m_scratch {};
    HWND m_headView = nullptr;
    HWND m_bodyView = nullptr;
    HWND m_headPanel = nullptr;
    HWND m_bodyPanel = nullptr;
    HWND m_splitPanel = nullptr;
    INT m_chosenDivider = -1;
    INT m_textKind = -1; // unset until the first text
    bool m_sizingHead = false; // the window itself moves the divider
};

// What the skin's "entryWnd" element gives, applied in the loader's order by ApplyEntryWndSetup.
struct CKvEntryWndPartSetup {
    CKvFont* font = nullptr;
    CKvColor* foreground = nullptr;
    CKvColor* background = nullptr;
    CKvBorderI* border = nullptr;
};

struct CKvEntryWndSetup {
    bool split = false; // a head view
    bool drawSplit = true;
    INT dividerPos = -1; // the head's height
    bool multi = false;
    INT lineSpacing = 0; // the views' option
    INT click = 0;
    INT hand = 0;
    INT picture = 0;
    INT view = 1;
    INT dividerSize = -1; // -1: the default thickness
    INT dragMode = 0; // the views' click mode
    CKvEntryWndPartSetup head;
    CKvEntryWndPartSetup body;
};

// Makes the window's object for the setup (its window not yet created).
CKvEntryWnd* MakeEntryWnd(INT id, const CKvEntryWndSetup& setup);
// After the window exists: the view option, the children (once), the current view, the divider
// size, the click mode of both parts, then the part setters.
void ApplyEntryWndSetup(CKvEntryWnd& window, const CKvEntryWndSetup& setup);
