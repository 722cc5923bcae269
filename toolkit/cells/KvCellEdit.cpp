/*
 * Sends Enter and Escape to the editor when they arrive as typed characters and withholds them
 * from the base edit at both key stages; other keys take the base edit's normal path.
 */
#include "toolkit/cells/KvCellEdit.h"

#include "toolkit/core/CKvKeyListener.h"

namespace {

bool IsEditorKey(UINT key)
{
    // Both keys have the same value as virtual key and as character (13 and 27), so one test
    // serves both handlers.
    return key == VK_RETURN || key == VK_ESCAPE;
}

} // namespace

KvCellEdit::KvCellEdit(CKvKeyListener* editor)
    : CKvEdit(kEditId, nullptr)
    , m_editor(editor)
{
}

void KvCellEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!IsEditorKey(key))
        CKvEdit::OnKeyDown(key, repeat, flags);
}

void KvCellEdit::OnKeyTyped(UINT character, UINT repeat, UINT flags)
{
    if (IsEditorKey(character))
        m_editor->KeyTyped(GetId(), character, repeat, flags);
    else
        CKvEdit::OnKeyTyped(character, repeat, flags);
}
