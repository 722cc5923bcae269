// The non-client metrics: the message font is the icon-title font that message boxes and dialogs
// use.

#include "platform/gdi/SystemMetrics.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

TEST(NonClientMetrics, TheMessageFontIsTheIconTitleFont)
{
    LOGFONTW iconTitle {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0));
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(std::u16string(metrics.lfMessageFont.lfFaceName), std::u16string(iconTitle.lfFaceName));
    EXPECT_EQ(metrics.lfMessageFont.lfHeight, iconTitle.lfHeight);
    EXPECT_EQ(metrics.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));

    // The older, shorter form is answered too; a wrong size is refused.
    NONCLIENTMETRICSW shorter {};
    shorter.cbSize = UINT(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth));
    shorter.iPaddedBorderWidth = 77;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, shorter.cbSize, &shorter, 0));
    EXPECT_EQ(shorter.iPaddedBorderWidth, 77);
    NONCLIENTMETRICSW wrong {};
    wrong.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &wrong, 0));
}

} // namespace
