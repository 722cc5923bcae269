#pragma once
// The arithmetic actions: 32-bit integers with wrap-around, defaults for absent operands.

class CKvAppSI;

void RegisterMathActions(CKvAppSI& script);
