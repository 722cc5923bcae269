/*
 * Supplies the vocabulary for the graphics calls: handles, the descriptions a caller fills in, and
 * the flags and answers that go with them. Apart from the constexpr colour helpers nothing here
 * computes anything, and no state is held. Typically a description such as LOGFONTW or BITMAPINFO
 * goes into a creating call, a handle comes back, and the handle is then selected into an HDC. The
 * structures have no default member values, so a local one must be cleared with `{}` before only
 * some of its fields are set.
 */
#pragma once
// The graphics handle types, structures and constants, with their documented Windows values and
// layouts, because callers store, compare and pass them on.

#include "platform/base/WinTypes.h"

// A handle carries a serial number, not an address, although it has a pointer type: RegisterAs
// casts the table's void* to it and FindGdiObject takes it back as const void*. It must not be
// dereferenced.
PDK_DECLARE_HANDLE(HDC);
PDK_DECLARE_HANDLE(HBITMAP);
PDK_DECLARE_HANDLE(HBRUSH);
PDK_DECLARE_HANDLE(HPEN);
PDK_DECLARE_HANDLE(HFONT);
PDK_DECLARE_HANDLE(HRGN);
PDK_DECLARE_HANDLE(HPALETTE);
// Cursors share this type, so the type alone does not tell the two apart; ICONINFO::fIcon does.
PDK_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
// Any graphics object: every specific handle converts to it, as under Windows.
using HGDIOBJ = void*;

// ---- Geometry ----------------------------------------------------------------------------------
// Right and bottom are exclusive.
struct RECT {
    // Width is right - left, with no + 1: {10, 10, 30, 15} covers 20 by 5 pixels, and a rectangle
    // with right equal to left is empty.
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

// ---- Colours -----------------------------------------------------------------------------------
// COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(unsigned red, unsigned green, unsigned blue)
{
    // Each argument is cut to its low byte, so 256 becomes 0 instead of spilling into the next
    // channel. RGB(255, 128, 0) gives 0x000080FF.
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
// The three getters undo RGB and ignore the top byte. CLR_INVALID therefore reads as white, and
// must be tested for before a colour is taken apart.
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }
// Cannot collide with a colour made by RGB, whose top byte is 0; white is 0x00FFFFFF.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Raster operations (ternary ROP codes; bits 16-23 are the truth table) --------------------
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// The truth table follows from putting pattern = 0xF0, source = 0xCC and destination = 0xAA into
// the operation: source OR destination gives 0xEE here, AND gives 0x88 for SRCAND, and XOR gives
// 0x66 for SRCINVERT.
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
// A code needs no source when its table is the same for source 0 and 1, that is when ((table >> 2)
// ^ table) & 0x33 is 0. This holds for PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS, but
// not for PATPAINT, which also mixes in the inverted source.
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster operations for pens and fills (SetROP2).
inline constexpr int R2_BLACK = 1;
// The code less one is a truth table with the index pen * 2 + destination: 6 - 1 = 0101b is NOT
// destination, 7 - 1 = 0110b is XOR, and 13 - 1 = 1100b is the pen itself.
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// ---- DC state -----------------------------------------------------------------------------------
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
// Contains the bit of TA_RIGHT, as TA_BASELINE contains that of TA_BOTTOM. Mask first and then
// compare: (align & TA_CENTER) == TA_RIGHT. A plain align & TA_RIGHT is also true for centred
// text.
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// GetDeviceCaps indices and answers.
inline constexpr int TECHNOLOGY = 2;
// HORZSIZE and VERTSIZE are in millimetres, HORZRES and VERTRES in pixels.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
// The whole sheet in device units, including margins the printer cannot reach; HORZRES and VERTRES
// cover the printable part only.
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
// These answers share the DT_ prefix with the DrawText flags but are a separate set: DT_RASDISPLAY
// has the same value as DT_CENTER.
inline constexpr int DT_PLOTTER = 0;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

// ---- Objects ------------------------------------------------------------------------------------
inline constexpr DWORD OBJ_PEN = 1;
// The numbers do not follow GdiKind (GdiKind::Pen is 3, OBJ_PEN is 1), so convert by name and
// never by cast.
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;

// Brushes, pens and fonts share one run of indices, which lets StockObject take a bare int. The
// values must stay distinct across the three groups.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Has a meaning only for hatched and pattern brushes; solid and null brushes ignore it.
    ULONG_PTR lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    // Only x holds the width; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};

// ---- Bitmaps ------------------------------------------------------------------------------------
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_JPEG = 4;
inline constexpr DWORD BI_PNG = 5;
inline constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit palette indices instead of RGBQUADs, so its entries are half
// as large.
inline constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // DIB rows are padded to 4 bytes instead, so the two strides must not be mixed: 3 pixels of 24
    // bits take 9 bytes, rounded to 10 here and to 12 in a DIB.
    LONG bmWidthBytes; // bytes per row, a multiple of 2 as GetBitmapBits writes them
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits; // the pixels of a DIB section, else null
};

// Blue comes first, the reverse of COLORREF, so a COLORREF cannot be copied over it; red and blue
// would change places.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    // The caller sets this to sizeof(BITMAPINFOHEADER), 40 bytes; it also tells this header from
    // the longer ones.
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: rows bottom-up; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    // Pixels per metre, not per inch: 96 dpi is about 3780.
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 means a full table for bit counts up to 8, for example 256 entries at 8 bits.
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// The colour table follows the header in the caller's memory; for BI_BITFIELDS it holds the three
// masks (red, green, blue) instead.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of any length, so the memory must be sized by hand: 256 colours need 40 +
    // 256 * 4 = 1064 bytes, not sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};

struct DIBSECTION {
    // Must stay first, so that the start of a DIBSECTION can be read as a BITMAP.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

inline constexpr BYTE AC_SRC_OVER = 0;
inline constexpr BYTE AC_SRC_ALPHA = 1;

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source on top of its own alpha; 255 leaves the source as it is.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat; // AC_SRC_ALPHA: the source holds premultiplied alpha
};

// ---- Regions ------------------------------------------------------------------------------------
// Answers of the region calls (also of GetClipBox and SelectClipRgn).
inline constexpr int ERROR = 0;
// An empty region is a success and is not 0, so test for failure against ERROR.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_ERROR = ERROR;

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
// The first region less the second; unlike AND, OR and XOR, the order of the operands matters.
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

inline constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
    DWORD dwSize; // sizeof(RGNDATAHEADER)
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount;
    // Bytes of the rectangles alone. Three rectangles make 3 * 16 = 48, and 80 with the 32-byte
    // header.
    DWORD nRgnSize;
    RECT rcBound;
};

// nCount RECTs follow the header in Buffer.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};

// ---- Icons and cursors --------------------------------------------------------------------------
struct ICONINFO {
    BOOL fIcon; // TRUE: an icon (hotspot at the centre); FALSE: a cursor
    DWORD xHotspot;
    DWORD yHotspot;
    // CreateIconIndirect only reads the two bitmaps, so they stay the caller's. Those that
    // GetIconInfo hands out are new, and the caller must delete them.
    HBITMAP hbmMask;  // AND mask; for a monochrome icon twice as high, the XOR image below it
    HBITMAP hbmColor; // may be null for a monochrome icon
};

// ---- Fonts --------------------------------------------------------------------------------------
inline constexpr int LF_FACESIZE = 32;
// Both sizes count the closing null, so a face name has at most 31 characters.
inline constexpr int LF_FULLFACESIZE = 64;

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_EXTRALIGHT = 200;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_EXTRABOLD = 800;
inline constexpr LONG FW_HEAVY = 900;

inline constexpr BYTE ANSI_CHARSET = 0;
// Not 0: a zeroed LOGFONTW asks for ANSI_CHARSET, so the default has to be set explicitly.
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE VIETNAMESE_CHARSET = 163;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;
inline constexpr BYTE OEM_CHARSET = 255;

inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
// The family sits in the high four bits and the pitch in the low two, so FIXED_PITCH | FF_MODERN
// is 0x31. Compare families after & 0xF0, because their bits overlap.
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits (note: TMPF_FIXED_PITCH set means *variable* pitch).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

inline constexpr DWORD FR_PRIVATE = 0x10;
inline constexpr DWORD FR_NOT_ENUM = 0x20;

struct LOGFONTW {
    LONG lfHeight; // negative: the em height in pixels; positive: the cell (ascent + descent)
    LONG lfWidth;
    // Tenths of a degree, anticlockwise: 900 is text running upwards.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    // Ascent plus descent. Internal leading is part of it, so the em height is tmHeight -
    // tmInternalLeading; external leading is extra space between lines and is not included.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct NEWTEXTMETRICW {
    // The members down to tmCharSet repeat TEXTMETRICW in the same order, so font enumeration can
    // pass either through one pointer type. Change both together or not at all.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONTEXW {
    // Must stay first: enumeration callbacks get a LOGFONTW pointer and cast it to the larger
    // structure.
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE]; // the script name of elfLogFont.lfCharSet, e.g. u"Cyrillic"
};

struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};

// The name fields are null: callers here read only the metrics.
struct OUTLINETEXTMETRICW {
    UINT otmSize;
    TEXTMETRICW otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    // Tenths of a degree, negative for a font that leans to the right.
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;
    // Under Windows these four hold byte offsets from the start of the structure, despite their
    // pointer type.
    char* otmpFamilyName;
    char* otmpFaceName;
    char* otmpStyleName;
    char* otmpFullName;
};

// ---- Text output --------------------------------------------------------------------------------
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DT_TOP and DT_LEFT are 0 and cannot be tested as bits; they apply when no other flag of their
// direction is set.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
// Like DT_BOTTOM, takes effect only together with DT_SINGLELINE.
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures instead of drawing: the rectangle is changed to fit the text.
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

inline constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
