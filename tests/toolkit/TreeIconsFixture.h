#pragma once
// The basic tree renderer's icons for the tree tests: every icon key of the UI defaults answers a
// grey picture of 16 x 16, cached under its own name (a cached picture under the key itself
// would answer the key as a bitmap). The pictures and icons given keep them alive.

#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "tests/toolkit/PictureFixture.h"

#include <memory>
#include <vector>

namespace toolkittest {

inline constexpr const WCHAR* kTreeIconKeys[] = {u"basicTreeCellRenderer.icon.line",
    u"basicTreeCellRenderer.icon.line_bottom", u"basicTreeCellRenderer.icon.branchTop",
    u"basicTreeCellRenderer.icon.branch", u"basicTreeCellRenderer.icon.branchBottom",
    u"basicTreeCellRenderer.icon.branchAlone", u"basicTreeCellRenderer.icon.collapsedTop",
    u"basicTreeCellRenderer.icon.collapsed", u"basicTreeCellRenderer.icon.collapsedBottom",
    u"basicTreeCellRenderer.icon.collapsedAlone", u"basicTreeCellRenderer.icon.expandedTop",
    u"basicTreeCellRenderer.icon.expanded", u"basicTreeCellRenderer.icon.expandedBottom",
    u"basicTreeCellRenderer.icon.expandedAlone", u"basicTreeCellRenderer.icon.leaf"};

// Needs the UI manager made.
inline void PutTreeIcons(std::vector<std::unique_ptr<CKvBufferedImage>>& pictures,
    std::vector<std::unique_ptr<CKvImageIcon>>& icons)
{
    pictures.push_back(PlainPicture(u"tree_icon", 16, 16, 0x808080));
    for (const WCHAR* key : kTreeIconKeys) {
        icons.push_back(std::make_unique<CKvImageIcon>(u"tree_icon"));
        GetUIManager()->GetDefaults()->Put(key, KvUIValue::Icon(icons.back().get()), false);
    }
}

} // namespace toolkittest
