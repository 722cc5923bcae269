#pragma once
// What the skin builder asks of the application shell's frame factory: a top-level frame made
// from a skin "frame" element, and the enabling of the other frames around a modal one. The
// application's factory implements it and registers its creator (CKvSkinAppSI).

#include "platform/base/WinTypes.h"

class CKvContainer;
class CKvFrame;
class CKvMapStringToString;

class CKvFrameFactoryI {
public:
    virtual ~CKvFrameFactoryI() = default;
    // A frame of the kind (nullptr: none given) from the element's whole attribute map, its
    // window created; nullptr when it cannot be made.
    virtual CKvFrame* CreateFrame(const WCHAR* type, const CKvMapStringToString* attributes) = 0;
    // Disables (true) or enables (false) every frame the factory made except frame.
    virtual void EnableOtherFrames(CKvContainer* frame, bool disable) = 0;
};

// Makes the application's factory; registered from above (CKvSkinAppSI::SetFrameFactoryCreator).
using KvFrameFactoryCreator = CKvFrameFactoryI* (*)();
