#pragma once
// Links up to 20 check boxes so that at most one is checked, like radio buttons; with allow-none
// the checked one may be unchecked, leaving none. Without it the checked member refuses to be
// unchecked, so the last event and listener call of every member match the state it ends in.
// The group does not own its members.

#include "toolkit/controls/CKvCheckBoxListener.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvSingleSelectionModel.h"

#include <array>

class CKvCheckBox;

class CKvCheckBoxGroup : public CKvWndSimple,
                         public CKvCheckBoxListener,
                         public CKvSingleSelectionModel {
public:
    static constexpr INT kCapacity = 20;

    CKvCheckBoxGroup();

    // False for a 21st member.
    bool AddCheckBox(CKvCheckBox* box);
    CKvCheckBox* GetCheckBox(INT index) const;
    void SetGroupListener(CKvCheckBoxListener* listener) { m_groupListener = listener; }
    void SetAllowNone(bool on) { m_allowNone = on; }
    bool IsAllowNone() const { return m_allowNone; }

    INT GetSelectedIndex() override { return m_selected; }
    // Indexes outside -1..19 are ignored; force with -1 unchecks silently.
    void SetSelectedIndex(INT index, bool force) override;
    void ClearSelection() override;
    bool HasSelection() override { return m_selected != -1; }
    CKvSingleSelectionModel* AsSingleSelectionModel() override { return this; }

    void CheckBoxSelected(INT id) override;
    void CheckBoxDeselected(INT id) override;
    bool MayDeselect(INT id) override;

private:
    INT IndexOfId(INT id) const;
    // Checks or unchecks a member as the group itself, past the veto.
    void SetMember(INT index, bool checked);

    std::array<CKvCheckBox*, kCapacity> m_boxes {};
    CKvCheckBoxListener* m_groupListener = nullptr;
    INT m_selected = -1;
    INT m_last = -1;
    bool m_allowNone = false;
    INT m_changing = 0; // the group's own changes of members under way
};
