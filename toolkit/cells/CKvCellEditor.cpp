/*
 * Runs the life of one reusable edit window and reports how each editing ends. PrepareEdit makes
 * the edit or takes the existing one and loads the text; Enter or Escape then arrives in KeyTyped,
 * which leads to Commit or Cancel, and these tell the listeners before hiding the edit. The edit
 * pointer is reached through GetEdit, which checks the stored window handle, because the parent
 * view can destroy the edit at a time this object does not see.
 */
#include "toolkit/cells/CKvCellEditor.h"

#include "framework/base/KvAlloc.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "toolkit/cells/CKvCellEditorListener.h"
#include "toolkit/cells/KvCellEdit.h"

#include <algorithm>

namespace {

constexpr RECT kFirstBounds {0, 0, 100, 30};

} // namespace

CKvCellEditor::~CKvCellEditor()
{
    if (IsWindow(m_editWindow))
        DestroyWindow(m_editWindow);
}

CKvEdit* CKvCellEditor::GetEdit() const
{
    // The view's destruction takes the edit along; its handle then answers no more.
    return IsWindow(m_editWindow) ? m_edit : nullptr;
}

bool CKvCellEditor::IsEditVisible() const
{
    const CKvEdit* edit = GetEdit();
    return edit && edit->IsVisible();
}

void CKvCellEditor::KeyTyped(INT, UINT key, UINT, UINT)
{
    if (key == VK_RETURN)
        Commit();
    else if (key == VK_ESCAPE)
        Cancel();
}

void CKvCellEditor::AddEditorListener(CKvCellEditorListener* listener)
{
    // Null and repeated listeners are ignored, so a listener added twice still hears each outcome
    // once and one removal is enough.
    if (listener
        && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CKvCellEditor::RemoveEditorListener(CKvCellEditorListener* listener)
{
    std::erase(m_listeners, listener);
}

void CKvCellEditor::Cancel()
{
    // The loop runs over a copy, so a listener may add or remove listeners during the call without
    // upsetting the iteration; a change counts from the next outcome on.
    for (CKvCellEditorListener* listener : std::vector(m_listeners))
        listener->EditingCanceled();
    if (CKvEdit* edit = GetEdit())
        edit->SetVisible(false, false, false);
}

void CKvCellEditor::Commit()
{
    CKvEdit* edit = GetEdit();
    // The text is copied before any listener runs and is freed when Commit returns. Without a live
    // edit the listeners get an empty string, not null.
    const KvWideText text(edit ? edit->GetTextAlloc(nullptr, -1) : KvDuplicateWide(u""));
    for (CKvCellEditorListener* listener : std::vector(m_listeners))
        listener->EditingCommitted(text.get());
    // The edit is looked up again because a listener may have destroyed the view, and the edit
    // with it, which would leave the first pointer dangling.
    if ((edit = GetEdit()))
        edit->SetVisible(false, false, false);
}

CKvEdit* CKvCellEditor::PrepareEdit(CKvContainer* component, CWnd* view, const WCHAR* text)
{
    CKvEdit* edit = GetEdit();
    if (!edit) {
        if (!component || !view)
            return nullptr;
        auto* made = new KvCellEdit(this);
        made->SetBorder(CreateColorLineBorder(GetColorFromColorRef(kBorderColour)), false);
        made->SetDoubleBuffered(false);
        if (!made->Create(kFirstBounds, view, WS_CHILD | WS_VISIBLE)) {
            // Without a window there is no window destruction to take the object along, so it is
            // deleted here; m_edit is not yet set and the next call can try again.
            delete made;
            return nullptr;
        }
        made->SetFont(component->GetFont(0), false, 0);
        CKvColor* foreground = component->GetForeground(0);
        CKvColor* background = component->GetBackground(0);
        // The component keeps its own references to these colours, so the edit's share gets one
        // more each; either colour may be null.
        if (foreground)
            foreground->AddRef();
        if (background)
            background->AddRef();
        made->SetColor(0, foreground, background);
        made->AddKeyListener(this);
        m_edit = made;
        // Pointer and handle are set together, since GetEdit judges the pointer by the handle.
        m_editWindow = made->GetSafeHwnd();
        edit = made;
    }
    // New and reused edits meet here. Font, colours and parent view come from the call that made
    // the edit; a reused one gets only new text and a new selection.
    edit->SetText(text, true);
    edit->SetSelection(0, edit->GetTextLength());
    return edit;
}
