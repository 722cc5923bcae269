// The configuration and looks elements: "configuration", "section" and "define" store values in
// the configuration store; "color", "colorForeground", "colorBackground", "font", the borders and
// the images give the current container (or the part of it the enclosing element names) its
// looks.

#include "framework/base/CKvConfigFile.h"
#include "framework/base/SkinAttributes.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvLineBorder.h"
#include "framework/graphics/ScreenResolution.h"
#include "skin/elements/SkinElements.h"
#include "skin/loader/CKvSkinListener.h"
#include "skin/loader/SkinElementTables.h"
#include "skin/loader/SkinEntryParts.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvProgressBar.h"
#include "toolkit/core/CKvContainer.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace skinlooks {

namespace {

constexpr const WCHAR* kStateWords = u"all,norm,over,push,disabled,inactive";
constexpr std::array<INT, 6> kStateCodes {0, 0, 1, 2, 3, 4};
constexpr INT kNormPosition = 1;
// Codes 5-9 are the "on" states of a two-state button.
constexpr INT kOnColorsRaise = 5;
constexpr INT kLastStateCode = 9;

constexpr const WCHAR* kImageModes
    = u"NONE,STRETCH,FILL,ONE,SMART_FILL_VERT,SMART_FILL_HORZ,SMART_FILL,SMART_STRETCH";
constexpr std::array<INT, 8> kImageModeCodes {2, 1, 2, 3, 4, 6, 5, 7};
constexpr INT kDefaultImageMode = 5; // SMART_FILL_HORZ

struct ImagePartName {
    std::u16string_view name;
    INT row;
    INT column;
};
constexpr std::array<ImagePartName, 9> kImageParts {{
    {u"topLeftImage", 0, 0},
    {u"topImage", 0, 1},
    {u"topRightImage", 0, 2},
    {u"centerLeftImage", 1, 0},
    {u"centerImage", 1, 1},
    {u"centerRightImage", 1, 2},
    {u"bottomLeftImage", 2, 0},
    {u"bottomImage", 2, 1},
    {u"bottomRightImage", 2, 2},
}};

const WCHAR* Attr(const CKvMapStringToString* attributes, const WCHAR* name)
{
    return CKvSkinBuilder::Attribute(attributes, name);
}

INT StateCode(const CKvMapStringToString* attributes)
{
    const INT position = GetChoiceAttribute(attributes, u"state", kStateWords, kNormPosition);
    if (position < 0 || position >= static_cast<INT>(kStateCodes.size()))
        return kStateCodes[kNormPosition];
    return kStateCodes[static_cast<std::size_t>(position)];
}

// Four numbers "%d,%d,%d,%d"; nullopt unless all four are there.
std::optional<std::array<INT, 4>> FourNumbers(const WCHAR* text)
{
    if (!text)
        return std::nullopt;
    const std::string narrow = DiagnosticText(text);
    std::array<int, 4> read {};
    if (std::sscanf(narrow.c_str(), "%d,%d,%d,%d", &read[0], &read[1], &read[2], &read[3]) != 4)
        return std::nullopt;
    return std::array<INT, 4> {read[0], read[1], read[2], read[3]};
}

CKvColor* ReadColor(const CKvMapStringToString* attributes)
{
    if (const WCHAR* alias = Attr(attributes, u"refAlias"))
        return GetColorByName(alias);
    if (const WCHAR* define = Attr(attributes, u"refDefine")) {
        // A value no colour has marks "not stored".
        constexpr COLORREF kMissing = 0xFFFFFFFF;
        const CKvConfigFile* config = GetConfigFile();
        const COLORREF colour = config ? config->GetColor(define, kMissing) : kMissing;
        return colour == kMissing ? nullptr : GetColorFromColorRef(colour);
    }
    const INT red = GetIntAttribute(attributes, u"red", 0);
    const INT green = GetIntAttribute(attributes, u"green", 0);
    const INT blue = GetIntAttribute(attributes, u"blue", 0);
    if (red < 0 || green < 0 || blue < 0)
        return nullptr;
    return GetColorRGB(red, green, blue, Attr(attributes, u"alias"));
}

} // namespace

// ---- Configuration ----

void StartConfiguration(CKvSkinBuilder&, const WCHAR*, CKvMapStringToString*)
{
}

void EndConfiguration(CKvSkinBuilder& builder, const WCHAR*)
{
    if (CKvSkinListener* listener = builder.GetSkinListener())
        listener->applyLocalization();
}

void StartSection(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const WCHAR* name = Attr(attributes, u"name");
    builder.SectionPath() = name ? std::optional<std::u16string>(name) : std::nullopt;
}

void EndSection(CKvSkinBuilder& builder, const WCHAR*)
{
    builder.SectionPath().reset();
}

void StartDefine(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    std::optional<std::u16string>& path = builder.SectionPath();
    const WCHAR* name = Attr(attributes, u"name");
    CKvConfigFile* config = builder.GetConfig();
    if (!path || !name || !config)
        return;
    const WCHAR* value = Attr(attributes, u"value");
    config->SetString(path->c_str(), name, value ? value : u"");
    *path += u'/';
    *path += name;
    // Only a define that extended the path cuts it at its end.
    if (CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0))
        element->extendedSection = true;
}

void EndDefine(CKvSkinBuilder& builder, const WCHAR*)
{
    CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    std::optional<std::u16string>& path = builder.SectionPath();
    if (!element || !element->extendedSection || !path)
        return;
    element->extendedSection = false;
    const std::size_t slash = path->rfind(u'/');
    path->resize(slash == std::u16string::npos ? 0 : slash);
}

// ---- Colours ----

void StartColor(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes)
{
    const std::u16string_view element(name);
    INT state = StateCode(attributes);
    CKvColor* colour = ReadColor(attributes);
    const std::u16string_view enclosing = builder.ElementNameAt(1);
    if (enclosing == u"lineBorder") {
        if (auto* border = dynamic_cast<CKvLineBorder*>(builder.GetBorder()); border && colour)
            border->SetColor(colour);
        return;
    }
    if (enclosing == u"iconImage") {
        if (CKvImageIcon* image = builder.GetImage(); image && colour)
            image->SetBackground(colour);
        return;
    }
    const std::u16string_view twoUp = builder.ElementNameAt(2);
    if (twoUp == u"entryHead" || twoUp == u"entryBody") {
        SetEntryPartColor(builder, element, state, colour);
        return;
    }
    if (enclosing == u"onColors")
        state += kOnColorsRaise;
    CKvContainer* container = builder.GetCurrentContainer();
    if (!container || !colour || state < 0 || state > kLastStateCode)
        return;
    if (element == u"colorForeground") {
        container->SetColor(state, colour, container->GetBackground(state));
    } else if (element == u"colorBackground") {
        container->SetColor(state, container->GetForeground(state), colour);
        container->SetPaintBackgroundColor(true);
    }
}

// ---- Fonts ----

void StartFont(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const INT state = StateCode(attributes);
    CKvContainer* container = builder.GetCurrentContainer();
    if (const WCHAR* appAlias = Attr(attributes, u"refAppAlias")) {
        if (builder.ElementNameAt(2) == u"entryWnd")
            SetEntryPartFontByName(builder, appAlias);
        else if (container)
            container->SetFontByName(appAlias, true, false, state);
        return;
    }
    CKvFontCache* cache = GetFontCache();
    if (!cache)
        return;
    CKvFont* font = nullptr;
    if (const WCHAR* alias = Attr(attributes, u"refAlias"))
        font = cache->FindFont(alias);
    if (!font) {
        const WCHAR* face = Attr(attributes, u"face");
        font = cache->GetFont(face ? face : u"Verdana", GetIntAttribute(attributes, u"size", 12), 0,
            static_cast<BYTE>(GetIntAttribute(attributes, u"charset", 0)),
            GetIntAttribute(attributes, u"bold", 0),
            GetBoolAttribute(attributes, u"italic", false) ? 1 : 0,
            GetBoolAttribute(attributes, u"underlined", false) ? 1 : 0,
            GetBoolAttribute(attributes, u"strike", false) ? 1 : 0, -1, Attr(attributes, u"alias"),
            Attr(attributes, u"shadow"));
    }
    if (!font)
        return;
    if (builder.ElementNameAt(2) == u"entryWnd") {
        SetEntryPartFont(builder, font);
        return;
    }
    if (container)
        container->SetFont(font, false, state);
}

// ---- Borders ----

void StartBorder(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes)
{
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", 0);
    if (!builder.GetCurrentContainer())
        return; // no border is made, so shape and insets have nothing to go to
    CKvBorderI* border = std::u16string_view(name) == u"emptyBorder" ? CreateEmptyBorder(width)
                                                                     : CreateLineBorder(width);
    builder.SetBorder(border);
    if (!border)
        return;
    if (const auto shape = FourNumbers(Attr(attributes, u"shapeRect")))
        border->SetCornerRadii((*shape)[0], (*shape)[1], (*shape)[2], (*shape)[3]);
    if (const auto insets = FourNumbers(Attr(attributes, u"insets"))) {
        const INT scale = GetScreenScale();
        border->SetInsets(
            (*insets)[0] * scale, (*insets)[1] * scale, (*insets)[2] * scale, (*insets)[3] * scale);
    }
}

void EndBorder(CKvSkinBuilder& builder, const WCHAR*)
{
    CKvBorderI* border = builder.GetBorder();
    if (!border)
        return;
    builder.SetBorder(nullptr);
    if (builder.ElementNameAt(2) == u"entryWnd") {
        SetEntryPartBorder(builder, border);
        return;
    }
    if (CKvContainer* container = builder.GetCurrentContainer()) {
        container->SetBorder(border, true);
        container->Repaint(false, false);
    }
}

// ---- Images ----

void StartBackgroundImage(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const INT position = GetChoiceAttribute(attributes, u"mode", kImageModes, kDefaultImageMode);
    const INT mode = position >= 0 && position < static_cast<INT>(kImageModeCodes.size())
        ? kImageModeCodes[static_cast<std::size_t>(position)]
        : kImageModeCodes[kDefaultImageMode];
    builder.SetImageState(StateCode(attributes));
    const std::u16string_view enclosing = builder.ElementNameAt(1);
    if (enclosing == u"entryHead" || enclosing == u"entryBody") {
        SetEntryViewImageMode(builder, enclosing == u"entryHead" ? 1 : 2, mode);
        return;
    }
    if (CKvContainer* container = builder.GetCurrentContainer())
        container->SetImageLayout(mode);
}

void StartIconImage(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    builder.ReleaseImage();
    const WCHAR* name = Attr(attributes, u"image");
    auto icon = std::make_unique<CKvImageIcon>(name ? name : u"",
        GetIntAttribute(attributes, u"posX", -1), GetIntAttribute(attributes, u"posY", -1),
        GetIntAttribute(attributes, u"width", -1), GetIntAttribute(attributes, u"height", -1));
    if (!icon->IsValid())
        return; // dropped; nothing under construction, so a nested colour finds nothing
    if (CKvBufferedImage* image = icon->GetImage()) {
        const INT x = GetIntAttribute(attributes, u"transparentColorPosX", -1);
        const INT y = GetIntAttribute(attributes, u"transparentColorPosY", -1);
        if (x != -1 && y != -1)
            image->SetTransparentFromPixel(x, y);
        if (const WCHAR* colour = Attr(attributes, u"transparentColor")) {
            image->SetTransparentByText(colour);
        } else if (x == -1 || y == -1) {
            // The button or check box it belongs to may name one for all its images.
            const std::u16string inherited(builder.EnclosingImageTransparency());
            if (!inherited.empty())
                image->SetTransparentByText(inherited.c_str());
        }
    }
    CKvImageIcon* raw = icon.get();
    builder.SetImage(icon.release(), true);
    const std::u16string_view threeUp = builder.ElementNameAt(3);
    if (threeUp == u"onBackground" || threeUp == u"offBackground") {
        skinelements::SetTwoStateBackground(builder, threeUp == u"onBackground");
        return;
    }
    const std::u16string_view enclosing = builder.ElementNameAt(1);
    CKvContainer* container = builder.GetCurrentContainer();
    if (enclosing == u"label") {
        if (auto* label = dynamic_cast<CKvLabel*>(container)) {
            auto copy = std::unique_ptr<CKvIcon>(static_cast<CKvIcon*>(raw->Clone()));
            label->SetIcon(std::move(copy));
        }
        return;
    }
    if (enclosing == u"progressBar") {
        if (auto* bar = dynamic_cast<CKvProgressBar*>(container); bar && raw->GetImage()) {
            // The bar takes the image; the icon stays the builder's until the element ends.
            raw->SetOwnsImage(false);
            bar->SetFillImage(std::unique_ptr<CKvImage>(raw->GetImage()));
        }
        return;
    }
    for (const ImagePartName& part : kImageParts) {
        if (enclosing != part.name)
            continue;
        const std::u16string_view twoUp = builder.ElementNameAt(2);
        if (twoUp == u"entryHead" || twoUp == u"entryBody") {
            SetEntryViewImagePart(builder, twoUp == u"entryHead" ? 1 : 2, part.row, part.column);
            return;
        }
        if (!container)
            return;
        // The container owns the icon from here on (it deletes one it cannot place).
        builder.SetImage(raw, false);
        if (!container->SetImagePart(raw, part.row, part.column, builder.GetImageState()))
            builder.SetImage(nullptr, false);
        return;
    }
}

void EndIconImage(CKvSkinBuilder& builder)
{
    builder.ReleaseImage();
}

} // namespace skinlooks
