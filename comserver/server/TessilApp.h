#pragma once
// The server's module object: its one class, the lock and object counts, the class factory.

#include "platform/com/ComServerModule.h"

class CTessilApp {
public:
    // Made on the first call (never from a static initialiser).
    static ComServerModule& Module();
};
