#pragma once
// The drawing operations of the user interface on one line of entry mark-up: measured, drawn, its
// runs' faces and fonts. Static, reached as CKvGUIUtils::<operation> (CKvGUIUtils.h gathers every
// subject) or through this struct.

#include "framework/graphics/KvMarkupLayout.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CKvFont;

struct KvMarkupOps {
    static void MeasureFormattedText(
        KvLayoutState* state, const WCHAR* markup, CKvFont* font, SIZE* size);
    static int DrawFormattedText(
        KvLayoutState* state, CDC* dc, const WCHAR* markup, CKvFont* font, const RECT* rect);
    static CKvFont* MarkupSelectFont(KvLayoutState* state, CKvFont* base, UINT style);
    // The face, character set and size in points of a styled mark-up run from its base font and
    // style word: family 1 the phonetic face by the base font's family or face name, family 5
    // the monospaced face, else the base face; the base size plus (size step - 4), at least 1.
    // Weight, italic and underline are each caller's own.
    struct MarkupFace {
        const WCHAR* face = nullptr;
        BYTE charSet = 0;
        INT points = 0;
    };
    static MarkupFace ChooseMarkupFace(CKvFont* base, UINT style);
    static void MarkupTextOut(KvLayoutState* state, INT x, INT baseline, INT otherBaseline,
        const WCHAR* text, INT length);
};
