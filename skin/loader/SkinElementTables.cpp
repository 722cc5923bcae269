#include "skin/loader/SkinElementTables.h"

#include <array>

namespace {

// The layout, layout-item and component rows are entered by the component elements' handlers.
constexpr std::array<KvSkinStartRow, 67> kStartTable {{
    {u"skin", &CKvSkinBuilder::StartSkin},
    {u"frame", &CKvSkinBuilder::StartFrame},
    {u"emptyBorder", &skinlooks::StartBorder},
    {u"lineBorder", &skinlooks::StartBorder},
    {u"color", &skinlooks::StartColor},
    {u"colorForeground", &skinlooks::StartColor},
    {u"colorBackground", &skinlooks::StartColor},
    {u"font", &skinlooks::StartFont},
    {u"configuration", &skinlooks::StartConfiguration},
    {u"section", &skinlooks::StartSection},
    {u"define", &skinlooks::StartDefine},
    {u"borderLayout", nullptr},
    {u"flowLayout", nullptr},
    {u"boxLayout", nullptr},
    {u"gridLayout", nullptr},
    {u"positionLayout", nullptr},
    {u"tabbedLayout", nullptr},
    {u"splitLayout", nullptr},
    {u"panel", nullptr},
    {u"splitPanel", nullptr},
    {u"tabbedPanel", nullptr},
    {u"backgroundImage", &skinlooks::StartBackgroundImage},
    {u"iconImage", &skinlooks::StartIconImage},
    {u"label", nullptr},
    {u"checkBox", nullptr},
    {u"pushButton", nullptr},
    {u"toggleButton", nullptr},
    {u"edit", nullptr},
    {u"comboBox", nullptr},
    {u"listWnd", nullptr},
    {u"listExt", nullptr},
    {u"tree", nullptr},
    {u"slideBar", nullptr},
    {u"progressBar", nullptr},
    {u"entryWnd", nullptr},
    {u"entryHead", nullptr},
    {u"entryBody", nullptr},
    {u"north", nullptr},
    {u"center", nullptr},
    {u"south", nullptr},
    {u"east", nullptr},
    {u"west", nullptr},
    {u"flowItem", nullptr},
    {u"boxItem", nullptr},
    {u"binderItem", nullptr},
    {u"gridItem", nullptr},
    {u"positionItem", nullptr},
    {u"topLeftItem", nullptr},
    {u"bottomRightItem", nullptr},
    {u"dividerItem", nullptr},
    {u"tabItem", nullptr},
    {u"scrollBarVert", nullptr},
    {u"scrollBarHorz", nullptr},
    {u"scrollTop", nullptr},
    {u"scrollLeft", nullptr},
    {u"scrollBottom", nullptr},
    {u"scrollRight", nullptr},
    {u"scrollPageUp", nullptr},
    {u"scrollPageLeft", nullptr},
    {u"scrollPageDown", nullptr},
    {u"scrollPageRight", nullptr},
    {u"scrollThumb", nullptr},
    {u"action", &skinactions::StartAction},
    {u"actionParam", &skinactions::StartActionParam},
    {u"components", &CKvSkinBuilder::StartComponents},
    {u"reference", &CKvSkinBuilder::StartReference},
    {u"accelerator", &skinactions::StartAccelerator},
}};

constexpr std::array<KvSkinEndRow, 29> kEndTable {{
    {u"frame", &CKvSkinBuilder::EndFrame},
    {u"panel", nullptr},
    {u"splitPanel", nullptr},
    {u"tabbedPanel", nullptr},
    {u"tabPanel", nullptr},
    {u"edit", nullptr},
    {u"listExt", nullptr},
    {u"tree", nullptr},
    {u"progressBar", nullptr},
    {u"entryWnd", nullptr},
    {u"comboBox", nullptr},
    {u"listWnd", nullptr},
    {u"slideBar", nullptr},
    {u"pushButton", nullptr},
    {u"toggleButton", nullptr},
    {u"label", nullptr},
    {u"checkBox", nullptr},
    {u"scrollBarVert", nullptr},
    {u"scrollBarHorz", nullptr},
    {u"scrollBars", nullptr},
    {u"configuration", &skinlooks::EndConfiguration},
    {u"section", &skinlooks::EndSection},
    {u"define", &skinlooks::EndDefine},
    {u"border", &skinlooks::EndBorder},
    {u"tabBorder", &skinlooks::EndBorder},
    {u"tabbedBorder", &skinlooks::EndBorder},
    {u"dividerItem", nullptr},
    {u"action", &skinactions::EndAction},
    {u"components", &CKvSkinBuilder::EndComponents},
}};

} // namespace

std::span<const KvSkinStartRow> SkinStartTable()
{
    return kStartTable;
}

std::span<const KvSkinEndRow> SkinEndTable()
{
    return kEndTable;
}
