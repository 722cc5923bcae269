#pragma once
// The ALSA side of the sound library: the "default" playback and capture devices. No ALSA type
// appears here; the device handles live in AlsaSound.cpp.

#include "platform/base/UniqueFd.h"
#include "platform/sound/SoundDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Whether the "default" playback device opens; `reason` says why not.
bool AlsaPlaybackOpens(std::string* reason);

// Plays one sound at a time on its own thread. Start and Cancel return at once: the thread ends
// the device's playback (dropping what it still holds) when it sees the request.
class AlsaPlayer {
public:
    // Called on the player's thread when a playback has reached its end (or the device failed
    // while playing), with the serial given to Start; never for a cancelled playback.
    using FinishedFunction = std::function<void(std::uint64_t serial)>;

    // `volume` (0..65535) is read for every block of samples and outlives the player.
    AlsaPlayer(const std::atomic<std::uint32_t>& volume, FinishedFunction finished);
    ~AlsaPlayer();
    AlsaPlayer(const AlsaPlayer&) = delete;
    AlsaPlayer& operator=(const AlsaPlayer&) = delete;

    // Plays frames [first, end) of the sound, in place of the playback running now.
    void Start(std::shared_ptr<const DecodedSound> sound, std::size_t first, std::size_t end,
        std::uint64_t serial);
    void Cancel();

private:
    struct Job {
        std::shared_ptr<const DecodedSound> sound;
        std::size_t first = 0;
        std::size_t end = 0;
        std::uint64_t serial = 0;
        std::uint64_t generation = 0; // the player's generation when the job was started
    };
    void Run();
    // Plays the job; false when it was cancelled.
    bool PlayJob(const Job& job);
    // False once a Cancel, a newer Start or the end of the player asks the job to stop.
    bool StillWanted(const Job& job);
    void Wake();

    const std::atomic<std::uint32_t>& m_volume;
    FinishedFunction m_finished;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_pending;
    std::uint64_t m_generation = 0; // moves on at every Start and Cancel
    bool m_quit = false;
    UniqueFd m_wake; // an eventfd that interrupts the thread's wait on the device
    std::thread m_thread;
};

// One recording from the "default" capture device into memory (16-bit mono), at most 60 s.
class AlsaCapture {
public:
    static constexpr unsigned kRate = 22050;
    static constexpr unsigned kMaxSeconds = 60;

    // Opens the device; nullptr (with `reason`) when it does not open.
    static std::unique_ptr<AlsaCapture> Open(std::string* reason);
    ~AlsaCapture();
    AlsaCapture(const AlsaCapture&) = delete;
    AlsaCapture& operator=(const AlsaCapture&) = delete;

    // Starts capturing on its own thread; false when it is already capturing or the device fails.
    bool Start();
    // Ends the capture (at once) and waits for its thread.
    void Stop();
    // What was captured so far; nullptr when nothing was.
    std::shared_ptr<const DecodedSound> Sound();

private:
    struct Device;
    explicit AlsaCapture(std::unique_ptr<Device> device);
    void Run();

    std::unique_ptr<Device> m_device;
    std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    std::atomic<bool> m_stop {false};
    UniqueFd m_wake;
    std::thread m_thread;
};
