#include "tools/skinimages/SkinImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t Opaque(std::uint32_t rgb)
{
    return 0xff000000u | rgb;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int numerator, int denominator)
{
    if (denominator <= 0)
        return a;
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = int((a >> shift) & 0xff);
        const int cb = int((b >> shift) & 0xff);
        result |= std::uint32_t(ca + (cb - ca) * numerator / denominator) << shift;
    }
    return result;
}

// A small canvas over a decoded image; every call clips to the image.
class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill)
    {
        m_image.width = width;
        m_image.height = height;
        m_image.argb.assign(std::size_t(width) * std::size_t(height), Opaque(fill));
    }
    void Set(int x, int y, std::uint32_t rgb)
    {
        if (x >= 0 && y >= 0 && x < m_image.width && y < m_image.height)
            m_image.argb[std::size_t(y) * std::size_t(m_image.width) + std::size_t(x)] = Opaque(rgb);
    }
    void Fill(int left, int top, int right, int bottom, std::uint32_t rgb)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Set(x, y, rgb);
    }
    void Frame(int left, int top, int right, int bottom, std::uint32_t rgb)
    {
        Fill(left, top, right, top + 1, rgb);
        Fill(left, bottom - 1, right, bottom, rgb);
        Fill(left, top, left + 1, bottom, rgb);
        Fill(right - 1, top, right, bottom, rgb);
    }
    void VerticalGradient(int left, int top, int right, int bottom, std::uint32_t from, std::uint32_t to)
    {
        const int span = std::max(1, bottom - top - 1);
        for (int y = top; y < bottom; ++y)
            Fill(left, y, right, y + 1, Mix(from, to, y - top, span));
    }
    // A filled triangle pointing left (direction -1) or right (+1), centred at (cx, cy).
    void Arrow(int cx, int cy, int size, int direction, std::uint32_t rgb)
    {
        for (int column = 0; column < size; ++column) {
            const int x = direction > 0 ? cx - size / 2 + column : cx + size / 2 - column;
            const int half = size - 1 - column;
            Fill(x, cy - half / 2 - 1, x + 1, cy + half / 2 + 1, rgb);
        }
    }
    void Disc(int cx, int cy, int radius, std::uint32_t rgb)
    {
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius)
                    Set(cx + x, cy + y, rgb);
    }
    DecodedImage Take() { return std::move(m_image); }
    int Width() const { return m_image.width; }
    int Height() const { return m_image.height; }

private:
    DecodedImage m_image;
};

// A nine-part border: a square of size with edges of edge pixels, a one-pixel outline and a
// lighter inner line; the centre is the fill.
DecodedImage NinePart(int size, int edge, std::uint32_t outline, std::uint32_t fill)
{
    Canvas canvas(size, size, fill);
    canvas.Frame(0, 0, size, size, outline);
    canvas.Frame(1, 1, size - 1, size - 1, Mix(outline, fill, 2, 3));
    for (int i = 2; i < edge; ++i)
        canvas.Frame(i, i, size - i, size - i, Mix(outline, fill, 5, 6));
    return canvas.Take();
}

std::uint32_t FaceColour(const char* state)
{
    if (!std::strcmp(state, "over"))
        return SkinPalette::kButtonOver;
    if (!std::strcmp(state, "push"))
        return SkinPalette::kButtonPushed;
    if (!std::strcmp(state, "dis"))
        return SkinPalette::kButtonDisabled;
    if (!std::strcmp(state, "on"))
        return SkinPalette::kButtonOn;
    return SkinPalette::kButtonNormal;
}

void DrawSymbol(Canvas& canvas, const char* symbol, std::uint32_t ink)
{
    const int cx = canvas.Width() / 2;
    const int cy = canvas.Height() / 2;
    const std::string name(symbol);
    if (name == "hist_prev" || name == "hist_next") {
        const int direction = name == "hist_prev" ? -1 : 1;
        canvas.Arrow(cx, cy, 8, direction, ink);
        canvas.Fill(cx - direction * 6 - 1, cy - 4, cx - direction * 6 + 1, cy + 4, ink);
    } else if (name == "alpha_prev" || name == "alpha_next") {
        const int direction = name == "alpha_prev" ? -1 : 1;
        canvas.Arrow(cx - 3, cy, 6, direction, ink);
        canvas.Arrow(cx + 3, cy, 6, direction, ink);
    } else if (name == "view1" || name == "view2" || name == "view3") {
        const int lines = name[4] - '0';
        canvas.Frame(cx - 7, cy - 7, cx + 7, cy + 7, ink);
        for (int line = 0; line < lines + 1; ++line)
            canvas.Fill(cx - 4, cy - 4 + line * 3, cx + 4 - (line % 2) * 3, cy - 3 + line * 3, ink);
    } else if (name == "chnglng") {
        canvas.Arrow(cx + 2, cy - 3, 6, 1, ink);
        canvas.Fill(cx - 6, cy - 4, cx + 1, cy - 2, ink);
        canvas.Arrow(cx - 2, cy + 4, 6, -1, ink);
        canvas.Fill(cx - 1, cy + 3, cx + 6, cy + 5, ink);
    } else if (name == "morf") {
        canvas.Disc(cx - 3, cy - 3, 3, ink);
        canvas.Disc(cx + 4, cy + 4, 3, ink);
        canvas.Fill(cx - 3, cy - 3, cx + 5, cy - 2, ink);
        canvas.Fill(cx + 4, cy - 3, cx + 5, cy + 4, ink);
    } else if (name == "keyb") {
        canvas.Frame(cx - 8, cy - 5, cx + 8, cy + 6, ink);
        for (int row = 0; row < 2; ++row)
            for (int key = 0; key < 5; ++key)
                canvas.Fill(cx - 6 + key * 3, cy - 3 + row * 3, cx - 5 + key * 3, cy - 2 + row * 3, ink);
        canvas.Fill(cx - 4, cy + 3, cx + 4, cy + 4, ink);
    } else if (name == "hide") {
        canvas.Fill(cx - 7, cy - 6, cx - 5, cy + 7, ink);
        canvas.Arrow(cx + 1, cy, 8, -1, ink);
    } else if (name == "show") {
        // The side panel's edge with an arrow pointing away from it: the panel comes back.
        canvas.Fill(cx - 7, cy - 6, cx - 5, cy + 7, ink);
        canvas.Arrow(cx + 1, cy, 8, 1, ink);
    } else if (name == "dicts" || name == "sets") {
        // Two stacked books; the sets' button adds a small list beside them.
        canvas.Frame(cx - 7, cy - 6, cx + 1, cy + 6, ink);
        canvas.Frame(cx - 4, cy - 8, cx + 4, cy + 4, ink);
        canvas.Fill(cx - 3, cy - 5, cx + 3, cy - 4, ink);
        if (name == "sets")
            for (int row = 0; row < 3; ++row)
                canvas.Fill(cx + 4, cy - 2 + row * 3, cx + 8, cy - 1 + row * 3, ink);
        else
            canvas.Arrow(cx + 5, cy + 5, 5, 1, ink);
    } else if (name == "mini" || name == "maxi") {
        // A big window and a small one; the arrow points to the one switched to.
        canvas.Frame(cx - 8, cy - 7, cx + 8, cy + 7, ink);
        canvas.Fill(cx - 8, cy - 7, cx + 8, cy - 5, ink);
        if (name == "mini")
            canvas.Frame(cx + 1, cy - 2, cx + 6, cy + 4, ink);
        else
            canvas.Frame(cx - 6, cy - 3, cx + 6, cy + 5, ink);
    } else if (name == "usrdict" || name == "usrthm") {
        // A page with lines; the themes' page carries a link mark.
        canvas.Frame(cx - 6, cy - 8, cx + 6, cy + 8, ink);
        for (int row = 0; row < 4; ++row)
            canvas.Fill(cx - 4, cy - 5 + row * 3, cx + 4, cy - 4 + row * 3, ink);
        if (name == "usrthm")
            canvas.Disc(cx + 5, cy + 6, 2, ink);
        else
            canvas.Fill(cx + 2, cy + 4, cx + 7, cy + 9, ink);
    } else if (name == "combo") {
        // A triangle pointing down: the list that drops down.
        for (int row = 0; row < 4; ++row)
            canvas.Fill(cx - 4 + row, cy - 2 + row, cx + 4 - row, cy - 1 + row, ink);
    } else if (name == "sb_up" || name == "sb_down") {
        // The scroll bars' arrows: a small triangle pointing up or down.
        const int direction = name == "sb_up" ? 1 : -1;
        for (int row = 0; row < 4; ++row) {
            const int y = cy + direction * (row - 2) - (direction > 0 ? 1 : 0);
            canvas.Fill(cx - 1 - row, y, cx + 1 + row, y + 1, ink);
        }
    } else if (name == "close") {
        for (int i = -4; i <= 4; ++i) {
            canvas.Fill(cx + i, cy + i, cx + i + 2, cy + i + 1, ink);
            canvas.Fill(cx + i, cy - i, cx + i + 2, cy - i + 1, ink);
        }
    }
}

DecodedImage ButtonFace(int width, int height, const char* state, const char* symbol)
{
    const std::uint32_t face = FaceColour(state);
    Canvas canvas(width, height, face);
    canvas.VerticalGradient(1, 1, width - 1, height - 1, Mix(face, 0xffffff, 1, 2), face);
    const bool disabled = !std::strcmp(state, "dis");
    canvas.Frame(0, 0, width, height, disabled ? SkinPalette::kSymbolDisabled : SkinPalette::kButtonEdge);
    if (symbol)
        DrawSymbol(canvas, symbol, disabled ? SkinPalette::kSymbolDisabled : SkinPalette::kSymbol);
    return canvas.Take();
}

// A check box's box, 14 x 14: a white square inside the button edge (the pointer's colour when
// over it, grey when disabled); checked, it holds a tick of the symbol ink, thick enough to read
// at a glance.
DecodedImage CheckFace(const char* state)
{
    constexpr int kSize = 14;
    const bool disabled = !std::strcmp(state, "dis");
    const bool over = !std::strcmp(state, "over");
    const bool checked = !std::strcmp(state, "on");
    Canvas canvas(kSize, kSize, disabled ? SkinPalette::kButtonDisabled : over ? SkinPalette::kButtonOver : 0xffffff);
    canvas.Frame(0, 0, kSize, kSize, disabled ? SkinPalette::kSymbolDisabled : SkinPalette::kButtonEdge);
    if (checked) {
        // Down from (3, 7) to (5, 9), then up to (10, 4); two pixels thick.
        for (int step = 0; step <= 2; ++step)
            canvas.Fill(3 + step, 6 + step, 5 + step, 8 + step, SkinPalette::kSymbol);
        for (int step = 0; step <= 5; ++step)
            canvas.Fill(5 + step, 8 - step, 7 + step, 10 - step, SkinPalette::kSymbol);
    }
    return canvas.Take();
}

DecodedImage Divider(bool vertical)
{
    const int width = vertical ? 6 : 24;
    const int height = vertical ? 24 : 6;
    Canvas canvas(width, height, SkinPalette::kDividerFill);
    // The grip: three dots across the middle of the strip.
    for (int dot = -1; dot <= 1; ++dot) {
        const int x = vertical ? 2 : width / 2 + dot * 4 - 1;
        const int y = vertical ? height / 2 + dot * 4 - 1 : 2;
        canvas.Fill(x, y, x + 2, y + 2, SkinPalette::kDividerGrip);
    }
    return canvas.Take();
}

// The vertical scroll bars' thumb, cut by the skin into a top cap (rows 0-3), a middle the
// thumb's length repeats (rows 4-7) and a bottom cap (rows 8-11): each row shades from light at
// the left to the face colour, inside an outline with cut corners.
DecodedImage ScrollThumb(const char* state)
{
    constexpr int kWidth = 14;
    constexpr int kHeight = 12;
    const std::uint32_t face = std::strcmp(state, "norm") ? FaceColour(state) : SkinPalette::kScrollThumb;
    Canvas canvas(kWidth, kHeight, face);
    for (int x = 1; x < kWidth - 1; ++x)
        canvas.Fill(x, 0, x + 1, kHeight, Mix(Mix(face, 0xffffff, 2, 3), face, x, kWidth - 2));
    canvas.Fill(0, 1, 1, kHeight - 1, SkinPalette::kButtonEdge);
    canvas.Fill(kWidth - 1, 1, kWidth, kHeight - 1, SkinPalette::kButtonEdge);
    canvas.Fill(1, 0, kWidth - 1, 1, SkinPalette::kButtonEdge);
    canvas.Fill(1, kHeight - 1, kWidth - 1, kHeight, SkinPalette::kButtonEdge);
    for (const int y : {0, kHeight - 1}) {
        canvas.Set(0, y, SkinPalette::kScrollTrack);
        canvas.Set(kWidth - 1, y, SkinPalette::kScrollTrack);
    }
    return canvas.Take();
}

// The vertical scroll bars' track, stretched over both track parts: the track colour with a
// line at its left edge.
DecodedImage ScrollTrack()
{
    Canvas canvas(14, 8, SkinPalette::kScrollTrack);
    canvas.Fill(0, 0, 1, 8, SkinPalette::kPanelEdge);
    return canvas.Take();
}

// The sheet "buttons": the pictures the application cuts out of it by rectangle, the tree's
// expanders (11 x 11 at (103,70) collapsed and (103,82) expanded) and the entry's images "morf"
// (425,48,12,14), "pron" (425,181,18,19), "pro2" (425,202,20,19), "diam1" (398,17,11,11) and
// "diam2" (408,17,11,11), each on the background it is drawn over.
DecodedImage ButtonsSheet()
{
    Canvas canvas(445, 221, SkinPalette::kEntryBackground);
    const std::uint32_t ink = SkinPalette::kSymbol;
    for (const int top : {70, 82}) {
        canvas.Fill(103, top, 114, top + 11, SkinPalette::kListBackground);
        canvas.Frame(103, top, 114, top + 11, 0x8a9bb5);
        canvas.Fill(106, top + 5, 111, top + 6, ink); // the minus bar
        if (top == 70)
            canvas.Fill(108, top + 3, 109, top + 8, ink); // the plus bar
    }
    // "morf": two linked forms.
    canvas.Disc(428, 52, 2, ink);
    canvas.Disc(433, 58, 2, ink);
    canvas.Fill(428, 52, 434, 53, ink);
    canvas.Fill(433, 52, 434, 58, ink);
    // "pron" and "pro2": a loudspeaker, the second with its sound waves.
    for (const int top : {181, 202}) {
        canvas.Fill(428, top + 7, 432, top + 12, ink);
        for (int column = 0; column < 5; ++column)
            canvas.Fill(432 + column, top + 6 - column, 433 + column, top + 13 + column, ink);
    }
    canvas.Fill(439, 207, 440, 216, ink);
    canvas.Fill(442, 205, 443, 218, ink);
    // "diam1" filled, "diam2" hollow.
    for (int row = 0; row < 11; ++row) {
        const int half = row <= 5 ? row : 10 - row;
        canvas.Fill(403 - half, 17 + row, 404 + half, 18 + row, ink);
        canvas.Set(413 - half, 17 + row, ink);
        canvas.Set(413 + half, 17 + row, ink);
    }
    return canvas.Take();
}

} // namespace

DecodedImage DrawProgramIcon(int size)
{
    size = std::max(size, 16);
    // The design is drawn on a 32-pixel grid and scaled, so the 32-pixel icon is the grid itself.
    const auto at = [size](int v) { return v * size / 32; };
    const int line = std::max(1, size / 32);
    Canvas canvas(size, size, 0xffffff);
    canvas.VerticalGradient(0, 0, size, size, 0x3d6db3, 0x1f3b66);
    for (int edge = 0; edge < line; ++edge)
        canvas.Frame(edge, edge, size - edge, size - edge, 0x16294a);
    // An open book: two pages and a spine.
    canvas.Fill(at(5), at(9), at(15), at(24), 0xfaf7ee);
    canvas.Fill(at(17), at(9), at(27), at(24), 0xfaf7ee);
    canvas.Fill(at(15), at(8), at(17), at(25), 0xd9a441);
    for (int row = 0; row < 4; ++row) {
        canvas.Fill(at(7), at(12 + row * 3), at(13), at(12 + row * 3) + line, 0x9aa7ba);
        canvas.Fill(at(19), at(12 + row * 3), at(25), at(12 + row * 3) + line, 0x9aa7ba);
    }
    return canvas.Take();
}

Expected<std::vector<std::uint8_t>, ImageError> EncodeIco(const std::vector<DecodedImage>& images)
{
    constexpr std::size_t kHeaderSize = 6;
    constexpr std::size_t kEntrySize = 16;
    if (images.empty() || images.size() > 0xffff)
        return Unexpected(ImageError::Corrupt);
    std::vector<std::vector<std::uint8_t>> pngs;
    for (const DecodedImage& image : images) {
        if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256)
            return Unexpected(ImageError::TooLarge);
        auto png = EncodePng(image);
        if (!png)
            return Unexpected(png.error());
        pngs.push_back(std::move(png.value()));
    }
    std::vector<std::uint8_t> out;
    const auto put16 = [&out](std::uint32_t value) {
        out.push_back(std::uint8_t(value));
        out.push_back(std::uint8_t(value >> 8));
    };
    const auto put32 = [&put16](std::uint32_t value) {
        put16(value & 0xffff);
        put16(value >> 16);
    };
    put16(0); // reserved
    put16(1); // an icon
    put16(std::uint32_t(images.size()));
    std::size_t offset = kHeaderSize + kEntrySize * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(std::uint8_t(images[i].width & 0xff)); // 256 is written as 0
        out.push_back(std::uint8_t(images[i].height & 0xff));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(1); // planes
        put16(32); // bits per pixel
        put32(std::uint32_t(pngs[i].size()));
        put32(std::uint32_t(offset));
        offset += pngs[i].size();
    }
    for (const auto& png : pngs)
        out.insert(out.end(), png.begin(), png.end());
    return out;
}

std::vector<SkinImage> DrawDictionaryIcons()
{
    constexpr int kSide = 16;
    constexpr std::uint32_t kCover = 0x2f5f9f;
    constexpr std::uint32_t kSecondCover = 0x8f3f2f;
    constexpr std::uint32_t kPaper = 0xfcfcf4;
    const auto book = [&](std::uint32_t cover) {
        Canvas canvas(kSide, kSide, SkinPalette::kListBackground);
        canvas.Fill(3, 1, 13, 15, cover);
        canvas.Fill(4, 13, 13, 14, kPaper);
        canvas.Fill(5, 4, 11, 5, kPaper);
        canvas.Frame(3, 1, 13, 15, SkinPalette::kSymbol);
        return canvas.Take();
    };
    Canvas open(kSide, kSide, SkinPalette::kListBackground);
    open.Fill(1, 3, 15, 13, kPaper);
    open.Frame(1, 3, 8, 13, kCover);
    open.Frame(8, 3, 15, 13, kCover);
    for (int y = 5; y < 12; y += 2) {
        open.Fill(3, y, 7, y + 1, SkinPalette::kSymbol);
        open.Fill(10, y, 14, y + 1, SkinPalette::kSymbol);
    }
    Canvas list(kSide, kSide, SkinPalette::kListBackground);
    for (int y = 2; y < 14; y += 4) {
        list.Fill(2, y, 4, y + 2, kCover);
        list.Fill(6, y, 14, y + 2, SkinPalette::kSymbol);
    }
    std::vector<SkinImage> icons;
    icons.push_back({"dict0.icx", book(kCover)});
    icons.push_back({"book1.icx", open.Take()});
    icons.push_back({"book2.icx", book(kSecondCover)});
    icons.push_back({"list.icx", list.Take()});
    return icons;
}

// The on-screen keyboard's key caps, at the places of the keyboard panel's keys (rows of 20 x 20
// keys 23 apart, the wider keys at the row ends, the modifiers at the left); the panel writes the
// layout's characters on them.
namespace {

// Capital letters of three by five pixels for the captions of the keyboard's word keys; each row
// is three bits, the leftmost the highest.
struct SmallLetter {
    char letter;
    std::uint8_t rows[5];
};
constexpr SmallLetter kSmallLetters[] = {
    {'A', {2, 5, 7, 5, 5}}, {'C', {7, 4, 4, 4, 7}}, {'P', {6, 5, 6, 4, 4}}, {'S', {7, 4, 7, 1, 7}}};

// The word centred in the key at left, top, width (20 high).
void SmallCaption(Canvas& canvas, int left, int top, int width, const char* word)
{
    const int length = int(std::strlen(word));
    int x = left + (width - (length * 4 - 1)) / 2;
    const int y = top + 8;
    for (const char* at = word; *at; ++at, x += 4)
        for (const SmallLetter& glyph : kSmallLetters)
            if (glyph.letter == *at)
                for (int row = 0; row < 5; ++row)
                    for (int column = 0; column < 3; ++column)
                        if (glyph.rows[row] & (4 >> column))
                            canvas.Set(x + column, y + row, SkinPalette::kSymbol);
}

// The caps of the on-screen keyboard's panel, at its key layout; the panel writes the characters
// of the letter keys over them, so the keys without a character carry their caption here: the
// arrows of Backspace, Enter and Shift, the word of Caps Lock. Only keys that act get a cap: the
// panel has no Tab key, and a click on its Ctrl or Alt place does nothing, so none is drawn.
DecodedImage KeyboardKeys()
{
    struct Row {
        int y;
        int count;
        int x;
        int lastX;
        int lastWidth;
    };
    static constexpr Row kRows[] = {
        {0, 13, 0, 299, 39}, {22, 12, 34, 310, 28}, {44, 11, 46, 299, 39}, {66, 10, 57, 0, 0}, {88, 0, 0, 93, 122}};
    Canvas canvas(340, 110, SkinPalette::kPanelFill);
    const auto key = [&canvas](int x, int y, int width) {
        canvas.VerticalGradient(x + 1, y + 1, x + width - 1, y + 19, 0xffffff, SkinPalette::kButtonNormal);
        canvas.Frame(x, y, x + width, y + 20, SkinPalette::kButtonEdge);
    };
    for (const Row& row : kRows) {
        for (int i = 0; i < row.count; ++i)
            key(row.x + i * 23, row.y, 20);
        if (row.lastWidth)
            key(row.lastX, row.y, row.lastWidth);
    }
    const std::uint32_t ink = SkinPalette::kSymbol;
    // Backspace: an arrow pointing left with its shaft.
    canvas.Arrow(311, 10, 7, -1, ink);
    canvas.Fill(313, 9, 328, 11, ink);
    // Enter: a line down from the top right, turning left into an arrow.
    canvas.Fill(326, 49, 328, 58, ink);
    canvas.Fill(314, 56, 328, 58, ink);
    canvas.Arrow(311, 57, 7, -1, ink);
    // Shift: the outline of a broad arrow pointing up.
    key(0, 66, 54);
    for (int row = 0; row < 5; ++row) {
        canvas.Set(27 - row, 70 + row, ink);
        canvas.Set(27 + row, 70 + row, ink);
    }
    canvas.Fill(22, 75, 25, 76, ink);
    canvas.Fill(30, 75, 33, 76, ink);
    canvas.Fill(24, 75, 25, 81, ink);
    canvas.Fill(30, 75, 31, 81, ink);
    canvas.Fill(24, 80, 31, 81, ink);
    // Caps Lock carries a word.
    key(0, 44, 43);
    SmallCaption(canvas, 0, 44, 43, "CAPS");
    return canvas.Take();
}

} // namespace

std::vector<SkinImage> DrawSampleSkinImages()
{
    std::vector<SkinImage> images;
    {
        Canvas toolbar(4, 34, SkinPalette::kToolbarTop);
        toolbar.VerticalGradient(0, 0, 4, 33, SkinPalette::kToolbarTop, SkinPalette::kToolbarBottom);
        toolbar.Fill(0, 33, 4, 34, SkinPalette::kPanelEdge);
        images.push_back({"images/toolbar.png", toolbar.Take()});
    }
    images.push_back({"images/frame.png", NinePart(24, 4, SkinPalette::kFrameEdge, SkinPalette::kFrameFill)});
    images.push_back({"images/panel.png", NinePart(12, 2, SkinPalette::kPanelEdge, SkinPalette::kPanelFill)});
    for (const char* state : kSkinButtonStates) {
        images.push_back({std::string("images/button_") + state + ".png", ButtonFace(24, 22, state, nullptr)});
        // The check boxes' box: checked, unchecked, under the pointer, disabled.
        if (std::strcmp(state, "push"))
            images.push_back({std::string("images/check_") + state + ".png", CheckFace(state)});
        // The drop-down button of the combo boxes.
        images.push_back({std::string("images/combo_") + state + ".png", ButtonFace(16, 22, state, "combo")});
        for (const char* symbol : kSkinButtonSymbols)
            images.push_back(
                {"images/" + std::string(symbol) + "_" + state + ".png", ButtonFace(26, 26, state, symbol)});
    }
    for (const char* state : kSkinScrollStates) {
        images.push_back({std::string("images/sb_up_") + state + ".png", ButtonFace(14, 14, state, "sb_up")});
        images.push_back({std::string("images/sb_down_") + state + ".png", ButtonFace(14, 14, state, "sb_down")});
        images.push_back({std::string("images/sb_thumb_") + state + ".png", ScrollThumb(state)});
    }
    images.push_back({"images/sb_track.png", ScrollTrack()});
    images.push_back({"images/divider_v.png", Divider(true)});
    images.push_back({"images/divider_h.png", Divider(false)});
    images.push_back({"images/icon.png", DrawProgramIcon(32)});
    images.push_back({"images/keyboard.png", KeyboardKeys()});
    images.push_back({"buttons", ButtonsSheet()});
    {
        // The edit's caret, which the toolkit reads by this name.
        Canvas caret(2, 16, SkinPalette::kSymbol);
        images.push_back({"text_cursor", caret.Take()});
    }
    return images;
}
