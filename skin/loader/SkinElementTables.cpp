#include "skin/loader/SkinElementTables.h"

#include "skin/elements/SkinElements.h"

#include <array>

namespace {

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
    {u"borderLayout", &skinelements::StartBorderLayout},
    {u"flowLayout", &skinelements::StartFlowLayout},
    {u"boxLayout", &skinelements::StartBoxLayout},
    {u"gridLayout", &skinelements::StartGridLayout},
    {u"positionLayout", &skinelements::StartPositionLayout},
    {u"tabbedLayout", &skinelements::StartTabbedLayout},
    {u"splitLayout", &skinelements::StartSplitLayout},
    {u"panel", &skinelements::StartPanel},
    {u"splitPanel", &skinelements::StartSplitPanel},
    {u"tabbedPanel", &skinelements::StartTabbedPanel},
    {u"backgroundImage", &skinlooks::StartBackgroundImage},
    {u"iconImage", &skinlooks::StartIconImage},
    {u"label", &skinelements::StartLabel},
    {u"checkBox", &skinelements::StartCheckBox},
    {u"pushButton", &skinelements::StartPushButton},
    {u"toggleButton", &skinelements::StartToggleButton},
    {u"edit", &skinelements::StartEdit},
    {u"comboBox", &skinelements::StartComboBox},
    {u"listWnd", &skinelements::StartListWnd},
    {u"listExt", &skinelements::StartListExt},
    {u"tree", &skinelements::StartTree},
    {u"slideBar", &skinelements::StartSlideBar},
    {u"progressBar", &skinelements::StartProgressBar},
    {u"entryWnd", &skinelements::StartEntryWnd},
    {u"entryHead", &skinelements::StartEntryWnd},
    {u"entryBody", &skinelements::StartEntryWnd},
    {u"north", &skinelements::StartItem},
    {u"center", &skinelements::StartItem},
    {u"south", &skinelements::StartItem},
    {u"east", &skinelements::StartItem},
    {u"west", &skinelements::StartItem},
    {u"flowItem", &skinelements::StartItem},
    {u"boxItem", &skinelements::StartItem},
    {u"binderItem", &skinelements::StartItem},
    {u"gridItem", &skinelements::StartItem},
    {u"positionItem", &skinelements::StartItem},
    {u"topLeftItem", &skinelements::StartItem},
    {u"bottomRightItem", &skinelements::StartItem},
    {u"dividerItem", &skinelements::StartItem},
    {u"tabItem", &skinelements::StartItem},
    {u"scrollBarVert", &skinelements::StartScrollBar},
    {u"scrollBarHorz", &skinelements::StartScrollBar},
    {u"scrollTop", &skinelements::StartItem},
    {u"scrollLeft", &skinelements::StartItem},
    {u"scrollBottom", &skinelements::StartItem},
    {u"scrollRight", &skinelements::StartItem},
    {u"scrollPageUp", &skinelements::StartItem},
    {u"scrollPageLeft", &skinelements::StartItem},
    {u"scrollPageDown", &skinelements::StartItem},
    {u"scrollPageRight", &skinelements::StartItem},
    {u"scrollThumb", &skinelements::StartItem},
    {u"action", &skinactions::StartAction},
    {u"actionParam", &skinactions::StartActionParam},
    {u"components", &CKvSkinBuilder::StartComponents},
    {u"reference", &CKvSkinBuilder::StartReference},
    {u"accelerator", &skinactions::StartAccelerator},
}};

constexpr std::array<KvSkinEndRow, 29> kEndTable {{
    {u"frame", &CKvSkinBuilder::EndFrame},
    {u"panel", &skinelements::EndPanel},
    {u"splitPanel", &skinelements::EndPanel},
    {u"tabbedPanel", &skinelements::EndTabbedPanel},
    {u"tabPanel", &skinelements::EndTabPanel},
    {u"edit", &skinelements::EndToParent},
    {u"listExt", &skinelements::EndToParent},
    {u"tree", &skinelements::EndToParent},
    {u"progressBar", &skinelements::EndToParent},
    {u"entryWnd", &skinelements::EndToParent},
    {u"comboBox", &skinelements::EndComboBox},
    {u"listWnd", &skinelements::EndListWnd},
    {u"slideBar", &skinelements::EndSlideBar},
    {u"pushButton", &skinelements::EndControl},
    {u"toggleButton", &skinelements::EndControl},
    {u"label", &skinelements::EndControl},
    {u"checkBox", &skinelements::EndControl},
    {u"scrollBarVert", &skinelements::EndScrollBar},
    {u"scrollBarHorz", &skinelements::EndScrollBar},
    {u"scrollBars", &skinelements::EndScrollBars},
    {u"configuration", &skinlooks::EndConfiguration},
    {u"section", &skinlooks::EndSection},
    {u"define", &skinlooks::EndDefine},
    {u"border", &skinlooks::EndBorder},
    {u"tabBorder", &skinlooks::EndBorder},
    {u"tabbedBorder", &skinlooks::EndBorder},
    {u"dividerItem", &skinelements::EndDividerItem},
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
