#pragma once
// An environment variable set or removed for one scope. The value it had before, or its absence,
// comes back when the scope ends, also when a failed ASSERT leaves the test early. Guards nest:
// an inner one gives back what the outer one set. Set them before the test starts threads that
// read the environment (the C library's environment is not safe against a concurrent change).

#include <cstddef>
#include <optional>
#include <string>

namespace testsupport {

class ScopedVariable {
public:
    // `value` std::nullopt removes the variable for the scope.
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ScopedVariable(std::string name, std::nullptr_t) = delete; // removing is std::nullopt
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    // Sets or removes it again inside the scope; what it had before the guard still comes back.
    void Set(const std::optional<std::string>& value);

private:
    std::string m_name;
    std::optional<std::string> m_before;
};

} // namespace testsupport
