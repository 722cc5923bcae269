#pragma once
// Process-wide engine state (the character tables and encoding mode, the error number of the
// data-file reader, ...) has one reset, which test fixtures call before each test.

// Puts every engine area back into its start-up state.
void EngineResetForTests();

// An area registers its own reset once, from a static initialiser in the source file that holds
// the state (so the reset is linked in exactly when the state is).
using EngineResetFunction = void (*)();
void EngineRegisterReset(EngineResetFunction reset);
