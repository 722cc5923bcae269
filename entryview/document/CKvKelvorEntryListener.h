#pragma once
// What entry records tell the application's document and ask of it: an activated icon or link,
// the picture of an item and the cursor over an item. The entry record of the dictionary format
// is one (with empty operations); the document is the one that answers, reached through the
// process-wide pointer the skin listener sets.

#include "platform/win/WinUserTypes.h"

class CKvBaseEntry;
class CKvImage;

class CKvKelvorEntryListener {
public:
    virtual ~CKvKelvorEntryListener() = default;

    // The listener the entry records report to, or nullptr while the document has not set one.
    // Setting does not pass ownership.
    static CKvKelvorEntryListener* GetDocumentListener();
    static void SetDocumentListener(CKvKelvorEntryListener* listener);

    // An icon or link was clicked: its kind (21 sound, 22 morphology, 23 link), the text offset
    // of its tag in the record's mark-up, and the record.
    virtual void OnLinkActivated(INT tagKind, INT textPosition, CKvBaseEntry* record);
    // A new picture for an item of the record (kind and name of the mark-up's object, a value
    // kept for the caller), which the caller deletes; nullptr when there is none.
    virtual CKvImage* GetItemImage(CKvBaseEntry* record, INT kind, const WCHAR* name, INT value);
    // The cursor over an item (flag 0: an icon or link); nullptr for none.
    virtual HCURSOR GetItemCursor(INT flag);
    // Kept empty by every listener of the system.
    virtual void OnEntryNotice(INT value);
};
