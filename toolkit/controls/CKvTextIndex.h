#pragma once
// A position or an extent in the multi-line edit's text, counted three ways at once: characters,
// wrapped lines and pixels. Row sizes are summed component-wise in the size map; a lookup key sets
// one component and leaves the others 0.

#include <ostream>

struct CKvTextIndex {
    int chars = 0;
    int lines = 0;
    int height = 0;

    static constexpr int kComponentCount = 3;

    int Component(int index) const { return index == 0 ? chars : index == 1 ? lines : height; }

    friend CKvTextIndex operator+(CKvTextIndex a, CKvTextIndex b)
    {
        return {a.chars + b.chars, a.lines + b.lines, a.height + b.height};
    }
    friend CKvTextIndex operator-(CKvTextIndex a, CKvTextIndex b)
    {
        return {a.chars - b.chars, a.lines - b.lines, a.height - b.height};
    }
    friend bool operator==(CKvTextIndex, CKvTextIndex) = default;

    friend std::ostream& operator<<(std::ostream& out, CKvTextIndex index)
    {
        return out << '[' << index.chars << ',' << index.lines << ',' << index.height << ']';
    }
};
