/*
 * Turns a class name into a new editor, trying the built-in names first and the registry second,
 * so a creator registered under a built-in name is not reached.
 */
#include "toolkit/cells/KvCellEditorFactory.h"

#include "framework/base/TextValues.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/cells/CKvTreeCellEditor.h"

namespace {

// The constants below are positions in this list: "KvTreeCellEditor" is word 1. Reordering the
// words would make the wrong editor.
constexpr char16_t kKnownEditors[] = u"KvListCellEditor,KvTreeCellEditor";
constexpr INT kListEditor = 0;
constexpr INT kTreeEditor = 1;

} // namespace

KvCreatorRegistry<KvCellEditorCreator>& CellEditorRegistry()
{
    static KvCreatorRegistry<KvCellEditorCreator> registry;
    return registry;
}

CKvCellEditor* CreateCellEditor(const WCHAR* name)
{
    if (!name)
        return nullptr;
    switch (FindListWord(name, kKnownEditors, u',', -1)) {
    case kListEditor:
        return new CKvListCellEditor();
    case kTreeEditor:
        return new CKvTreeCellEditor();
    default:
        break;
    }
    const KvCellEditorCreator creator = CellEditorRegistry().Find(name);
    return creator ? creator(name, 0) : nullptr;
}
