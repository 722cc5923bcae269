// The document's outlines: records of its list buffers (the relations of the shown entry, the
// extra list, the help contents, the teacher's results) inserted into a tree by their levels.

#include "app/document/PdkDoc.h"

#include "app/document/MainParts.h"
#include "app/models/PlainText.h"
#include "app/models/tree_data.h"
#include "engine/dict/EntryMarkup.h"
#include "framework/base/CKvAppSI.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/ResultTree.h"
#include "platform/win/WinUser.h"
#include "toolkit/lists/CKvTree.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The mark-up code that starts (and with "." ends) the marked part of an outline line.
constexpr char16_t kOutlineMark = 0x7F;
constexpr char16_t kMarkedStart[] = {kOutlineMark, u'b', u'+', 0};
constexpr char16_t kMarkedEnd[] = {kOutlineMark, u'b', u'.', 0};

} // namespace

std::u16string CPdkDoc::OutlineLine(std::u16string_view text)
{
    std::u16string line;
    line.reserve(text.size() + 6);
    bool marked = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'^') {
            line += u'^';
            ++i;
        } else if (c == u'^' && !marked) {
            line += kMarkedStart;
            marked = true;
        } else if (c != kOutlineMark) {
            line += c;
        }
    }
    if (marked)
        line += kMarkedEnd;
    return line;
}

INT CPdkDoc::InsertOutlineItems(CKvTree* tree, const ResultList& list, INT flags, INT kind)
{
    const bool window = tree && tree->GetClientWindow();
    if (window) {
        SendMessageW(tree->GetClientWindow(), WM_SETREDRAW, 0, 0);
        EmptyTree(tree);
    }
    // The parent of each level: the last item inserted there, valid while no shallower item
    // followed it. Every level starts at the root, so a record whose levels above were never
    // filled (data that jumps levels) still lands in the tree.
    std::array<KvTreeNode, kOutlineDeepest + 1> parents {};
    std::array<bool, kOutlineDeepest + 1> set {};
    std::vector<KvTreeNode> expand;
    std::size_t expandRefused = 0;
    const std::size_t count
        = std::min({list.ids.size(), list.flags.size(), list.texts.size()});
    INT taken = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t code = list.flags[i];
        const INT level = std::min<INT>((code >> kListLevelShift) & kListLevelMax, kOutlineDeepest);
        if (!(flags & kOutlineEveryKind) && INT(code & 0xFF) != kind)
            continue;
        if (!(flags & kOutlineEveryLevel) && level < 2)
            continue;
        ++taken;
        KvTreeNode parent = kTreeNodeRoot;
        for (INT above = level - 1; above >= 0; --above) {
            if (set[std::size_t(above)]) {
                parent = parents[std::size_t(above)];
                break;
            }
        }
        KvTreeNode item = nullptr;
        if (tree) {
            const std::u16string line = OutlineLine(list.texts[i]);
            item = tree->InsertItem(parent ? parent : kTreeNodeRoot, kTreeNodeLast, line.c_str(),
                new tree_data(list.ids[i], -1), 0);
        }
        parents[std::size_t(level)] = item;
        set[std::size_t(level)] = item != nullptr;
        for (INT deeper = level + 1; deeper <= kOutlineDeepest; ++deeper)
            set[std::size_t(deeper)] = false;
        if (item && (code & kOutlineExpand)) {
            if (expand.size() < kOutlineExpandMax)
                expand.push_back(item);
            else
                ++expandRefused;
        }
    }
    if (expandRefused)
        std::fprintf(stderr, "outline: %zu more items asked to be expanded; left collapsed\n",
            expandRefused);
    if (window) {
        tree->GetModel();
        for (KvTreeNode item : expand) {
            std::vector<KvTreeNode> chain;
            for (KvTreeNode node = item; node && node != kTreeNodeRoot;
                 node = tree->GetParentItem(node))
                chain.push_back(node);
            // From the top down, so every level opens under an open parent.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                if (!tree->IsLeaf(*it) && !tree->IsExpanded(*it))
                    tree->ExpandItem(*it);
        }
        tree->SelectItem(nullptr, false);
        SendMessageW(tree->GetClientWindow(), WM_SETREDRAW, 1, 0);
        if (count)
            tree->UpdateScrollRange();
        tree->Repaint(true, false);
        UpdateWindow(tree->GetClientWindow());
    }
    return taken;
}

INT CPdkDoc::FillHelpContents(CKvTree* tree)
{
    ResultList contents;
    const int lines = DocFillHelpContents(contents);
    InsertOutlineItems(tree, contents, kOutlineEveryKind | kOutlineEveryLevel, 0);
    return lines;
}

INT CPdkDoc::FillIndexList(const std::vector<std::uint32_t>& ids, CKvContainer* panel)
{
    CKvAppSI* script = CKvAppSI::Get();
    auto* templateRow = script ? dynamic_cast<CKvCheckBox*>(script->FindComponent(u"IndexItem")) : nullptr;
    if (!templateRow || !panel)
        return 0;
    auto* group = dynamic_cast<CKvCheckBoxGroup*>(script->FindComponent(u"IndexItems"));
    auto* content = dynamic_cast<CWnd*>(panel);
    RECT templateRect {};
    if (HWND window = templateRow->GetClientWindow())
        GetWindowRect(window, &templateRect);
    const INT rowHeight = std::max<INT>(templateRect.bottom - templateRect.top, 1);
    CKvFont* font = templateRow->GetFont(0);
    // The rows are the panel's check boxes but the template (the group's own window may stand
    // among them too).
    std::vector<CKvContainer*> rows;
    for (CKvContainer* child = panel->GetFirstChild(); child; child = child->GetNextSibling(false))
        if (child != templateRow && dynamic_cast<CKvCheckBox*>(child))
            rows.push_back(child);
    // In row order: each row's id is the template's plus its number.
    std::stable_sort(rows.begin(), rows.end(),
        [](CKvContainer* a, CKvContainer* b) { return a->GetId() < b->GetId(); });
    m_indexEntries.clear();
    m_indexEntries.reserve(ids.size());
    // The panel is laid out once at the end: while its layout is taken off, showing, hiding and
    // sizing a row does not lay out every row again (which made the fill quadratic). The new
    // rows join the layout afterwards, in row order.
    CKvLayoutManager* layout = panel->GetLayout();
    const bool ownsLayout = panel->OwnsLayout();
    std::vector<CKvCheckBox*> added;
    if (layout)
        panel->SetLayout(nullptr, false);
    std::array<char16_t, kIndexLineMax + 1> line {};
    std::size_t n = 0;
    for (; n < ids.size() && ids[n]; ++n) {
        auto* row = n < rows.size() ? static_cast<CKvCheckBox*>(rows[n]) : nullptr;
        if (!row) {
            row = dynamic_cast<CKvCheckBox*>(templateRow->Clone());
            const RECT rect {0, 0, 10, rowHeight};
            if (!row || !content || !row->Create(rect, content, WS_CHILD | WS_VISIBLE)) {
                delete row;
                break;
            }
            row->SetId(templateRow->GetId() + INT(n) + 1);
            if (layout)
                added.push_back(row);
            else
                panel->AddChild(row, -1, false);
            if (group)
                group->AddCheckBox(row); // a row beyond the group's room stays out of it
            rows.push_back(row);
        }
        line[0] = 0;
        EntrFormatListItem(GetOptions().context, ids[n], line.data(), line.size());
        // A check box draws its text as it is: the row shows the line without its mark-up.
        const std::u16string plain = PlainMarkupLine(line.data());
        SIZE size {0, 0};
        CKvGUIUtils::MeasureFormattedText(nullptr, plain.c_str(), font, &size);
        kvactions::QuietScope quiet(row, true);
        row->SetText(plain.c_str(), false);
        // A row shown before keeps its window: it shows the new text only when drawn again.
        for (CKvContainer* part : {static_cast<CKvContainer*>(row), static_cast<CKvContainer*>(row->GetTextButton())})
            if (HWND window = part ? part->GetClientWindow() : nullptr)
                InvalidateRect(window, nullptr, TRUE);
        const INT check = row->GetCheckButton() ? row->GetCheckButton()->GetPreferredWidth() : 0;
        row->SetSizeB(std::max<INT>(check + size.cx + 8, 1), rowHeight);
        row->SetSelected(false, true);
        // Showing a shown row again would only move it to the front of its siblings, which
        // costs a pass over all of them per row.
        const bool shown = row->IsVisible(false)
            && (GetWindowLongPtrW(row->GetClientWindow(), GWL_STYLE) & WS_VISIBLE) != 0;
        if (!shown)
            row->SetVisible(true, false, false);
        m_indexEntries.push_back(ids[n]);
    }
    // A shorter list leaves no old row visible.
    for (std::size_t hidden = n; hidden < rows.size(); ++hidden)
        rows[hidden]->SetVisible(false, false, false);
    if (layout) {
        panel->SetLayout(layout, ownsLayout);
        for (CKvCheckBox* row : added)
            panel->AddChild(row, -1, false);
        if (content && n > 0)
            InvalidateRect(content->GetSafeHwnd(), nullptr, TRUE);
    }
    panel->Relayout();
    if (!rows.empty() && n > 0) {
        auto* first = dynamic_cast<CKvCheckBox*>(rows.front());
        kvactions::QuietScope quiet(first, true);
        first->SetSelected(true, true);
        if (group) {
            for (INT member = 0; member < CKvCheckBoxGroup::kCapacity; ++member) {
                if (group->GetCheckBox(member) == first) {
                    group->SetSelectedIndex(member, true);
                    break;
                }
            }
        }
    }
    return 1;
}
