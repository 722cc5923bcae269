/*
 * Starts a client program in the background through the shell and polls the file that takes its
 * output, until a whole line with the window's number is there or ten seconds have passed.
 */
#include "tests/platform/x11/ForeignClient.h"

#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace x11test {

std::optional<unsigned long> StartForeignClient(
    const std::string& program, const std::string& display, const ForeignClientWindow& window)
{
    testsupport::TempDir folder;
    const std::string output = folder.File("window");
    const std::string command = "DISPLAY='" + display + "' '" + program + "' "
        + std::to_string(window.x) + " " + std::to_string(window.y) + " "
        + std::to_string(window.width) + " " + std::to_string(window.height) + " "
        + std::to_string(window.processId) + " '" + window.className + "' > '" + output
        + "' 2>/dev/null &";
    // With the trailing & this status does not tell whether the program itself ran; if it fails,
    // the wait below runs out.
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(output);
        std::string line;
        // A line that ends without a newline sets the end-of-file state, so good() turns down a
        // half-written number and the file is read again.
        if (std::getline(in, line) && in.good()) {
            return std::strtoul(line.c_str(), nullptr, 10);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

} // namespace x11test
