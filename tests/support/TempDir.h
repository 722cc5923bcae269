#pragma once
// A temporary folder for one test, removed with everything in it when the test ends. Tests that
// share a resource (the registry folder, a data folder) each take their own, so they run in
// parallel without stepping on each other.

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; } // native, UTF-8, no trailing '/'
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::u16string WidePath() const;
    std::u16string WideFile(const std::string& name) const;

private:
    std::string m_path;
};

} // namespace testsupport
