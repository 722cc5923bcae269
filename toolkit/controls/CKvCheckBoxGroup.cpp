/*
 * Keeps the selected index and the checked states of its members in step. A member checked by the
 * user reports to CheckBoxSelected, which moves the index and unchecks the former member through
 * SetMember. MayDeselect refuses the user's uncheck of the selected member but lets the group's
 * own changes pass while m_changing is above zero. Notices carry only an id, so members need
 * distinct ids.
 */
#include "toolkit/controls/CKvCheckBoxGroup.h"

#include "toolkit/controls/CKvCheckBox.h"

CKvCheckBoxGroup::CKvCheckBoxGroup()
    : CKvWndSimple(nullptr)
{
}

bool CKvCheckBoxGroup::AddCheckBox(CKvCheckBox* box)
{
    if (!box || m_last + 1 >= kCapacity)
        return false;
    m_boxes[static_cast<std::size_t>(++m_last)] = box;
    box->AddCheckBoxListener(this);
    return true;
}

CKvCheckBox* CKvCheckBoxGroup::GetCheckBox(INT index) const
{
    // An unused slot within the range also gives null.
    if (index < 0 || index >= kCapacity)
        return nullptr;
    return m_boxes[static_cast<std::size_t>(index)];
}

INT CKvCheckBoxGroup::IndexOfId(INT id) const
{
    for (INT index = 0; index <= m_last; ++index) {
        const CKvCheckBox* box = m_boxes[static_cast<std::size_t>(index)];
        if (box && box->GetId() == id)
            return index;
    }
    return -1;
}

void CKvCheckBoxGroup::SetMember(INT index, bool checked)
{
    CKvCheckBox* box = GetCheckBox(index);
    if (!box || box->IsSelected() == checked)
        return;
    // A counter rather than a flag, because changes nest: checking one member unchecks another
    // from inside its notice.
    ++m_changing;
    box->SetSelected(checked, true);
    --m_changing;
}

void CKvCheckBoxGroup::SetSelectedIndex(INT index, bool force)
{
    if (index < -1 || index >= kCapacity)
        return;
    // Without allow-none a selection can be moved but not dropped, so the current member is just
    // made sure to be checked.
    if ((index == -1 || index == m_selected) && m_selected != -1 && !m_allowNone && !force) {
        SetMember(m_selected, true);
        return;
    }
    if (index != -1) {
        // Read before the new member is checked: its notice moves the selected index.
        const INT previous = m_selected;
        // Moving from 2 to 5: checking 5 calls back in here, where 2 is unchecked and the index
        // becomes 5. Back in the outer call the remaining steps find nothing to change.
        SetMember(index, true);
        m_selected = index;
        if (previous != index)
            SetMember(previous, false);
        return;
    }
    if (CKvCheckBox* box = GetCheckBox(m_selected)) {
        const bool wasQuiet = force ? box->SetQuiet(true) : false;
        SetMember(m_selected, false);
        if (force)
            box->SetQuiet(wasQuiet);
    }
    m_selected = -1;
}

void CKvCheckBoxGroup::ClearSelection()
{
    if (m_selected == -1)
        return;
    if (!m_allowNone) {
        SetMember(m_selected, true);
        return;
    }
    // Cleared first, so the member's notice no longer finds itself selected.
    const INT selected = m_selected;
    m_selected = -1;
    SetMember(selected, false);
}

void CKvCheckBoxGroup::CheckBoxSelected(INT id)
{
    const INT index = IndexOfId(id);
    if (index < 0)
        return;
    // The group settles before its own listener hears of the change.
    SetSelectedIndex(index, false);
    if (m_groupListener)
        m_groupListener->CheckBoxSelected(id);
}

void CKvCheckBoxGroup::CheckBoxDeselected(INT id)
{
    const INT index = IndexOfId(id);
    if (index < 0)
        return;
    // Only with allow-none can the checked member have been unchecked (MayDeselect refuses
    // otherwise), and then nothing is checked any more.
    if (index == m_selected && m_allowNone)
        m_selected = -1;
    if (m_groupListener)
        m_groupListener->CheckBoxDeselected(id);
}

bool CKvCheckBoxGroup::MayDeselect(INT id)
{
    if (m_changing > 0 || m_allowNone)
        return true;
    const INT index = IndexOfId(id);
    return index < 0 || index != m_selected;
}
