#pragma once
// What every end-to-end suite of the program does around its tests: one run of the program per
// test, skipped when the private X server or its tools are missing (failed instead when the X11
// tests are required), its screenshots kept when the test failed; the main window's title; and
// the parts of a window as places from its top left corner, clicked and compared between shots.

#include "tests/app/PandrikEndToEndRun.h"

#include <gtest/gtest.h>

#include <string>

namespace pandriktest {

// The end of every main window's title (the set's name comes first).
inline constexpr char kMainTitle[] = " - Kelvor Pandrik 5";

// A point of a window, from its top left corner.
struct Spot {
    int x;
    int y;
};

// A part of a window, as a rectangle from its top left corner.
struct Region {
    int left;
    int top;
    int right;
    int bottom;
};

// Whether the window's region differs between two shots (every second pixel of every second row).
bool RegionDiffers(
    const Screenshot& a, const Screenshot& b, const WindowGeometry& window, Region region);

// The fixture of an end-to-end suite over `Base` (a suite that also runs the application in its
// own process passes its fixture there).
template <class Base = testing::Test> class EndToEndTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        std::string reason;
        if (!m_run.CanRun(reason)) {
            if (PandrikRun::Required())
                FAIL() << reason;
            GTEST_SKIP() << reason;
        }
    }
    void TearDown() override
    {
        m_run.Finish(
            this->HasFailure(), testing::UnitTest::GetInstance()->current_test_info()->name());
        Base::TearDown();
    }
    // Whether SetUp left the test to run (no server: skipped or failed).
    bool Ready() const { return !testing::Test::IsSkipped() && !testing::Test::HasFailure(); }

    bool ClickAt(const WindowGeometry& window, Spot spot)
    {
        return m_run.Click(window, window.x + spot.x, window.y + spot.y);
    }

    PandrikRun m_run;
};

} // namespace pandriktest
