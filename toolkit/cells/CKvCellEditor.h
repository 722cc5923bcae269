#pragma once
// What the list and tree editors share: one single-line edit, made on the first editing as a
// child of the component's view and reused (hidden in between), framed by a grey line; Enter in
// it commits and Escape cancels, and the editor listeners are told the outcome. Focus loss
// neither commits nor cancels: the list and tree remember the item being edited and cancel the
// editing themselves when the item goes away.

#include "platform/win/WinUserTypes.h"
#include "toolkit/core/CKvKeyListener.h"

#include <vector>

class CKvCellEditorListener;
class CKvContainer;
class CKvEdit;
class CWnd;

class CKvCellEditor : public CKvKeyListener {
public:
    static constexpr COLORREF kBorderColour = 0x7D7D7D;

    CKvCellEditor() = default;
    // Destroys the edit's window (and with it the edit), unless its parent took it along.
    ~CKvCellEditor() override;
    CKvCellEditor(const CKvCellEditor&) = delete;
    CKvCellEditor& operator=(const CKvCellEditor&) = delete;

    // Enter commits, Escape cancels; other keys are the edit's.
    void KeyTyped(INT id, UINT key, UINT repeat, UINT flags) override;

    virtual void AddEditorListener(CKvCellEditorListener* listener);
    virtual void RemoveEditorListener(CKvCellEditorListener* listener);
    // Every listener hears EditingCanceled, then the edit hides.
    virtual void Cancel();
    // Every listener hears EditingCommitted with the edit's whole text, then the edit hides.
    virtual void Commit();

    // The edit while its window lives; nullptr before the first editing.
    CKvEdit* GetEdit() const;
    bool IsEditVisible() const;

protected:
    // Makes the edit on first use (a child of view, in the component's font and normal colours),
    // gives it text, selects all of it and returns it; nullptr when it cannot be made.
    CKvEdit* PrepareEdit(CKvContainer* component, CWnd* view, const WCHAR* text);

private:
    CKvEdit* m_edit = nullptr;
    HWND m_editWindow = nullptr;
    std::vector<CKvCellEditorListener*> m_listeners;
};
