#pragma once
// What the GUI utilities use of the entry display's mark-up layout to measure and draw one line of
// entry mark-up. The entry display registers its operations; until it does, mark-up measures 0 by
// 0 and draws nothing.

#include "platform/gdi/GdiTypes.h"

class CKvFont;
struct KvLayoutState;

// Picks the font of a styled run from the run's base font and its style word.
using KvLayoutSelectFont = CKvFont* (*)(KvLayoutState* state, CKvFont* base, UINT style);
// Draws one run at x on the lower of two baselines.
using KvLayoutTextOut = void (*)(
    KvLayoutState* state, INT x, INT baseline, INT otherBaseline, const WCHAR* text, INT length);

// The fields of one layout pass that the GUI utilities set; the entry display keeps the rest of
// its pass behind `layout`.
struct KvLayoutState {
    INT x = 0;
    INT y = 0;
    HDC dc = nullptr;
    void* owner = nullptr;
    INT bodyOffset = 0;
    // Width of the last line laid out.
    INT lineWidth = 0;
    KvLayoutSelectFont selectFont = nullptr;
    KvLayoutTextOut textOut = nullptr;
    void* layout = nullptr;
};

// Flags of LayoutSingleLine.
inline constexpr UINT kLayoutDraw = 0x01;
inline constexpr UINT kLayoutMeasure = 0x11;

struct KvLayoutOperations {
    void (*initGdiCallbacks)(KvLayoutState* state, void* owner) = nullptr;
    // The offset of the body after the leading header items.
    INT (*readEntryHeader)(const WCHAR* markup) = nullptr;
    // Lays out one line; answers its height and stores its width in the state.
    INT (*singleLine)(KvLayoutState* state, const WCHAR* markup, UINT flags) = nullptr;
    void (*beginPaint)(KvLayoutState* state, HDC dc, const RECT* rect) = nullptr;
    void (*releaseFonts)(KvLayoutState* state) = nullptr;
    // Frees the pass kept behind the state's `layout` (and its fonts); `layout` becomes null.
    // Every owner of a state that the operations touched calls it when the state goes.
    void (*releaseLayout)(KvLayoutState* state) = nullptr;
};

const KvLayoutOperations& GetLayoutOperations();
void SetLayoutOperations(const KvLayoutOperations& operations);
