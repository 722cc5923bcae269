// The scoped environment variable: whatever a test sets or removes, the environment is as it was
// once the scope ends, on every way out.

#include "tests/support/ScopedVariable.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using testsupport::ScopedVariable;

// The tests expect this variable to be absent when they begin, so a value inherited from the shell
// would fail them.
constexpr const char* kName = "PDK_SCOPED_VARIABLE_TEST";

// Copies the value into a string, because the pointer getenv returns may stop being valid once the
// variable is changed. An absent variable gives nullopt and an empty one gives "", so the two stay
// distinct.
std::optional<std::string> Value()
{
    const char* value = std::getenv(kName);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The value is "inside" here, so the comparison fails and ASSERT_EQ returns from the function at
// once. The guard's destructor runs on that early return.
void SetAndFail()
{
    const ScopedVariable variable(kName, "inside");
    ASSERT_EQ(Value(), "outside") << "left early";
}

TEST(ScopedVariable, PutsBackTheValueOrTheAbsenceItFound)
{
    struct Case {
        const char* what;
        std::optional<std::string> before;
        std::optional<std::string> inside;
    };
    const Case cases[] = {
        {"set where absent", std::nullopt, "a"},
        {"set over a value", "old", "a"},
        {"set to empty", "old", ""},
        {"removed", "old", std::nullopt},
        {"removed where absent", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets up the state the case starts from, and takes it away again at the end of the pass
        // so that the next case starts from absence.
        const ScopedVariable outer(kName, c.before);
        {
            ScopedVariable variable(kName, c.inside);
            EXPECT_EQ(Value(), c.inside);
            // Two further changes through the same guard: at its end it must put back what it
            // found when it was built, not the value before the latest Set.
            variable.Set("changed within");
            EXPECT_EQ(Value(), "changed within");
            variable.Set(std::nullopt);
            EXPECT_EQ(Value(), std::nullopt);
        }
        EXPECT_EQ(Value(), c.before);
    }
    EXPECT_EQ(Value(), std::nullopt);
}

TEST(ScopedVariable, NestedGuardsUnwindInTurn)
{
    ASSERT_EQ(Value(), std::nullopt);
    {
        const ScopedVariable first(kName, "1");
        {
            const ScopedVariable second(kName, std::nullopt);
            {
                const ScopedVariable third(kName, "3");
                EXPECT_EQ(Value(), "3");
            }
            EXPECT_EQ(Value(), std::nullopt);
        }
        EXPECT_EQ(Value(), "1");
    }
    EXPECT_EQ(Value(), std::nullopt);
}

TEST(ScopedVariable, AFailedAssertionStillPutsItBack)
{
    // The macro catches the fatal failure raised inside the function and passes only if its text
    // contains "left early".
    EXPECT_FATAL_FAILURE(SetAndFail(), "left early");
    EXPECT_EQ(Value(), std::nullopt);
}

} // namespace
