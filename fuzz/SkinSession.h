#pragma once
// What the skin targets share: one run's worth of the program's skin machinery on the headless
// window system, made fresh for every input and taken down after it, so no input sees what an
// earlier one left: the skin layer's script interface with a frame factory of plain frames, a
// skin builder and its loader, and a skin loader over a scratch folder of include files and the
// sample skin container (its images).

#include "framework/base/CKvDirMBXLoader.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinListener.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvFrameFactoryI.h"
#include "skin/script/CKvSkinAppSI.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// Plain frames, every one made remembered so the session can destroy its window.
class PlainFrameFactory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR* type, const CKvMapStringToString* attributes) override;
    void EnableOtherFrames(CKvContainer*, bool) override { }
    std::vector<HWND> frames;
};

class QuietSkinListener : public CKvSkinListener {
public:
    void applyLocalization() override { }
    void bindMainFrame() override { }
};

class SkinSession {
public:
    SkinSession();
    ~SkinSession();
    SkinSession(const SkinSession&) = delete;
    SkinSession& operator=(const SkinSession&) = delete;

    // Parses UTF-8 skin text (up to its first NUL); the loader's answer.
    INT Parse(const std::string& text);
    // Builds the frames the text names (the values of its "name" attributes, at most `limit`,
    // and "F"), fires each event on each built frame and lets the window system run until idle.
    void BuildAndFire(
        std::string_view text, const std::vector<const char16_t*>& events, std::size_t limit = 8);
    // Lets queued messages, paints and due timers run (bounded).
    static void RunWindows();

    CKvSkinAppSI& Script() { return *m_script; }
    CKvSkinBuilder& Builder() { return *m_builder; }

private:
    std::unique_ptr<CKvSkinAppSI> m_script;
    PlainFrameFactory m_factory;
    QuietSkinListener m_listener;
    std::unique_ptr<CKvDirMBXLoader> m_skinLoader;
    std::unique_ptr<CKvSkinBuilder> m_builder;
    std::unique_ptr<CKvSkinLoaderLBL> m_loader;
};

// The "name" attribute values of a skin text, in order, each once, at most `limit`.
std::vector<std::u16string> NamesInSkinText(std::string_view text, std::size_t limit);

} // namespace fuzzsupport
