/*
 * Opens the "default" ALSA device non-blocking and moves samples on worker threads, each with an
 * eventfd that breaks its wait on the device. For playback, Start and Cancel change m_pending and
 * m_generation under the mutex; Run takes the job, and PlayJob feeds it block by block, comparing
 * generations to learn whether it was replaced. For capture, Start readies the device before its
 * thread exists, Run appends to m_samples under the mutex, and Sound copies what is there. Stop
 * must join a capture's thread before another Start can succeed.
 */
#include "platform/sound/AlsaSound.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr const char* kDevice = "default";
constexpr unsigned kLatencyMicroseconds = 100000;
constexpr snd_pcm_uframes_t kBlockFrames = 1024;
// How long the end of a playback may take beyond what the device said it still held.
constexpr auto kDrainSlack = std::chrono::seconds(2);

// alsa-lib writes its complaints (no card, unknown device) to standard error; the library says
// once that sound is off instead.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...)
{
}

void InstallQuietErrors()
{
    // A function's static is initialised once even when several threads arrive together, which
    // matters because player threads open devices too.
    static const bool installed = [] {
        snd_lib_error_set_handler(&QuietAlsaErrors);
        return true;
    }();
    (void)installed;
}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

Pcm OpenPcm(snd_pcm_stream_t stream, unsigned channels, unsigned rate, std::string* reason)
{
    InstallQuietErrors();
    snd_pcm_t* raw = nullptr;
    // With SND_PCM_NONBLOCK, reads and writes answer -EAGAIN instead of blocking, so the loops can
    // wait for the device and the eventfd together.
    int result = snd_pcm_open(&raw, kDevice, stream, SND_PCM_NONBLOCK);
    if (result < 0) {
        if (reason)
            *reason = std::string("ALSA device \"") + kDevice
                + "\" does not open: " + snd_strerror(result);
        return nullptr;
    }
    Pcm pcm(raw);
    // The 1 lets ALSA resample, so a sound's own rate need not be one the hardware runs at. The
    // latency of 100000 microseconds is about 4410 frames at 44100 Hz.
    result = snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
        channels, rate, 1, kLatencyMicroseconds);
    if (result < 0) {
        if (reason)
            *reason = std::string("ALSA device \"") + kDevice
                + "\" refuses the format: " + snd_strerror(result);
        return nullptr;
    }
    return pcm;
}

void Signal(int eventDescriptor)
{
    const std::uint64_t one = 1;
    // An eventfd takes exactly eight bytes and adds them to its counter, so several signals before
    // a Drain count as one wake.
    [[maybe_unused]] const ssize_t written = write(eventDescriptor, &one, sizeof one);
}

void Drain(int eventDescriptor)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(eventDescriptor, &count, sizeof count);
}

// Waits until the device is ready or the event is signalled (answers false then, with the event
// drained), at most `milliseconds`.
bool WaitForDevice(snd_pcm_t* pcm, int eventDescriptor, int milliseconds)
{
    const int count = std::max(0, snd_pcm_poll_descriptors_count(pcm));
    std::vector<pollfd> descriptors(std::size_t(count) + 1);
    // The event takes slot 0, so its place does not depend on how many descriptors ALSA has.
    descriptors[0] = pollfd {eventDescriptor, POLLIN, 0};
    if (count > 0)
        snd_pcm_poll_descriptors(pcm, descriptors.data() + 1, unsigned(count));
    // A timeout or an interrupted poll also ends in true; the callers simply try the device again
    // and get -EAGAIN if it is not ready.
    poll(descriptors.data(), descriptors.size(), milliseconds);
    if (descriptors[0].revents & POLLIN) {
        Drain(eventDescriptor);
        return false;
    }
    return true;
}

} // namespace

bool AlsaPlaybackOpens(std::string* reason)
{
    return OpenPcm(SND_PCM_STREAM_PLAYBACK, 2, 44100, reason) != nullptr;
}

// ---- Playback -----------------------------------------------------------------------------------

AlsaPlayer::AlsaPlayer(const std::atomic<std::uint32_t>& volume, FinishedFunction finished)
    : m_volume(volume)
    , m_finished(std::move(finished))
    , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, once the members Run uses are constructed.
    m_thread = std::thread([this] { Run(); });
}

AlsaPlayer::~AlsaPlayer()
{
    {
        // Changed under the mutex, so Run cannot miss it between testing its condition and falling
        // asleep. The join below waits for a running m_finished call, so the player must not be
        // destroyed from inside that call.
        std::lock_guard lock(m_mutex);
        m_quit = true;
        ++m_generation;
        m_pending.reset();
    }
    Wake();
    m_thread.join();
}

void AlsaPlayer::Start(std::shared_ptr<const DecodedSound> sound, std::size_t first,
    std::size_t end, std::uint64_t serial)
{
    {
        std::lock_guard lock(m_mutex);
        // If generation 5 is playing, this job gets 6 and StillWanted turns false for the old one.
        // A job still pending is overwritten and gets no finished call.
        ++m_generation;
        m_pending = Job {std::move(sound), first, end, serial, m_generation};
    }
    Wake();
}

// Does not wait for the thread: a playback that has just passed its last check may still report
// its end after this returns, so the receiver has to compare serials.
void AlsaPlayer::Cancel()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_pending.reset();
    }
    Wake();
}

void AlsaPlayer::Wake()
{
    // The thread sleeps in one of two places: idle on m_changed, or in a poll on the device. A
    // signal sent while it is idle stays in the eventfd and just cuts the next device wait short.
    m_changed.notify_all();
    if (m_wake.Valid())
        Signal(m_wake.Get());
}

bool AlsaPlayer::StillWanted(const Job& job)
{
    std::lock_guard lock(m_mutex);
    return !m_quit && m_generation == job.generation;
}

void AlsaPlayer::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_quit || m_pending; });
            if (m_quit)
                return;
            // The job is moved out and the lock released before playing, so Start and Cancel do
            // not wait for a playback.
            job = std::move(*m_pending);
            m_pending.reset();
        }
        if (PlayJob(job))
            m_finished(job.serial);
    }
}

// Opens a device per job in the sound's own channels and rate; the Pcm closes it on every return.
bool AlsaPlayer::PlayJob(const Job& job)
{
    const auto stillWanted = [&] { return StillWanted(job); };
    const DecodedSound& sound = *job.sound;
    Pcm pcm = OpenPcm(SND_PCM_STREAM_PLAYBACK, sound.channels, sound.rate, nullptr);
    if (!pcm)
        return stillWanted(); // the device went away: the playback ends at once
    std::vector<std::int16_t> block(kBlockFrames * sound.channels);
    std::size_t frame = job.first;
    while (frame < job.end) {
        if (!stillWanted()) {
            snd_pcm_drop(pcm.get());
            return false;
        }
        const std::size_t count = std::min<std::size_t>(kBlockFrames, job.end - frame);
        const std::uint32_t volume = m_volume.load();
        const std::int16_t* source = sound.samples.data() + frame * sound.channels;
        // The gain needs a volume of at most 65535: -32768 * 65535 still fits in 32 bits. A sample
        // of 10000 at volume 32767 becomes 4999.
        for (std::size_t i = 0; i < count * sound.channels; ++i)
            block[i] = std::int16_t(std::int32_t(source[i]) * std::int32_t(volume) / 65535);
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), block.data(), count);
        // The device is full. The frame stays put, and after at most 200 ms the loop looks for a
        // cancellation and offers the block again.
        if (written == -EAGAIN || written == 0) {
            WaitForDevice(pcm.get(), m_wake.Get(), 200);
            continue;
        }
        if (written < 0) {
            // Recovers from an underrun or a suspend, then writes again from the same frame. Other
            // errors end the playback.
            if (snd_pcm_recover(pcm.get(), int(written), 1) < 0)
                return stillWanted();
            continue;
        }
        // The device may take fewer frames than offered: if it takes 300 of 1024, the next block
        // begins 300 frames on.
        frame += std::size_t(written);
    }
    // A sound shorter than the device's start threshold has not started yet.
    if (snd_pcm_state(pcm.get()) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(pcm.get());
    // The device plays what it holds; a device whose count of queued frames stops moving is not
    // waited for beyond that time and a little more.
    snd_pcm_sframes_t queued = 0;
    if (snd_pcm_delay(pcm.get(), &queued) < 0)
        queued = 0;
    // With 4410 frames queued at 44100 Hz this is 100 ms plus the slack, 2.1 s from now.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::milliseconds(std::max<long>(long(queued), 0) * 1000 / long(sound.rate))
        + kDrainSlack;
    for (;;) {
        if (!stillWanted()) {
            snd_pcm_drop(pcm.get());
            return false;
        }
        snd_pcm_sframes_t delay = 0;
        // Running out of samples takes the device out of the running state, which is the usual end
        // here.
        if (snd_pcm_state(pcm.get()) != SND_PCM_STATE_RUNNING
            || snd_pcm_delay(pcm.get(), &delay) < 0 || delay <= 0
            || std::chrono::steady_clock::now() > deadline)
            break;
        // At least 1 ms, so that a few last frames do not make the loop spin, and at most 50 ms
        // between looks at the device.
        const long milliseconds = std::clamp<long>(long(delay) * 1000 / long(sound.rate), 1, 50);
        // Only the event is polled: the device's own descriptors would report room for more
        // samples and end the wait at once.
        pollfd wake {m_wake.Get(), POLLIN, 0};
        if (poll(&wake, 1, int(milliseconds)) > 0)
            Drain(m_wake.Get());
    }
    snd_pcm_drop(pcm.get());
    return stillWanted();
}

// ---- Capture ------------------------------------------------------------------------------------

struct AlsaCapture::Device {
    Pcm pcm;
};

std::unique_ptr<AlsaCapture> AlsaCapture::Open(std::string* reason)
{
    Pcm pcm = OpenPcm(SND_PCM_STREAM_CAPTURE, 1, kRate, reason);
    if (!pcm)
        return nullptr;
    auto device = std::make_unique<Device>();
    device->pcm = std::move(pcm);
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<AlsaCapture>(new AlsaCapture(std::move(device)));
}

AlsaCapture::AlsaCapture(std::unique_ptr<Device> device)
    : m_device(std::move(device))
    , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

AlsaCapture::~AlsaCapture()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    Stop();
}

bool AlsaCapture::Start()
{
    // A capture that ended by itself, at the limit or on an error, leaves its thread joinable, so
    // Stop is needed before the next Start.
    if (m_thread.joinable() || !m_wake.Valid())
        return false;
    snd_pcm_t* pcm = m_device->pcm.get();
    // A newly opened device is already prepared; one dropped at the end of an earlier capture is
    // not.
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm) < 0)
        return false;
    if (snd_pcm_start(pcm) < 0)
        return false;
    m_stop = false;
    {
        std::lock_guard lock(m_mutex);
        m_samples.clear();
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void AlsaCapture::Stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the signal, so the woken thread finds it and does not go back to waiting.
    m_stop = true;
    Signal(m_wake.Get());
    m_thread.join();
}

std::shared_ptr<const DecodedSound> AlsaCapture::Sound()
{
    // Copies under the lock, so a running capture may go on; a full minute is 1323000 samples.
    std::lock_guard lock(m_mutex);
    if (m_samples.empty())
        return nullptr;
    auto sound = std::make_shared<DecodedSound>();
    sound->rate = kRate;
    sound->channels = 1;
    sound->samples = m_samples;
    return sound;
}

void AlsaCapture::Run()
{
    snd_pcm_t* pcm = m_device->pcm.get();
    constexpr std::size_t kLimit = std::size_t(kRate) * kMaxSeconds;
    std::vector<std::int16_t> block(kBlockFrames);
    for (;;) {
        if (m_stop)
            break;
        std::size_t room;
        {
            std::lock_guard lock(m_mutex);
            // Stays true after the unlock, since no other code adds samples while this thread
            // runs. The read below asks for no more than this, so the limit is met exactly.
            room = kLimit - m_samples.size();
        }
        if (room == 0)
            break;
        const snd_pcm_sframes_t read
            = snd_pcm_readi(pcm, block.data(), std::min<std::size_t>(kBlockFrames, room));
        if (read == -EAGAIN || read == 0) {
            WaitForDevice(pcm, m_wake.Get(), 200);
            continue;
        }
        if (read < 0) {
            // After an overrun, recovery leaves the device prepared but not capturing, so it is
            // started again.
            if (snd_pcm_recover(pcm, int(read), 1) < 0 || snd_pcm_start(pcm) < 0)
                break;
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_samples.insert(m_samples.end(), block.begin(), block.begin() + read);
    }
    snd_pcm_drop(pcm);
}
