#pragma once
// Optional modules that take part in the application's start and end. The list is empty in the
// program; each extension in it is told at four moments, in list order, and the list (with its
// extensions) is deleted after the last notification.

#include <memory>
#include <vector>

class CKvExtension {
public:
    virtual ~CKvExtension() = default;
    virtual void PreInit() = 0;
    virtual void Init() = 0;
    virtual void PostInit() = 0;
    virtual void Exit() = 0;
};

class CKvExtensionFactory {
public:
    // Each calls the operation of every extension in list order; nothing once the list is gone.
    static void NotifyPreInit();
    static void NotifyInit();
    static void NotifyPostInit();
    // Exit of each, then the list and its extensions are deleted.
    static void NotifyExit();
    // Appends an extension, which the list then owns; deleted at once when the list is gone.
    static void AddExtension(CKvExtension* extension);
    static bool HasList();
    // A new empty list (the state at program start; the test reset).
    static void ResetList();
};
