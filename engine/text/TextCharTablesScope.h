#pragma once
// The character tables as they were when the scope began, put back when it ends: code that needs
// tables of its own for a while (the on-screen keyboard's paint) leaves folding and collation of
// the open dictionaries untouched.

#include <cstdint>
#include <vector>

class TextCharTablesScope {
public:
    TextCharTablesScope();
    ~TextCharTablesScope();
    TextCharTablesScope(const TextCharTablesScope&) = delete;
    TextCharTablesScope& operator=(const TextCharTablesScope&) = delete;

private:
    std::vector<std::uint8_t> m_saved;
};
