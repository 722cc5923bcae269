#pragma once
// The looks a skin gives one component: its id, its text, its image parts for each look state
// (nine parts in three rows and three columns), the image layout mode, the states that have their
// own look, the colour set and two flags. A shallow copy borrows the source's text, images and
// colour set and frees none of them.

#include "framework/base/CKvEnumeration.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

#include <array>
#include <memory>

class CKvColor;
class CKvImageIcon;
class CKvString;
class CKvWndColor;

class CKvWndSettings : public CKvCloneable {
public:
    static constexpr INT kStates = 5;
    static constexpr INT kRows = 3;
    static constexpr INT kColumns = 3;
    // The image mode of an image stored whole (row and column -1).
    static constexpr INT kWholeImageMode = 3;
    // The three-part mode whose parts are the middle row's (other modes use the middle column).
    static constexpr INT kThreeInRowMode = 6;

    explicit CKvWndSettings(INT id);
    ~CKvWndSettings() override;
    CKvWndSettings(const CKvWndSettings&) = delete;
    CKvWndSettings& operator=(const CKvWndSettings&) = delete;

    CKvCloneable* Clone() const override;
    // With release only, just the colour set is deleted. A deep copy clones the text and every
    // image part, makes its own colour set and clears the second value.
    void CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly) override;
    // Called at the end of Init.
    virtual void OnInit();
    virtual void SetSecondValue(INT_PTR value) { m_second = value; }
    INT_PTR GetSecondValue() const { return m_second; }
    // With take the settings own the string; otherwise its text, number and key are copied.
    virtual void SetText(CKvString* text, bool take);
    virtual CKvString* GetText() const { return m_text; }
    virtual void SetId(INT id) { m_id = id; }
    virtual INT GetId() const { return m_id; }
    // True makes every image part transparent in the colour of its pixel (0, 0); false clears
    // their transparent colour.
    virtual void SetTransparent(bool on);
    virtual bool IsTransparent() const { return m_transparent; }
    virtual void SetFocusTraversable(bool on) { m_focusTraversable = on; }
    virtual bool IsFocusTraversable() const { return m_focusTraversable; }
    virtual void SetStateBit(INT state);
    virtual void ClearStateBit(INT state);
    virtual bool HasStateBit(INT state) const;
    virtual CKvWndColor* GetColorSet() const { return m_colors; }
    // The set takes the caller's references.
    virtual void SetColors(INT state, CKvColor* foreground, CKvColor* background);
    virtual CKvColor* GetForeground(INT state) const;
    virtual CKvColor* GetBackground(INT state) const;
    // Stores the icon at (row, column) of the state ((-1, -1): the whole image at (1, 1), image
    // mode 3) and sets the state's bit; the old icon there is deleted, and an icon whose image
    // did not load is deleted instead of stored. False for a place outside the table.
    virtual bool SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state);
    virtual bool SetImagePartByName(const WCHAR* name, INT state, INT row, INT column);
    virtual bool SetThreePartImages(
        const WCHAR* first, const WCHAR* second, const WCHAR* third, INT mode, INT state);
    // Sets the mode and, for every name given (row by row), that part of the state.
    virtual bool SetNinePartImages(const std::array<const WCHAR*, 9>& names, INT mode, INT state);
    virtual CKvImageIcon* GetImagePart(INT row, INT column, INT state) const;
    virtual void SetImageMode(INT mode) { m_imageMode = mode; }
    virtual INT GetImageMode() const { return m_imageMode; }
    // The background image, owned by the settings (a shallow copy borrows its source's, a deep
    // one clones it): replacing it deletes the one owned before; nullptr removes it.
    virtual void SetBackgroundImage(CKvImageIcon* icon);
    virtual CKvImageIcon* GetBackgroundImage() const { return m_backgroundImage; }
    // The state's centre part, else its centre-left, else its centre-right.
    virtual CKvImageIcon* GetStateImage(INT state) const;
    // The number of states with at least one image part.
    virtual INT CountImageStates() const;
    // Back to new: a fresh colour set, no text, no images, mode, mask and flags clear.
    virtual void Init();

    WORD GetStateMask() const { return m_stateMask; }
    // The device context a component paints on now, which its cell renderer reads; not owned.
    void SetCurrentDC(HDC dc) { m_currentDc = dc; }
    HDC GetCurrentDC() const { return m_currentDc; }

protected:
    // Copies the base fields of source as CopyFrom describes.
    void CopySettings(const CKvWndSettings& source, bool deep);

private:
    static INT PartIndex(INT row, INT column, INT state);
    void ReleaseOwned();

    INT m_id = 0;
    INT_PTR m_second = 0;
    CKvString* m_text = nullptr;
    std::array<CKvImageIcon*, kStates * kRows * kColumns> m_parts {};
    INT m_imageMode = 0;
    WORD m_stateMask = 0;
    CKvWndColor* m_colors = nullptr;
    bool m_transparent = false;
    bool m_focusTraversable = false;
    bool m_borrowed = false; // text, images and colour set belong to the settings copied from
    CKvImageIcon* m_backgroundImage = nullptr;
    // Set apart from m_borrowed: an image set after a shallow copy is this object's own.
    bool m_backgroundBorrowed = false;
    HDC m_currentDc = nullptr;
};
