/*
 * Holds counted references to the colours of a component's visual states. Setters take over the
 * caller's reference and release the one they displace, getters lend pointers without adding one,
 * and ReleaseAll gives everything back for the destructor and CopyFrom. A null colour passed to a
 * setter leaves the slot as it was.
 */
#include "framework/graphics/CKvWndColor.h"

#include "framework/graphics/CKvColor.h"

namespace {

void Replace(CKvColor*& slot, CKvColor* colour)
{
    if (!colour)
        return;
    // Setting the colour already held works because the caller brings a reference of its own: the
    // count drops from 2 to 1 and the slot keeps the remaining one.
    if (slot)
        slot->Release();
    slot = colour;
}

bool ValidState(INT state)
{
    return state >= 0 && state < CKvWndColor::kStates;
}

} // namespace

CKvWndColor::~CKvWndColor()
{
    ReleaseAll();
}

void CKvWndColor::SetColors(INT state, CKvColor* first, CKvColor* second)
{
    if (!ValidState(state))
        return;
    Replace(m_first[state], first);
    Replace(m_second[state], second);
}

void CKvWndColor::SetAllColors(CKvColor* first, CKvColor* second)
{
    for (INT state = 0; state < kStates; ++state) {
        // SetColors uses up one reference per state, so one is added before each call and the
        // caller keeps its own.
        if (first)
            first->AddRef();
        if (second)
            second->AddRef();
        SetColors(state, first, second);
    }
}

void CKvWndColor::GetColors(INT state, CKvColor** first, CKvColor** second) const
{
    // An invalid state leaves both outputs unwritten, so the caller should initialise them.
    if (!ValidState(state))
        return;
    if (first)
        *first = m_first[state];
    if (second)
        *second = m_second[state];
}

CKvColor* CKvWndColor::GetForeground(INT state) const
{
    return ValidState(state) ? m_first[state] : nullptr;
}

CKvColor* CKvWndColor::GetBackground(INT state) const
{
    return ValidState(state) ? m_second[state] : nullptr;
}

void CKvWndColor::CopyFrom(const CKvWndColor& source)
{
    // Copying from itself would release the colours and clear the slots before they were read.
    if (&source == this)
        return;
    // Colours shared by both sets survive this release because the source holds its own
    // references.
    ReleaseAll();
    m_first = source.m_first;
    m_second = source.m_second;
    m_extra = source.m_extra;
    for (INT state = 0; state < kStates; ++state) {
        if (m_first[state])
            m_first[state]->AddRef();
        if (m_second[state])
            m_second[state]->AddRef();
    }
    if (m_extra)
        m_extra->AddRef();
}

void CKvWndColor::SetExtraColor(CKvColor* colour)
{
    Replace(m_extra, colour);
}

void CKvWndColor::ReleaseAll()
{
    for (INT state = 0; state < kStates; ++state) {
        if (m_first[state])
            m_first[state]->Release();
        if (m_second[state])
            m_second[state]->Release();
        // Cleared so that a later ReleaseAll or Replace does not release the same reference twice.
        m_first[state] = m_second[state] = nullptr;
    }
    if (m_extra)
        m_extra->Release();
    m_extra = nullptr;
}
