#pragma once
// Each layer with process-wide state registers its reset here once (from a static initialiser in
// its test support, or from the test executable's own code); the shared main calls every reset
// before each test starts, so no test sees another's state.

#include <functional>

namespace testsupport {

void RegisterReset(std::function<void()> reset);

} // namespace testsupport
