#pragma once
// What the control tests share: the component windows, pictures made in code under a skin name,
// and a log for listeners to write what they hear.

#include "tests/toolkit/ComponentFixture.h"
#include "tests/toolkit/PictureFixture.h"

#include <string>
#include <vector>

namespace toolkittest {

// A log of "what id" lines.
struct CallLog {
    std::vector<std::string> lines;
    void Add(const char* what, INT id)
    {
        lines.push_back(std::string(what) + " " + std::to_string(id));
    }
};

} // namespace toolkittest
