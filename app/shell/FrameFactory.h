#pragma once
// The application's frame factory: turns the attributes of a skin "frame" element into a
// top-level toolkit frame (style from the skin's flags, sizes in screen pixels, the parent found
// or built by name, a tray icon for "taskBar", a centred "dialog"), and keeps the main frames by
// name so that a modal frame can disable and enable the others. The script interface makes it on
// first use through the registered creator (RegisterFrameFactoryCreator).

#include "platform/win/WinUserTypes.h"
#include "skin/script/CKvFrameFactoryI.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CKvFrame;

class CKvFrameFactory : public CKvFrameFactoryI {
public:
    CKvFrameFactory();
    // Destroys the window of every frame it made that still has one.
    ~CKvFrameFactory() override;
    CKvFrameFactory(const CKvFrameFactory&) = delete;
    CKvFrameFactory& operator=(const CKvFrameFactory&) = delete;

    CKvFrame* CreateFrame(const WCHAR* type, const CKvMapStringToString* attributes) override;
    // For every frame kept by name that is visible and is not frame: enabled when !disable.
    void EnableOtherFrames(CKvContainer* frame, bool disable) override;

    // The window style of the skin's flags.
    static DWORD StyleOf(const CKvMapStringToString* attributes);
    // A "%d,%d" size with the non-client area of the style added, times the integer dpi/96;
    // false (and -1, -1) when the text does not parse as two numbers.
    static bool FrameSize(
        const WCHAR* text, DWORD style, bool systemBorder, INT dpi, INT* width, INT* height);
    // The frame kept under that name, nullptr when none.
    CKvFrame* FindMainFrame(const WCHAR* name) const;
    // Whether the frame's element marks it fixed ("fixed": it is not moved by dragging).
    bool IsFixed(const CKvFrame* frame) const;

private:
    // Main frames by name, kept by window handle: a frame destroyed elsewhere is never reached.
    std::map<std::u16string, HWND> m_framesByName;
    std::vector<HWND> m_made; // every frame made, destroyed with the factory when still there
    std::set<std::u16string> m_underConstruction; // names of the frames being made (cycles)
    std::set<HWND> m_fixed; // the frames marked fixed, by window handle
};

// Makes the script interface create its factory through CKvFrameFactory, and the toolkit's modal
// loop enable the other frames through the factory.
void RegisterFrameFactoryCreator();
