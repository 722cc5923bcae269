#pragma once
// The images of the sample skin, drawn by code at build time (no picture is committed): the
// tool-bar background, the nine-part frame and panel borders, the button faces of every state
// with their symbols, the scroll bars' arrows, thumb and track, the split dividers, the program
// icon and the sheet "buttons" that the application cuts its tree expanders and entry images
// from. The palette is shared with the tests, which compare a built main frame with these
// colours.

#include "platform/image/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SkinPalette {
// 0xRRGGBB
inline constexpr std::uint32_t kToolbarTop = 0xdde7f5;
inline constexpr std::uint32_t kToolbarBottom = 0xb9cae4;
inline constexpr std::uint32_t kFrameEdge = 0x4f6a93;
inline constexpr std::uint32_t kFrameFill = 0xe9eef6;
inline constexpr std::uint32_t kPanelEdge = 0x9fb3d1;
inline constexpr std::uint32_t kPanelFill = 0xf6f8fc;
inline constexpr std::uint32_t kButtonNormal = 0xeef3fa;
inline constexpr std::uint32_t kButtonOver = 0xfdf1c9;
inline constexpr std::uint32_t kButtonPushed = 0xf5d889;
inline constexpr std::uint32_t kButtonDisabled = 0xe3e6ea;
inline constexpr std::uint32_t kButtonOn = 0xc7dbf4;
inline constexpr std::uint32_t kButtonEdge = 0x7890b4;
inline constexpr std::uint32_t kSymbol = 0x1f3b66;
inline constexpr std::uint32_t kSymbolDisabled = 0xa3abb6;
inline constexpr std::uint32_t kDividerFill = 0xc9d6ea;
inline constexpr std::uint32_t kDividerGrip = 0x6f87ab;
inline constexpr std::uint32_t kScrollTrack = 0xe4ebf5;
inline constexpr std::uint32_t kScrollThumb = 0xc3d3ea;
// Colours the skin text gives (section "colors" and the components' own).
inline constexpr std::uint32_t kEditBorder = 0x7f9db9;
inline constexpr std::uint32_t kListBackground = 0xffffff;
inline constexpr std::uint32_t kEntryBackground = 0xfffffa;
inline constexpr std::uint32_t kEntryHeadBackground = 0xeef3fa;
} // namespace SkinPalette

struct SkinImage {
    std::string name; // the entry name in the skin ("images/..." or a name the toolkit reads)
    DecodedImage image;
};

// The program icon at size x size pixels (at least 16): the skin's "images/icon.png" at 32, the
// program folder's icons/128.ico and the desktop's icons at the other sizes.
DecodedImage DrawProgramIcon(int size);
// An icon file ("ICO") holding each image as a PNG entry (each at most 256 pixels a side).
Expected<std::vector<std::uint8_t>, ImageError> EncodeIco(const std::vector<DecodedImage>& images);

// The dictionary icons of the program folder's skin/ ("dict0.icx", "book1.icx", "book2.icx",
// "list.icx"), 16 x 16: a book closed, a book open, a second book, a list.
std::vector<SkinImage> DrawDictionaryIcons();

// Every image of the sample skin, in a fixed order.
std::vector<SkinImage> DrawSampleSkinImages();
// The button states the faces are drawn for, as file name suffixes.
inline constexpr const char* kSkinButtonStates[] = {"norm", "over", "push", "dis", "on"};
// The states the scroll bars' arrows and thumb are drawn for ("images/sb_up_<state>.png",
// "sb_down_", "sb_thumb_"); their track is one image, "images/sb_track.png".
inline constexpr const char* kSkinScrollStates[] = {"norm", "over", "push"};
// The symbols of the icon buttons, as file name stems ("<stem>_<state>.png").
inline constexpr const char* kSkinButtonSymbols[] = {"hist_prev", "hist_next", "alpha_prev",
    "alpha_next", "view1", "view2", "view3", "chnglng", "morf", "keyb", "hide", "show", "close",
    // The search panels' buttons.
    "dicts", "sets", "mini", "maxi", "usrdict", "usrthm"};
