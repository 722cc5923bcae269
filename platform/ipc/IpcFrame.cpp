/*
 * Turns an IpcFrame into bytes and back, and decides which window messages may cross between
 * processes. The encoder writes a fixed header, then the data. The decoder reads the same offsets
 * from a buffer that may hold part of a frame or several, so a reader appends what arrives and
 * decodes until told Incomplete. The two functions must change together, since the layout exists
 * only as their matching offsets and widths.
 */
#include "platform/ipc/IpcFrame.h"

#include "platform/win/WinUserTypes.h"

namespace {

constexpr std::uint32_t kMagic = 0x5744'4B50; // "PKDW" read little-endian
constexpr std::uint16_t kVersion = 1;

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        out.push_back(std::uint8_t(value >> (8 * index)));
}

std::uint64_t Get(const std::vector<std::uint8_t>& in, std::size_t offset, int bytes)
{
    std::uint64_t value = 0;
    for (int index = 0; index < bytes; ++index)
        value |= std::uint64_t(in[offset + std::size_t(index)]) << (8 * index);
    return value;
}

} // namespace

std::vector<std::uint8_t> EncodeIpcFrame(const IpcFrame& frame)
{
    std::vector<std::uint8_t> out;
    out.reserve(kIpcHeaderSize + frame.bytes.size());
    Put(out, kMagic, 4);
    Put(out, kVersion, 2);
    Put(out, std::uint16_t(frame.kind), 2);
    Put(out, frame.request, 4);
    Put(out, frame.target, 8);
    Put(out, frame.message, 4);
    Put(out, frame.wParam, 8);
    Put(out, frame.lParam, 8);
    Put(out, frame.dwData, 8);
    Put(out, frame.bytes.size(), 4);
    out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    return out;
}

IpcDecode DecodeIpcFrame(std::vector<std::uint8_t>& buffer, IpcFrame* frame)
{
    // Each header field is checked as soon as its bytes are there, so a foreign stream is refused
    // before a whole header arrives. The buffer is left untouched unless a frame is returned.
    if (buffer.size() >= 4 && Get(buffer, 0, 4) != kMagic)
        return IpcDecode::Malformed;
    if (buffer.size() >= 6 && Get(buffer, 4, 2) != kVersion)
        return IpcDecode::Malformed;
    if (buffer.size() >= 8) {
        const auto kind = Get(buffer, 6, 2);
        if (kind < std::uint64_t(IpcKind::Send) || kind > std::uint64_t(IpcKind::Reply))
            return IpcDecode::Malformed;
    }
    if (buffer.size() < kIpcHeaderSize)
        return IpcDecode::Incomplete;
    const std::uint64_t length = Get(buffer, 48, 4);
    // Tested before waiting for data: 65536 passes, 65537 is refused without buffering it.
    if (length > kIpcMaxData)
        return IpcDecode::Malformed;
    if (buffer.size() < kIpcHeaderSize + length)
        return IpcDecode::Incomplete;
    frame->kind = IpcKind(Get(buffer, 6, 2));
    frame->request = std::uint32_t(Get(buffer, 8, 4));
    frame->target = Get(buffer, 12, 8);
    frame->message = std::uint32_t(Get(buffer, 20, 4));
    frame->wParam = Get(buffer, 24, 8);
    frame->lParam = Get(buffer, 32, 8);
    frame->dwData = Get(buffer, 40, 8);
    const auto dataStart = buffer.begin() + std::ptrdiff_t(kIpcHeaderSize);
    const auto dataEnd = dataStart + std::ptrdiff_t(length);
    // The copy must precede the erase, which invalidates both iterators.
    frame->bytes.assign(dataStart, dataEnd);
    buffer.erase(buffer.begin(), dataEnd);
    return IpcDecode::Frame;
}

bool IsIpcMessageAllowed(std::uint32_t message)
{
    // The range runs from WM_USER to 0xBFFF; registered messages, from 0xC000, stay out.
    return message == WM_NULL || message == WM_CLOSE || message == WM_SYSCOMMAND
        || message == WM_COPYDATA || (message >= WM_USER && message < 0xC000);
}
