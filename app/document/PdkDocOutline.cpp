// The document's outlines: records of its list buffers (the relations of the shown entry, the
// extra list, the help contents, the teacher's results) inserted into a tree by their levels.

#include "app/document/PdkDoc.h"

#include "app/models/tree_data.h"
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
constexpr char16_t kMarkupCode = 0x7F;
constexpr char16_t kMarkedStart[] = {kMarkupCode, u'b', u'+', 0};
constexpr char16_t kMarkedEnd[] = {kMarkupCode, u'b', u'.', 0};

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
        } else if (c != kMarkupCode) {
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
