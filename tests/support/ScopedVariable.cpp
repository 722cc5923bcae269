/*
 * Saves the variable's value before the first change and puts it back on destruction; one that was
 * set but empty comes back empty, while an absent one is removed again.
 */
#include "tests/support/ScopedVariable.h"

#include <cstdlib>
#include <utility>

namespace testsupport {

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
{
    if (const char* before = std::getenv(m_name.c_str()))
        m_before = before;
    Set(value);
}

ScopedVariable::~ScopedVariable()
{
    Set(m_before);
}

void ScopedVariable::Set(const std::optional<std::string>& value)
{
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

} // namespace testsupport
