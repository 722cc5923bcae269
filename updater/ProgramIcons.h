#pragma once
// The update center's icons, drawn at build time by pdk_orbundicons: each an icon file holding a
// 16- and a 32-pixel PNG image, registered as the program's icon resources.

#include <cstdint>
#include <span>

namespace orbund {

inline constexpr unsigned kProgramIconIdle = 110;
inline constexpr unsigned kProgramIconBusy = 112;

// The icon file of icon `id` (110 or 112); empty for another id.
std::span<const std::uint8_t> ProgramIconFile(unsigned id);

} // namespace orbund
