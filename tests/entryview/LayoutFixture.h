/*
 * Replaces the drawing callbacks of the entry layout with plain arithmetic, so that tests can
 * state exact positions without a device context or real fonts. The callbacks are static
 * functions, so they reach the recording object through one shared current pointer, which Install
 * sets and TearDown clears; only one backend can be active at a time. A test passes mark-up to
 * Lay, which reads the header, runs a first pass, empties the record and runs the drawing pass.
 * The test then filters the recorded lines by their first word and compares their text.
 */
#pragma once
// The fake-metric backend of the layout tests: every character is 15 pixels wide (so W is 150),
// a run is 12 + 2 x its size digit high (20 at the base size) with three quarters above the
// baseline, fonts and colours are small numbers, objects are 12 x 10 per image; every call is
// recorded as a line of text. Mark-up is written with "|", "{" and "}" for U+007F, U+0002 and
// U+0005.

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "entryview/layout/EntryLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace layouttest {

// Replaces one character by one, so lengths and offsets stay those of the readable text. Test text
// therefore cannot contain a literal bar or brace.
inline std::u16string Markup(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c == u'|')
            c = 0x7F;
        else if (c == u'{')
            c = 0x02;
        else if (c == u'}')
            c = 0x05;
    }
    return out;
}

// Each unit from 0x80 up becomes one "?", so the length is kept; control characters pass through
// unchanged.
inline std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

inline constexpr int kCharWidth = 15;

// A font is its number cast to a CKvFont pointer. It must never be dereferenced; it serves only as
// an index, with 0, the null pointer, for no font.
struct FakeBackend {
    std::vector<std::string> calls;
    std::vector<UINT> fontStyles; // style of font n (from 1)
    int selectedFont = 0;
    bool failFonts = false;

    // Returns a reference to the pointer, so that Install and TearDown can assign through it.
    static FakeBackend*& Current()
    {
        static FakeBackend* current = nullptr;
        return current;
    }

    // Font n is entry n - 1. With no font selected, or a number out of range, the base digit 4 is
    // used, so a run can still be measured when font creation fails.
    static int Size(int font)
    {
        FakeBackend* b = Current();
        if (font < 1 || std::size_t(font) > b->fontStyles.size())
            return 4;
        return int((b->fontStyles[std::size_t(font - 1)] >> kStyleSizeShift) & 15);
    }

    // A forced failure returns before anything is stored or recorded, so it uses up no font
    // number.
    static CKvFont* CreateFont(KvLayoutState*, CKvFont*, UINT style)
    {
        FakeBackend* b = Current();
        if (b->failFonts)
            return nullptr;
        b->fontStyles.push_back(style);
        b->calls.push_back("font " + std::to_string(b->fontStyles.size()) + " style "
            + std::to_string(style & kStyleFontKeyMask));
        // The style was pushed first, so the first font is number 1 and never looks like a
        // failure.
        return reinterpret_cast<CKvFont*>(std::uintptr_t(b->fontStyles.size()));
    }
    // The entry stays in fontStyles, so numbers are not reused and a font made after a release
    // gets a new one.
    static void ReleaseFont(KvLayoutState*, CKvFont* font)
    {
        Current()->calls.push_back(
            "release " + std::to_string(reinterpret_cast<std::uintptr_t>(font)));
    }
    static void SelectFont(KvLayoutState*, CKvFont* font)
    {
        Current()->selectedFont = int(reinterpret_cast<std::uintptr_t>(font));
    }
    static LayoutColour MakeColour(KvLayoutState*, int r, int g, int b)
    {
        // Red is in the low byte, as in a COLORREF: (175, 0, 0) is recorded as 175 and white as
        // 16777215.
        return LayoutColour(r | (g << 8) | (b << 16));
    }
    static void TextColour(KvLayoutState*, LayoutColour c)
    {
        Current()->calls.push_back("text " + std::to_string(c));
    }
    static void BackColour(KvLayoutState*, LayoutColour c)
    {
        Current()->calls.push_back("back " + std::to_string(c));
    }
    // Takes the size from the selected font and never reads the text. Digit 4 gives height 20 and
    // ascent 15, digit 8 gives 28 and 21; with digit 5 the ascent of 22 is cut from 16.5 to 16.
    static void Measure(KvLayoutState*, const WCHAR*, std::int32_t length, LayoutExtent* e)
    {
        const int size = Size(Current()->selectedFont);
        e->width = kCharWidth * length;
        e->height = 12 + 2 * size;
        e->ascent = e->height * 3 / 4;
    }
    static void Draw(KvLayoutState* host, INT x, INT baseline, INT other, const WCHAR* text,
        INT length)
    {
        const EntryLayoutState* s = LayoutStateOf(host);
        // Tests compare the start of this line and search it for " x ", " y " and "font", so the
        // order and spacing of the parts must not change.
        Current()->calls.push_back("run '" + Narrow(std::u16string_view(text, std::size_t(length)))
            + "' x " + std::to_string(x) + " y " + std::to_string(s->run.box.top) + " base "
            + std::to_string(std::max(baseline, other)) + " mode " + std::to_string(s->run.mode)
            + " font " + std::to_string(Current()->selectedFont));
    }
    static void Object(KvLayoutState*, const LayoutBox* box, int kind, const char* id,
        std::uint32_t flags, int count, LayoutExtent* e)
    {
        // Three images are 36 wide. The ascent equals the height, so an object stands wholly above
        // the baseline.
        e->width = 12 * count;
        e->height = e->ascent = 10;
        // The extent is filled in on every call, but only real drawing is recorded. Otherwise an
        // object measured for wrapping would be listed more than once.
        if (!(flags & (kLayoutFirstPass | kLayoutMeasuringLine)))
            Current()->calls.push_back("object " + std::to_string(kind) + " " + id + " x "
                + std::to_string(box->left) + " bottom " + std::to_string(box->bottom)
                + " count " + std::to_string(count));
    }
    static std::string Box(const LayoutBox* b)
    {
        return std::to_string(b->left) + "," + std::to_string(b->top) + "," + std::to_string(b->right)
            + "," + std::to_string(b->bottom);
    }
    static void Frame(KvLayoutState*, const LayoutBox* b, LayoutColour c)
    {
        Current()->calls.push_back("frame " + Box(b) + " " + std::to_string(c));
    }
    static void Fill(KvLayoutState*, const LayoutBox* b, LayoutColour c)
    {
        Current()->calls.push_back("fill " + Box(b) + " " + std::to_string(c));
    }
    static void Solid(KvLayoutState*, const LayoutBox* b, LayoutColour c)
    {
        Current()->calls.push_back("solid " + Box(b) + " " + std::to_string(c));
    }

    // Keeps a pointer to this object, so it must outlive every layout run on the state.
    void Install(EntryLayoutState& state)
    {
        Current() = this;
        LayoutCallbacks& c = state.callbacks;
        c.createFont = &CreateFont;
        c.releaseFont = &ReleaseFont;
        c.selectFont = &SelectFont;
        c.makeColour = &MakeColour;
        // Colours are plain numbers here, so there is nothing to free.
        c.releaseColour = nullptr;
        c.setTextColour = &TextColour;
        c.setBackColour = &BackColour;
        c.measureRun = &Measure;
        c.drawRun = &Draw;
        c.drawObject = &Object;
        c.frameRect = &Frame;
        c.fillRect = &Fill;
        c.fillSolid = &Solid;
        // The host has its own pointers for two of the operations. They are copied from the table,
        // so it must be filled first; the host's selectFont receives createFont, not the table's
        // selectFont.
        state.host->selectFont = c.createFont;
        state.host->textOut = c.drawRun;
        state.foreground = MakeColour(nullptr, 0, 0, 0);
        state.background = MakeColour(nullptr, 255, 255, 255);
        state.hasDefaultColours = true;
    }

    // The recorded lines that begin with `prefix`.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }
};

// A state on the fake backend, with buffers, a 600 x 400 layout and the record's margins.
class LayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_state.buffers = std::make_unique<EntryLayoutBuffers>(kEntryRestartCapacity,
            kEntryWordCapacity, kEntryObjectCapacity, kEntryHighlightCapacity);
        m_backend.Install(m_state);
        m_state.marginLeft = 5;
        // No paint rectangle is given in these tests, so the size is set directly.
        m_state.width = 600;
        m_state.height = 400;
    }
    // The backend is a member of the fixture and goes with it; the shared pointer must not keep
    // its address.
    void TearDown() override { FakeBackend::Current() = nullptr; }

    // Registers a view of that name in the engine's description.
    static DictView& AddView(const std::string& name)
    {
        auto view = std::make_unique<DictView>();
        view->name = name;
        // The reference is taken before the pointer is moved. The view stays at its heap address,
        // so the caller can go on filling it after later additions.
        DictView& made = *view;
        DictEngineDescription().views.push_back(std::move(view));
        return made;
    }

    // Reads the header, then lays the body out: first pass, then a drawing pass with `flags`.
    std::int32_t Lay(std::u16string_view text, std::uint32_t flags = kLayoutRecordItems)
    {
        // Kept in a member so that the text is still there after the call, for a hit test or
        // another pass.
        m_text = Markup(text);
        LayoutReset(&m_state);
        const std::int32_t body = LayoutReadEntryHeader(&m_state, m_text.c_str());
        LayoutEntry(&m_state, m_text.c_str(), body, kLayoutFirstPass);
        // Drops what the first pass recorded, including the creation of fonts. A test that looks
        // for "font " lines after Lay finds only those made in the drawing pass.
        m_backend.calls.clear();
        return LayoutEntry(&m_state, m_text.c_str(), body, flags);
    }

    std::vector<std::string> Runs() const { return m_backend.Only("run "); }

    EntryLayoutState m_state;
    FakeBackend m_backend;
    std::u16string m_text;
};

} // namespace layouttest
