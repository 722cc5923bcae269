// A document that answers the operations the entry display never calls (the skin's and the
// action library's) with nothing, so the entry display's test and benchmark documents write only
// what the entry display asks of them.
#pragma once

#include "entryview/document/CKvDictDocumentI.h"

class QuietDictDocument : public CKvDictDocumentI {
public:
    void SetSearchFlag(BYTE) override {}
    void DrawEntry(EntryId, CKvBaseEntryWnd*, INT, bool, bool) override {}
    INT SetLookupDirection(INT) override { return -1; }
    bool GetVolumeRange(INT*, INT*) override { return false; }
    bool GetVolumeOut(INT*) override { return false; }
    bool SetVolumeOut(INT) override { return false; }
    void Copy(CKvBaseEntryWnd*) override {}
    void Paste() override {}
    void Save(CKvBaseEntryWnd*, CKvContainer*) override {}
    INT GetEntryHead(WCHAR* buffer, INT size, INT) override
    {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    void PlayEntrySound(CKvBaseEntryWnd*, INT, INT) override {}
    void StopEntrySound() override {}
    void Record(CKvBaseEntryWnd*, INT, INT) override {}
    void LoadSearchOptions() override {}
    void HistoryPrev(CKvBaseEntryWnd*) override {}
    void HistoryNext(CKvBaseEntryWnd*) override {}
};
