#pragma once
// The registered window classes, found by name (ignoring case) or atom.

#include "platform/win/Window.h"

#include <memory>

// The class a name or MAKEINTRESOURCEW(atom) stands for, or null.
std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name);
// Unregisters every class registered since the start (test fixtures).
void ResetWindowClasses();
