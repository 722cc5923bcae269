#pragma once
// The check boxes of an option panel follow a mask: each named check box of a table is ticked
// when the mask has its bit and cleared otherwise, without its events (the change is for display
// only). The option panels of the search options and of the teacher share it.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <span>

namespace pdkactions {

// One check box of a panel: its skin name (at most kCheckBoxNameMax characters) and its bit.
struct CheckBoxBit {
    const char16_t* name;
    std::uint32_t mask;
};
inline constexpr INT kCheckBoxNameMax = 16;

// Ticks each check box of the table by the mask. A name the skin lacks (or that names no check
// box or two-state button) is passed over. Returns the number of check boxes set.
INT BindCheckBoxes(std::span<const CheckBoxBit> table, std::uint32_t mask);

} // namespace pdkactions
