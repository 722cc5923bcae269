// A keyboard layout file from untrusted bytes: its layout names and every key of a few layouts
// with and without dead keys.
#include "engine/files/Keyboard.h"
#include "fuzz/FuzzSupport.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = fuzzsupport::SealedCopy({data, size});
    KeyboardSet set;
    if (LoadKeyboardBytes(set, bytes) == 0) {
        std::array<char16_t, 1024> names {};
        TextKbdGetLayoutNames(set, names);
        for (int dead = 0; dead < 4; ++dead) {
            TextKbdDeadKeyAccent(set, dead);
            for (int key = 0; key < 64; ++key)
                for (int shift = 0; shift < 4; ++shift)
                    TextKbdMapKey(set, dead, key, shift, u'a');
        }
    }
    TextKbdFree(set);
    return 0;
}
