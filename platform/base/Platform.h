#pragma once
// Process-wide platform state (the clock, code pages, the drive table, the registry folder, the
// fault-injection hooks, ...) has one reset, which test fixtures call before each test.

// Puts every area of the platform back into its start-up state.
void PlatformResetForTests();

// An area registers its own reset once, from a static initialiser in its source file.
using PlatformResetFunction = void (*)();
void PlatformRegisterReset(PlatformResetFunction reset);
