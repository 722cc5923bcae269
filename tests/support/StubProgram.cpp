/*
 * Places copies of a built stub executable with a key=value file beside each, and parses the
 * record such a copy appends. PlaceStub writes the instructions, ReadStubRecord turns the recorded
 * lines back into structures, and WaitForStub repeats that reading until enough starts and exits
 * are there.
 */
#include "tests/support/StubProgram.h"

#include "platform/base/Utf.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

// Record lines carry text hex-encoded, so any byte (spaces, line ends) survives.
std::string FromHex(const std::string& hex)
{
    // Two digits make one byte, so "4142" gives "AB". The stub writes "-" for an empty text; that
    // holds no full pair, so it comes back empty.
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

bool PlaceStub(const std::string& folder, const std::string& name, const StubBehaviour& behaviour,
    std::string* path)
{
    namespace fs = std::filesystem;
    const std::string target = folder + "/" + name;
    std::error_code error;
    fs::create_directories(folder, error);
    fs::copy_file(PDK_STUB_PROGRAM, target, fs::copy_options::overwrite_existing, error);
    // Only the copy's result is left in `error` here; a folder that could not be created shows up
    // as a failed copy.
    if (error)
        return false;
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add, error);
    std::ofstream stub(target + ".stub", std::ios::trunc);
    stub << "record=" << behaviour.record << '\n'
         << "title=" << WideToUtf8(behaviour.windowTitle) << '\n'
         << "class=" << WideToUtf8(behaviour.windowClass) << '\n'
         << "exit=" << behaviour.exitCode << '\n'
         << "delay=" << behaviour.exitAfterMilliseconds << '\n'
         << "lock=" << behaviour.lockFile << '\n';
    // The stream buffers its text, so a failed write may not show before the flush.
    if (!stub.flush())
        return false;
    if (path)
        *path = target;
    return true;
}

StubRecord ReadStubRecord(const std::string& recordFile)
{
    StubRecord record;
    std::ifstream file(recordFile);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string kind, value;
        words >> kind;
        // Detail lines belong to the latest "start" and are dropped when none came before. The
        // stub appends a start and its details in one write, so this holds for copies sharing a
        // file.
        if (kind == "start") {
            record.starts.emplace_back();
        } else if (kind == "program" && !record.starts.empty()) {
            words >> value;
            record.starts.back().program = FromHex(value);
        } else if (kind == "folder" && !record.starts.empty()) {
            words >> value;
            record.starts.back().folder = FromHex(value);
        } else if (kind == "argument" && !record.starts.empty()) {
            words >> value;
            record.starts.back().arguments.push_back(FromHex(value));
        } else if (kind == "copydata") {
            StubCopyData copy;
            words >> copy.tag >> value;
            const std::string bytes = FromHex(value);
            copy.bytes.assign(bytes.begin(), bytes.end());
            record.copies.push_back(std::move(copy));
        } else if (kind == "exit") {
            int code = 0;
            words >> code;
            record.exits.push_back(code);
        }
    }
    return record;
}

bool WaitForStub(const std::string& recordFile, std::size_t starts, std::size_t exits,
    std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        // The whole file is read anew each time, so earlier runs count too: the second run of a
        // copy is awaited with 2 starts, not 1.
        const StubRecord record = ReadStubRecord(recordFile);
        if (record.starts.size() >= starts && record.exits.size() >= exits)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

} // namespace testsupport
