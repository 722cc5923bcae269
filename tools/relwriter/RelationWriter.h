#pragma once
// Writes relation items and word items (layout in engine/files/RelationFormat.h) and relations
// containers of them.

#include "engine/files/RelationFormat.h"
#include "platform/base/Expected.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Lists in kRelationListBits order. A reference list is one id: kRelationReference | item.
struct RelationSourceItem {
    std::optional<std::vector<std::uint32_t>> lists[kRelationListCount];
};

struct WordSourceItem {
    std::optional<std::uint8_t> kind;
    std::optional<std::string> word; // engine text
    std::optional<std::string> translation; // engine text
    std::optional<std::vector<std::uint32_t>> ids;
};

Expected<std::vector<std::uint8_t>, std::string> WriteRelationItem(const RelationSourceItem& item);
Expected<std::vector<std::uint8_t>, std::string> WriteWordItem(
    const WordSourceItem& item, int keyClass, int secondClass);

// A relations container whose item n holds items[n] (written by the two functions above). Every
// item lies below the count at header 144 with default kind 1, so none carries a kind byte.
Expected<std::vector<std::uint8_t>, std::string> BuildRelationContainer(
    const std::vector<std::vector<std::uint8_t>>& items, LdBuildOptions options);
