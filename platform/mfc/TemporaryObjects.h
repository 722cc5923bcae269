#pragma once
// The wrappers FromHandle makes for handles no object owns, freed together at idle time.

void DeleteTemporaryWindows();
void DeleteTemporaryDcs();
void DeleteTemporaryGdiObjects();
