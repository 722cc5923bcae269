#pragma once
// A recording stand-in for the word-capture object, registered in this process's component
// runtime for the object's class (registered class objects win over every other).

#include "platform/com/Com.h"
#include "platform/com/LookupRelay.h"
#include "platform/headless/Headless.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace brisel_test {

struct RelayCall {
    std::u16string text; // the characters the call counted
    LONG characters = 0;
    LONG value = 0;
    LONG flags = 0;
    bool terminated = false; // the text was followed by a NUL
};

class FakeLookupRelay {
public:
    // Registers the class; `withInterface` false makes an object that lacks the relay's interface.
    explicit FakeLookupRelay(bool withInterface = true);
    ~FakeLookupRelay();
    FakeLookupRelay(const FakeLookupRelay&) = delete;
    FakeLookupRelay& operator=(const FakeLookupRelay&) = delete;

    std::vector<RelayCall> Calls() const;
    // Objects made and still alive.
    int Made() const;
    int Alive() const;
    // Waits (real time) until at least `count` calls arrived.
    bool WaitForCalls(std::size_t count, int timeoutMs) const;

private:
    class Factory;
    class Relay;
    friend class Relay;
    void Record(RelayCall call);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RelayCall> m_calls;
    int m_made = 0;
    int m_alive = 0;
    bool m_withInterface;
    DWORD m_cookie = 0;
};

} // namespace brisel_test
