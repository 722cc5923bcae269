#pragma once
// Another program's XDND drop target for the X11 tests: a window of its own connection and
// thread at a screen rectangle, aware of XDND 5. It accepts every position, fetches the dropped
// text as UTF8_STRING and answers XdndFinished, unless it is told never to finish.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

class XdndTarget {
public:
    XdndTarget(const std::string& display, int x, int y, int width, int height, bool finishes);
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // Until the window is mapped and aware (bounded).
    bool WaitReady(int milliseconds);
    std::vector<std::string> Steps();
    std::string Text();
    std::string OfferedTypes();

private:
    void Run(std::string display, int x, int y, int width, int height, bool finishes);

    std::mutex m_mutex;
    std::vector<std::string> m_steps;
    std::string m_text;
    std::string m_types;
    std::atomic<bool> m_ready {false};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace x11test
