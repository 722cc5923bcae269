// The cross-process channel's byte stream from an untrusted peer: frames (WM_COPYDATA words and
// the other messages) decoded one after another until the stream is incomplete or malformed.
#include "platform/ipc/IpcFrame.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> buffer(data, data + size);
    for (int i = 0; i < 1000; ++i) {
        IpcFrame frame;
        const std::size_t before = buffer.size();
        if (DecodeIpcFrame(buffer, &frame) != IpcDecode::Frame)
            break;
        IsIpcMessageAllowed(frame.message);
        if (buffer.size() >= before)
            __builtin_trap(); // a decoded frame is taken from the buffer
    }
    return 0;
}
