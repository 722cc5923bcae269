#pragma once
// Told about each folder of a path that CreateFolderPathW/A passes: code 1 when the folder was
// made now, 2 when it was there. Listeners are kept in one process-wide list, in the order they
// were added; the test reset empties it.

#include "platform/base/WinTypes.h"

class CKvFolderListener {
public:
    static constexpr INT kCreated = 1;
    static constexpr INT kExisted = 2;

    CKvFolderListener() = default;
    virtual ~CKvFolderListener();
    CKvFolderListener(const CKvFolderListener&) = delete;
    CKvFolderListener& operator=(const CKvFolderListener&) = delete;

    virtual void OnFolder(const WCHAR* folder, INT code) = 0;

    // Adds and removes a listener (borrowed: the owner removes it before deleting it).
    static void Add(CKvFolderListener* listener);
    static void Remove(CKvFolderListener* listener);
    static void RemoveAll();
    static void TellAll(const WCHAR* folder, INT code);
};
