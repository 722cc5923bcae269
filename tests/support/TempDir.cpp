/*
 * Creates a randomly named folder under the system's temporary directory, removes it on
 * destruction, and converts its paths to UTF-16.
 */
#include "tests/support/TempDir.h"

#include "platform/base/Utf.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("pdk-test-" + std::to_string(random()));
        std::error_code error;
        // True only when this call made the folder, so a name already taken, even by a parallel
        // process, leads to another try.
        if (std::filesystem::create_directory(candidate, error)) {
            m_path = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // With an error code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::u16string TempDir::WidePath() const
{
    return Utf8ToWide(m_path);
}

std::u16string TempDir::WideFile(const std::string& name) const
{
    return Utf8ToWide(File(name));
}

} // namespace testsupport
