#pragma once
// The single-line edit of an in-place editor. Enter and Escape belong to the editor: they commit
// or cancel the editing and go no further, so they never press the frame's default or cancel
// button nor close a frame that closes on Escape.

#include "toolkit/controls/CKvEdit.h"

class CKvKeyListener;

class KvCellEdit : public CKvEdit {
public:
    // The id the editors give their edit.
    static constexpr INT kEditId = 99;

    explicit KvCellEdit(CKvKeyListener* editor);

    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyTyped(UINT character, UINT repeat, UINT flags) override;

private:
    CKvKeyListener* m_editor;
};
