#pragma once
// The one place where the user interface draws with the platform directly: images opaque,
// inverted, transparent and tiled; text measured, fitted, wrapped, ellipsised and drawn with its
// shadow; one line of entry mark-up; regions and icons from images; private fonts; and null-safe
// forms of common DC calls. The operations are static; one instance holds the process-wide state
// (the functions bound at run time, the private fonts, the scratch DC, the shared layout state).

#include "framework/base/CKvMapStringToString.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "platform/module/Module.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemMetrics.h"

#include <array>

class CDC;
class CWnd;
class CKvColor;
class CKvFont;
class CKvImage;

class CKvGUIUtils {
public:
    // Image drawing modes.
    static constexpr UINT kTransparent = 1;
    static constexpr UINT kTransparentFromImage = 3;
    static constexpr UINT kCornerIsTransparent = 4;
    static constexpr UINT kCopyWithin = 16;
    static constexpr UINT kInvert = 32;
    // Text drawing flags (the platform's DrawText values).
    static constexpr UINT kCenter = DT_CENTER;
    static constexpr UINT kRight = DT_RIGHT;
    static constexpr UINT kVCenter = DT_VCENTER;
    static constexpr UINT kBottom = DT_BOTTOM;
    static constexpr UINT kSingleLine = DT_SINGLELINE;
    static constexpr UINT kPathEllipsis = DT_PATH_ELLIPSIS;
    // Texts shorter than this are converted on the stack.
    static constexpr int kStackTextUnits = 64;
    // The phonetic font files and their faces, in the order of the mark-up's face table.
    static constexpr std::array<const WCHAR*, 3> kPhoneticFiles
        = {u"Kipa02sr.ttf", u"Kipa02dr.ttf", u"Kipa02mr.ttf"};
    static constexpr std::array<const WCHAR*, 3> kPhoneticFaces
        = {u"SILSophia ipa02", u"SILDoulos ipa02", u"SILManuscript ipa02"};

    CKvGUIUtils();
    ~CKvGUIUtils();
    CKvGUIUtils(const CKvGUIUtils&) = delete;
    CKvGUIUtils& operator=(const CKvGUIUtils&) = delete;

    // The instance, made on first use.
    static CKvGUIUtils* Get();
    static void Destroy();

    // Window orders of SetWindowPos.
    static constexpr int kAfterWindow = 0;
    static constexpr int kTop = 1;
    static constexpr int kTopmost = 2;
    static constexpr int kNotTopmost = 3;

    // ---- Windows (a null window stands for the desktop, or does nothing) ----
    static int MapWindowPoints(CWnd* from, CWnd* to, POINT* points, UINT count);
    // All zero without a window.
    static void GetClientRect(CWnd* window, RECT* rect);
    static int SetWindowRgn(CWnd* window, HRGN region, bool redraw);
    // Width and height at least 1; order kTop, kTopmost, kNotTopmost, or kAfterWindow with the
    // window given (nullptr allowed).
    static bool SetWindowPos(
        CWnd* window, int order, CWnd* after, int x, int y, int width, int height, UINT flags);
    // The toolkit window that has the keyboard focus; nullptr for any other window.
    static CWnd* GetFocusedWndSimple();
    // Measured on the window's DC in the window's own font (its component's).
    static void GetWindowTextExtent(CWnd* window, const WCHAR* text, int length, SIZE* size);

    // ---- DCs and regions ----
    static int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
    // New regions the caller owns.
    static HRGN CreateRectRgn(int left, int top, int right, int bottom);
    static HRGN CreateRoundRectRgn(
        int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    static bool FillRgn(CDC* dc, HRGN region, CKvColor* colour);
    static void FillRect(CDC* dc, const RECT* rect, CKvColor* colour);
    static bool BitBlt(
        CDC* dest, int x, int y, int width, int height, CDC* source, int xSource, int ySource);
    // Answers the bitmap selected before.
    static HBITMAP SelectBitmap(CDC* dc, HBITMAP bitmap);
    // Answer the previous colour as the colour-cache colour of it (one reference for the caller).
    static CKvColor* SetTextColor(CDC* dc, CKvColor* colour);
    static CKvColor* SetBkColor(CDC* dc, CKvColor* colour);
    // Selects the font; answers the previous font as a font-cache font. A back buffer also
    // records the font for text shadows.
    static CKvFont* SelectFont(CDC* dc, CKvFont* font);
    // The work area of the monitor nearest to the point, else the whole primary screen; false
    // for a null output or when no monitor results.
    static bool GetWorkArea(POINT point, RECT* area);
    // Added to the right and bottom of round rectangles so they match the platform's.
    static POINT GetRoundRegionCorrection();

    // ---- Text ----
    static int PointsToPixels(int points);
    // Length -1: up to the terminator. Without a DC the screen's is used.
    static void GetTextExtent(
        const WCHAR* text, int length, CKvFont* font, CDC* dc, SIZE* size, int* descent = nullptr);
    // Engine 8-bit text, converted with the engine's conversion.
    static void GetTextExtentA(const char* text, int length, CKvFont* font, CDC* dc, SIZE* size);
    // The largest n such that the first n units are no wider than width.
    static int FitTextLength(const WCHAR* text, int length, int width, CKvFont* font, CDC* dc);
    // Draws in the DC's font and colours; answers the y below the last line.
    static int DrawText(CDC* dc, const WCHAR* text, int length, RECT* rect, UINT flags);
    // Engine 8-bit text: a converted copy is drawn (the caller's text is never changed).
    static int DrawTextA(CDC* dc, const char* text, RECT* rect, UINT flags);

    // ---- Entry mark-up ----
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

    // ---- Images ----
    static void DrawImage(CDC* dc, HBITMAP bitmap, SIZE imageSize, CKvColor* transparent,
        int xSource, int ySource, UINT mode, POINT destination, const SIZE* destinationSize);
    static void DrawImageTiled(SIZE imageSize, HBITMAP bitmap, UINT mode, CDC* dc, const RECT& rect,
        CKvColor* transparent, CKvColor* background, const POINT* sourceOrigin);
    static CKvColor* GetCornerColor(HBITMAP bitmap);
    // The pixels that differ from the transparent colour (the top-left pixel's when none), as a
    // region the caller owns.
    static HRGN CreateBitmapRgn(CKvColor* transparent, HBITMAP bitmap);
    // The region of a buffered image's opaque pixels, in the image's own coordinates; nullptr for
    // other images or an image that is not loaded.
    static HRGN CreateImageRgn(CKvImage* image);
    // An icon (isIcon) or cursor (hot spot 0, 0) of the named image or part (-1 = whole), its
    // top-left pixel's colour transparent; the caller owns it (DestroyIcon). Null when the image
    // is not loaded.
    static HICON CreateIconFromImage(
        const WCHAR* name, bool isIcon, INT x, INT y, INT width, INT height);
    // A memory DC with a DIB section at least width x height for the depth of dc, kept and grown.
    static HDC GetScratchDC(int width, int height, CDC* dc);

    // ---- Fonts ----
    // Adds a private font file once; answers the fonts added (0 when it was added before).
    static int AddFontFile(const WCHAR* fileName);
    // Where the phonetic font files are looked for: PANDRIK_FONTS_DIR, else the "fonts" folder
    // beside the program.
    static std::u16string PhoneticFontFolder();

    KvLayoutState& SharedLayout() { return m_layout; }

private:
    int AddOwnFontFile(const WCHAR* fileName);
    void FreeScratch();

    using TransparentBltFunction = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

    HMODULE m_msimg32 = nullptr;
    HMODULE m_user32 = nullptr;
    TransparentBltFunction m_transparentBlt = nullptr;
    HMONITOR (*m_monitorFromPoint)(POINT, DWORD) = nullptr;
    BOOL (*m_getMonitorInfo)(HMONITOR, MONITORINFO*) = nullptr;
    POINT m_roundCorrection {0, 0};
    CKvMapStringToString m_fontFiles;
    HDC m_scratchDc = nullptr;
    HBITMAP m_scratchBitmap = nullptr;
    HGDIOBJ m_scratchPrevious = nullptr;
    int m_scratchWidth = 0;
    int m_scratchHeight = 0;
    KvLayoutState m_layout;
};
