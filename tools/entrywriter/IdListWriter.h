#pragma once
// The stored form of an id list, shared by entry records and relation items: u32 ids, bit 31
// set on every id but the last.

#include <cstdint>
#include <string>
#include <vector>

// Appends `ids` to `out`; the error names what cannot be stored (an empty list, an id with
// bit 31 set).
bool AppendIdList(
    std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& ids, std::string& error);
