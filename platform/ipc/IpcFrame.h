#pragma once
// One request or reply between our processes' windows: a fixed little-endian header and, for
// WM_COPYDATA, the data. Every length is checked before it is trusted; a frame that cannot be
// ours is reported as malformed and never reaches a window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class IpcKind : std::uint16_t {
    Send = 1,
    Post = 2,
    Call = 3, // a window operation: show, raise and activate, set position
    Reply = 4,
};

// The operations of a Call (the frame's message field).
enum class IpcCall : std::uint32_t {
    Show = 1, // wParam: the show command
    Foreground = 2,
    Position = 3, // bytes: insert-after, x, y, width, height, flags as six 64-bit values
};

struct IpcFrame {
    IpcKind kind = IpcKind::Send;
    std::uint32_t request = 0;
    std::uint64_t target = 0; // the receiving process's handle value
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::uint64_t lParam = 0; // a Reply's result
    std::uint64_t dwData = 0; // WM_COPYDATA's tag; a Reply's error code
    std::vector<std::uint8_t> bytes;
};

inline constexpr std::size_t kIpcHeaderSize = 52;
inline constexpr std::size_t kIpcMaxData = 64 * 1024;

std::vector<std::uint8_t> EncodeIpcFrame(const IpcFrame& frame);

enum class IpcDecode { Frame, Incomplete, Malformed };
// Takes the first frame off the front of `buffer` when it is complete.
IpcDecode DecodeIpcFrame(std::vector<std::uint8_t>& buffer, IpcFrame* frame);

// Whether a message may cross between processes: its parameters carry no pointers
// (WM_COPYDATA's data travels in the frame).
bool IsIpcMessageAllowed(std::uint32_t message);
