#pragma once
// Writes "LD" containers (layout in engine/files/LdFormat.h): header with both check bytes,
// extra block with key strings, attribute table, direct table, the index trie, paged or unpaged
// offset tables with alias entries, kind bytes, scrambled (kind 11) and packed-text (kind 13)
// items, and the scrambled header offsets. Index keys and packed text come from the engine's own
// TextIndexKey and TextPack, so the builder cannot disagree with the reader about them.

#include "platform/base/Expected.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct LdBuildItem {
    std::string headword; // engine text; empty: the item is not in the index
    std::vector<std::uint8_t> data; // the item's bytes; kind 13: engine text to be packed
    std::uint8_t kind = 0; // written as a kind byte when the item has one
    std::uint32_t attributeBits = 0; // more attribute bits of its terminal (capitals are added)
    std::optional<std::uint32_t> aliasOf; // unpaged only: share the data of that earlier item
};

struct LdBuildOptions {
    unsigned pageShift = 0; // 0: unpaged offsets
    std::string keyStringA; // empty: none (at least 3 bytes otherwise)
    std::string keyStringB; // empty: none
    bool smallPages = false;
    std::optional<std::uint32_t> itemsWithoutKind; // default: every item
    std::uint8_t defaultKind = 0;
    std::uint8_t headwordCap = 16; // units of 16 bytes
    std::uint8_t secondCap = 16;
    std::uint32_t stamp = 0x2026;
    std::uint8_t terminalOffset = 64;
    std::uint8_t keyClass = 0; // header 118: initial class of index keys and entry texts
    std::uint8_t secondClass = 0; // header 119
    std::uint8_t fixedListLength = 0;
    std::uint32_t classFlags = 0;
    std::optional<std::uint32_t> entryCount; // header 140; default: the item count
    std::uint16_t postingWidths = 0;
    std::uint16_t headerFlags = 0; // further flags of the header (0x80: the words inflect)
    // Called for each real item once every item has its place: its number, its offset from the
    // data base (kind byte included) and its stored bytes after the kind byte, which it may
    // rewrite in place (entry fields are scrambled by where they lie).
    std::function<void(std::uint32_t item, std::uint32_t offset, std::span<std::uint8_t> bytes)>
        sealItem;
};

// The bytes of a container whose item n is items[n]. Item 0 takes no headword: a group value of
// 0 means "no key", so indexed items start at 1. Items are numbered in the order given; give them
// in the index's order so that nearest lookups land on neighbours. The error names the input
// that cannot be stored.
Expected<std::vector<std::uint8_t>, std::string> LdBuild(
    const std::vector<LdBuildItem>& items, const LdBuildOptions& options);
