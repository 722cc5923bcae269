// What a browser writes to the plug-in's native program, from untrusted bytes: the messages read
// one after another (length, then JSON) until the stream ends, as the host's loop reads them.
#include "browserplugin/host/NativeMessages.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 1000; ++i) {
        brisel::HostMessage message;
        const brisel::ReadOutcome outcome = brisel::ReadNativeMessage(input, message);
        if (outcome == brisel::ReadOutcome::End)
            break;
        if (outcome == brisel::ReadOutcome::Message
            && message.text.size() > brisel::kMaxNativeMessage)
            __builtin_trap(); // a message's text never exceeds the message
    }
    return 0;
}
