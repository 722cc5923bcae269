#pragma once
// The stub program (`pdk_stub_program`, tests/support/stub) placed under the names the small
// programs start ("Pandrik.exe", "Orbund.exe", "Orbund-tmp.exe", a browser): each copy reads what
// to do from "<its path>.stub" and appends what happened to its record file, so a test starts it
// for real and reads afterwards with which arguments, in which folder and what it was sent.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct StubBehaviour {
    std::string record; // the record file (native path); empty: "<its path>.record"
    std::u16string windowTitle; // non-empty: a visible top-level with this title (headless)
    std::u16string windowClass = u"PandrikStub";
    int exitCode = 0;
    // With a window: ends after this delay or on WM_CLOSE; without: ends after the delay.
    int exitAfterMilliseconds = 0;
    std::string lockFile; // non-empty: holds an exclusive lock on this file while it runs
};

struct StubStart {
    std::string program; // argv[0]
    std::string folder; // the working folder
    std::vector<std::string> arguments;
};

struct StubCopyData {
    std::uint64_t tag = 0;
    std::vector<std::uint8_t> bytes;
};

struct StubRecord {
    std::vector<StubStart> starts;
    std::vector<StubCopyData> copies;
    std::vector<int> exits; // the codes of the runs that ended normally
};

// Copies the built stub to `folder`/`name` (executable) with its behaviour beside it; false when
// it fails. Answers the native path of the copy in `path` when given.
bool PlaceStub(const std::string& folder, const std::string& name, const StubBehaviour& behaviour,
    std::string* path = nullptr);

// What the copies writing to `recordFile` recorded so far (empty when none ran).
StubRecord ReadStubRecord(const std::string& recordFile);

// Bounded wait until the record holds `starts` starts and `exits` ends (the bound generous for a
// loaded machine: the wait ends as soon as the record holds them).
bool WaitForStub(const std::string& recordFile, std::size_t starts, std::size_t exits,
    std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace testsupport
