/*
 * Compares two screenshots within part of a window by sampling pixels.
 */
#include "tests/app/EndToEndFixture.h"

namespace pandriktest {

bool RegionDiffers(
    const Screenshot& a, const Screenshot& b, const WindowGeometry& window, Region region)
{
    // Right and bottom are exclusive; an empty region counts as equal.
    for (int y = window.y + region.top; y < window.y + region.bottom; y += 2)
        for (int x = window.x + region.left; x < window.x + region.right; x += 2)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return true;
    return false;
}

} // namespace pandriktest
