#pragma once
// Places the word index of an "LD" container into one array of IndexCell values, double-array
// style: every node gets a unique base (at least 64) so that its children sit at base + code and
// its terminal run at base + T. Free cells are taken first-fit: the nodes of the upper levels
// level by level, those below them depth first, so that the deep nodes of one key's path lie a
// few cells apart and a lookup reads a block or two of the file below the upper levels, not a
// block a level. Unique bases are all the reader needs: a cell says which node it belongs to
// through its position, since an inner cell of code c at cell x belongs to base x - c and a
// terminal of sequence number s to base x - T - s, so no other node's cell can pass for a child
// or continue a terminal run.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Expected.h"

struct TrieTerminal {
    std::uint32_t relativeItem; // item number minus the key's group (19 bits)
    std::uint32_t attributeIndex;
};

class TriePacker {
public:
    explicit TriePacker(std::uint8_t terminalOffset);

    // Adds a key (codes 1-63) with its homographs' terminals, in sequence order.
    bool AddKey(const std::vector<std::uint8_t>& codes, const std::vector<TrieTerminal>& terminals);

    // The cells, roots at 0-63; or what cannot be stored.
    Expected<std::vector<std::uint32_t>, std::string> Pack();

private:
    struct Node {
        int code = 0;
        std::vector<std::pair<std::uint8_t, std::uint32_t>> children; // code, node
        std::vector<TrieTerminal> terminals;
        std::uint32_t base = 0;
    };

    std::uint32_t Child(std::uint32_t node, std::uint8_t code);
    bool Fits(const Node& node, std::uint32_t base);
    void Reserve(std::size_t size);

    std::uint8_t m_terminalOffset;
    std::vector<Node> m_nodes; // node 0 stands above the roots
    std::vector<std::uint32_t> m_cells;
    std::vector<bool> m_used;
    std::vector<bool> m_baseTaken;
    // Searches that failed at each free cell; a cell that keeps failing no longer starts a search,
    // so the first-fit search does not crawl over the same unusable gaps for every node.
    std::vector<std::uint8_t> m_failures;
};
