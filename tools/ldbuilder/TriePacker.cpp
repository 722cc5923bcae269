#include "tools/ldbuilder/TriePacker.h"

#include "engine/files/LdFormat.h"

#include <algorithm>
#include <deque>

namespace {

constexpr std::uint8_t kMaxFailures = 16;
// The nodes reached by this many codes or fewer are placed level by level: with the roots they
// hold the cells of a key's first three codes, which a lookup reads through the cache places of
// the upper levels (engine/files/LdContainer.cpp). The nodes below are placed subtree by subtree.
constexpr std::uint32_t kBreadthFirstLevels = 2;

} // namespace

TriePacker::TriePacker(std::uint8_t terminalOffset)
    : m_terminalOffset(terminalOffset)
    , m_nodes(1)
{
}

std::uint32_t TriePacker::Child(std::uint32_t node, std::uint8_t code)
{
    auto& children = m_nodes[node].children;
    auto at = std::lower_bound(children.begin(), children.end(), code,
        [](const auto& child, std::uint8_t wanted) { return child.first < wanted; });
    if (at != children.end() && at->first == code)
        return at->second;
    const auto index = static_cast<std::uint32_t>(m_nodes.size());
    children.insert(at, {code, index}); // `children` is not used after the nodes grow
    m_nodes.emplace_back();
    m_nodes.back().code = code;
    return index;
}

bool TriePacker::AddKey(
    const std::vector<std::uint8_t>& codes, const std::vector<TrieTerminal>& terminals)
{
    if (codes.empty() || terminals.size() > kLdMaxTerminalRun)
        return false;
    std::uint32_t node = 0;
    for (std::uint8_t code : codes) {
        if (code == 0 || code > kCellCodeMask)
            return false;
        node = Child(node, code);
    }
    auto& run = m_nodes[node].terminals;
    if (run.size() + terminals.size() > kLdMaxTerminalRun)
        return false;
    run.insert(run.end(), terminals.begin(), terminals.end());
    return true;
}

void TriePacker::Reserve(std::size_t size)
{
    if (m_cells.size() >= size)
        return;
    const std::size_t grown = std::max(size, m_cells.size() * 3 / 2);
    m_cells.resize(grown, 0);
    m_used.resize(grown, false);
    m_baseTaken.resize(grown, false);
    m_failures.resize(grown, 0);
}

bool TriePacker::Fits(const Node& node, std::uint32_t base)
{
    if (m_baseTaken[base])
        return false;
    for (const auto& child : node.children) {
        if (m_used[base + child.first])
            return false;
    }
    const std::uint32_t run = base + m_terminalOffset;
    for (std::size_t i = 0; i < node.terminals.size(); ++i) {
        if (m_used[run + i])
            return false;
    }
    return true;
}

Expected<std::vector<std::uint32_t>, std::string> TriePacker::Pack()
{
    if (m_terminalOffset <= kCellCodeMask)
        return Unexpected(std::string("the terminal offset must exceed every key code"));
    Reserve(4 * kLdRootCount);
    for (std::size_t i = 0; i < kLdRootCount; ++i)
        m_used[i] = true;

    struct Pending {
        std::uint32_t node;
        std::uint32_t slot; // the cell that points at the node
        std::uint32_t depth; // the codes that reach it
    };
    // The upper levels breadth first, so that they lie together at the front; below them each
    // subtree depth first, so that the nodes of one key's path lie near each other.
    std::deque<Pending> queue;
    std::vector<Pending> deep;
    for (const auto& root : m_nodes[0].children)
        queue.push_back({root.second, root.first, 1});
    std::size_t searchFrom = kLdRootCount;
    std::size_t highest = kLdRootCount - 1;

    while (!queue.empty() || !deep.empty()) {
        Pending pending {};
        if (!queue.empty()) {
            pending = queue.front();
            queue.pop_front();
        } else {
            pending = deep.back();
            deep.pop_back();
        }
        Node& node = m_nodes[pending.node];
        const std::uint32_t anchor
            = node.children.empty() ? m_terminalOffset : node.children.front().first;
        const std::size_t span = m_terminalOffset + node.terminals.size() + 1;
        while (searchFrom < m_used.size()
            && (m_used[searchFrom] || m_failures[searchFrom] >= kMaxFailures))
            ++searchFrom;
        std::uint32_t base = 0;
        for (std::size_t cell = searchFrom;; ++cell) {
            Reserve(cell + span + 1);
            if (m_used[cell])
                continue;
            // Bases start behind the roots; a cell that no base reaches counts as a failure too,
            // or it would hold the search's start forever.
            const bool reachable = cell >= kLdRootCount + anchor;
            const auto candidate = static_cast<std::uint32_t>(cell - anchor);
            if (reachable && Fits(node, candidate)) {
                base = candidate;
                break;
            }
            if (m_failures[cell] < kMaxFailures)
                ++m_failures[cell];
        }
        if (base > kCellBaseMask)
            return Unexpected(std::string("the index has more cells than a base can address"));

        node.base = base;
        m_baseTaken[base] = true;
        m_cells[pending.slot] = static_cast<std::uint32_t>(node.code) | (base << kCellBaseShift);
        for (const auto& child : node.children) {
            m_used[base + child.first] = true;
            highest = std::max<std::size_t>(highest, base + child.first);
        }
        const std::uint32_t depth = pending.depth + 1;
        if (depth <= kBreadthFirstLevels) {
            for (const auto& child : node.children)
                queue.push_back({child.second, base + child.first, depth});
        } else {
            for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
                deep.push_back({child->second, base + child->first, depth});
        }
        const std::uint32_t run = base + m_terminalOffset;
        for (std::size_t i = 0; i < node.terminals.size(); ++i) {
            const TrieTerminal& terminal = node.terminals[i];
            m_cells[run + i] = kCellTerminal | static_cast<std::uint32_t>(i)
                | (terminal.attributeIndex << kCellAttributeShift)
                | (terminal.relativeItem << kCellItemShift);
            m_used[run + i] = true;
            highest = std::max<std::size_t>(highest, run + i);
        }
    }
    m_cells.resize(highest + 1);
    return m_cells;
}
