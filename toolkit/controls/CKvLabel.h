#pragma once
// A component that shows one string of its settings in the font and colours of its look state,
// with an optional icon at the content rectangle's top-left corner, or lets a text painter paint
// the string. Its text face sets and reads the string; setting it fires "textSet" and never
// "textChanged"; appending and replacing do nothing.

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/models/CKvTextOutputModel.h"

#include <memory>

class CKvIcon;
class CKvString;

class CKvLabel : public CKvWndSimple, public CKvTextDataModel, public CKvTextOutputModel {
public:
    static constexpr const WCHAR* kTypeName = u"KvLabel";
    static constexpr const WCHAR* kWindowName = u"Label";

    CKvLabel(INT id, const WCHAR* text);
    ~CKvLabel() override;

    // The copy has no window and no icon; a painter the source owns is not copied, one it
    // borrows is borrowed too.
    CKvCloneable* Clone() const override;
    void CopyFrom(const CKvCloneable* source, bool deep, bool release) override;

    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    // Copies the string into the settings (none: the text stays). The size is the icon's plus
    // the string's extent in the first font set; with autoSize the window takes it and it
    // becomes the preferred size.
    virtual void SetString(CKvString* string, bool autoSize);
    // The label owns the icon.
    void SetIcon(std::unique_ptr<CKvIcon> icon);
    CKvIcon* GetIcon() const { return m_icon.get(); }

    void PaintComponent(CDC* dc) override;
    CKvTextDataModel* AsTextDataModel() override { return this; }

    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override;
    // Without a string one is made without resizing the label.
    void SetText(const WCHAR* text, bool notify) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;

private:
    CKvString* GetString() const;

    std::unique_ptr<CKvIcon> m_icon;
};
