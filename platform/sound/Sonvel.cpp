#include "platform/sound/Sonvel.h"

#include "platform/base/Clock.h"
#include "platform/base/Platform.h"
#include "platform/sound/AlsaSound.h"
#include "platform/sound/SoundDecoder.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr const char16_t* kNotifyClass = u"PdkSoundNotify";
// wParam: the serial of the playback that reached its end on the player's thread.
constexpr UINT kPlaybackEnded = WM_APP + 0x190;
// The silent backend's playback: a timer of the notification window.
constexpr UINT_PTR kSilentPlaybackTimer = 1;
constexpr std::uint32_t kMaxVolume = 65535;
// The user's recordings kept at once by one object (each holds up to a minute of samples).
constexpr std::size_t kMaxRecordings = 16;

std::atomic<bool> g_soundOffReported {false};

void ReportSoundOff(const std::string& reason)
{
    if (!g_soundOffReported.exchange(true))
        std::fprintf(stderr, "sound is off: %s\n", reason.c_str());
}

// Tests see the line again after the platform's reset.
[[maybe_unused]] const bool kResetRegistered
    = (PlatformRegisterReset([] { g_soundOffReported = false; }), true);

bool SoundForcedOff()
{
    const char* choice = std::getenv("PANDRIK_SOUND");
    return choice && std::strcmp(choice, "null") == 0;
}

} // namespace

class Sonvel::Impl {
public:
    Impl();
    ~Impl();

    long StartPlayback(
        std::shared_ptr<const DecodedSound> sound, unsigned long from, unsigned long to);
    void EndPlayback();
    void PlaybackEnded(std::uint64_t serial);
    static LRESULT NotifyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    struct Recording {
        std::unique_ptr<AlsaCapture> capture;
        std::shared_ptr<const DecodedSound> sound;
    };
    // Ends a running capture and keeps what it got.
    static void FinishCapture(Recording& recording);

    HWND m_window = nullptr;
    SonvelListener* m_listener = nullptr;
    std::shared_ptr<const DecodedSound> m_sound;
    std::uint64_t m_playing = 0; // the serial of the running playback, 0 when none
    std::uint64_t m_lastSerial = 0;
    std::atomic<std::uint32_t> m_volume {kMaxVolume};
    std::unique_ptr<AlsaPlayer> m_player; // none: sound is off
    std::map<int, Recording> m_recordings;

    // The object an AddListener call on this thread binds to.
    static thread_local Impl* t_lastMade;
};

thread_local Sonvel::Impl* Sonvel::Impl::t_lastMade = nullptr;

Sonvel::Impl::Impl()
{
    WNDCLASSW windowClass {};
    if (!GetClassInfoW(nullptr, kNotifyClass, &windowClass)) {
        windowClass.lpfnWndProc = &NotifyProcedure;
        windowClass.lpszClassName = kNotifyClass;
        RegisterClassW(&windowClass);
    }
    // A hidden window of the thread that made the object: the ends of playbacks reach it through
    // the queue, so the listener runs on this thread, and nothing posted reaches it once it is
    // destroyed.
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, kNotifyClass, u"", WS_POPUP, 0, 0, 1, 1,
        HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    std::string reason;
    if (SoundForcedOff()) {
        ReportSoundOff("PANDRIK_SOUND=null");
    } else if (ClockIsVirtual()) {
        // A device plays on the real clock, which a test holding time still never reaches.
        ReportSoundOff("the platform clock is virtual");
    } else if (!m_window) {
        ReportSoundOff("no window receives the ends of playbacks");
    } else if (!AlsaPlaybackOpens(&reason)) {
        ReportSoundOff(reason);
    } else {
        const HWND window = m_window;
        m_player = std::make_unique<AlsaPlayer>(m_volume, [window](std::uint64_t serial) {
            PostMessageW(window, kPlaybackEnded, WPARAM(serial), 0);
        });
    }
    t_lastMade = this;
}

Sonvel::Impl::~Impl()
{
    if (t_lastMade == this)
        t_lastMade = nullptr;
    m_listener = nullptr;
    m_recordings.clear();
    m_player.reset(); // its thread has ended: nothing more is posted
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window); // drops what is still queued for it
    }
}

LRESULT Sonvel::Impl::NotifyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kPlaybackEnded) {
        self->PlaybackEnded(std::uint64_t(wParam));
        return 0;
    }
    if (self && message == WM_TIMER && wParam == kSilentPlaybackTimer) {
        KillTimer(window, kSilentPlaybackTimer);
        self->PlaybackEnded(self->m_playing);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Sonvel::Impl::PlaybackEnded(std::uint64_t serial)
{
    // A playback stopped, replaced or closed since has no end to report.
    if (serial == 0 || serial != m_playing)
        return;
    m_playing = 0;
    // The listener may destroy this object: nothing of it is touched after the call.
    if (SonvelListener* listener = m_listener)
        listener->OnPlayingFinished();
}

long Sonvel::Impl::StartPlayback(
    std::shared_ptr<const DecodedSound> sound, unsigned long from, unsigned long to)
{
    const std::size_t first = sound->FrameAt(from);
    const std::size_t end = to == 0 ? sound->Frames() : sound->FrameAt(to);
    if (first >= end)
        return kSonvelBadArgument;
    EndPlayback();
    if (!m_window)
        return kSonvelNoDevice;
    const std::uint64_t serial = ++m_lastSerial;
    if (m_player) {
        m_player->Start(std::move(sound), first, end, serial);
    } else {
        const std::uint64_t milliseconds = std::uint64_t(end - first) * 1000 / sound->rate;
        const UINT elapse = UINT(std::clamp<std::uint64_t>(milliseconds, 1, 0x7FFFFFFF));
        if (!SetTimer(m_window, kSilentPlaybackTimer, elapse, nullptr))
            return kSonvelNoDevice;
    }
    m_playing = serial;
    return kSonvelOk;
}

void Sonvel::Impl::EndPlayback()
{
    m_playing = 0;
    if (m_player)
        m_player->Cancel();
    else if (m_window)
        KillTimer(m_window, kSilentPlaybackTimer);
}

void Sonvel::Impl::FinishCapture(Recording& recording)
{
    if (!recording.capture)
        return;
    recording.capture->Stop();
    recording.sound = recording.capture->Sound();
    recording.capture.reset();
}

Sonvel::Sonvel()
    : m_impl(std::make_unique<Impl>())
{
}

Sonvel::~Sonvel() = default;

long Sonvel::AddListener(SonvelListener* listener)
{
    if (!Impl::t_lastMade)
        return kSonvelBadArgument;
    Impl::t_lastMade->m_listener = listener;
    return kSonvelOk;
}

long Sonvel::OpenBuffer(SndBuffer* buffer)
{
    Close();
    if (!buffer || (!buffer->data && buffer->length_in_bytes))
        return kSonvelBadArgument;
    auto decoded = DecodeSound(std::span<const std::uint8_t>(
        static_cast<const std::uint8_t*>(buffer->data), buffer->length_in_bytes));
    if (!decoded)
        return kSonvelBadData;
    m_impl->m_sound = std::move(decoded).value();
    return kSonvelOk;
}

long Sonvel::Play(unsigned long from, unsigned long to)
{
    if (!m_impl->m_sound)
        return kSonvelNothingOpen;
    return m_impl->StartPlayback(m_impl->m_sound, from, to);
}

long Sonvel::Stop()
{
    m_impl->EndPlayback();
    return kSonvelOk;
}

long Sonvel::Close()
{
    m_impl->EndPlayback();
    m_impl->m_sound.reset();
    return kSonvelOk;
}

long Sonvel::GetVolumeRange(unsigned long* min, unsigned long* max)
{
    if (min)
        *min = 0;
    if (max)
        *max = kMaxVolume;
    return kSonvelOk;
}

unsigned long Sonvel::GetVolumeOut()
{
    return m_impl->m_volume.load();
}

long Sonvel::SetVolumeOut(unsigned long volume)
{
    m_impl->m_volume.store(std::uint32_t(std::min<unsigned long>(volume, kMaxVolume)));
    return kSonvelOk;
}

long Sonvel::OpenRecorder(int recording)
{
    if (!m_impl->m_player)
        return kSonvelNoDevice;
    CloseRecorder(recording);
    if (m_impl->m_recordings.size() >= kMaxRecordings)
        return kSonvelBadArgument;
    std::string reason;
    std::unique_ptr<AlsaCapture> capture = AlsaCapture::Open(&reason);
    if (!capture)
        return kSonvelNoDevice;
    m_impl->m_recordings[recording].capture = std::move(capture);
    return kSonvelOk;
}

long Sonvel::Record(int recording)
{
    const auto found = m_impl->m_recordings.find(recording);
    if (found == m_impl->m_recordings.end() || !found->second.capture)
        return kSonvelNothingOpen;
    return found->second.capture->Start() ? kSonvelOk : kSonvelNoDevice;
}

long Sonvel::StopRecorder(int recording)
{
    const auto found = m_impl->m_recordings.find(recording);
    if (found == m_impl->m_recordings.end())
        return kSonvelNothingOpen;
    Impl::FinishCapture(found->second);
    return kSonvelOk;
}

long Sonvel::CloseRecorder(int recording)
{
    m_impl->m_recordings.erase(recording);
    return kSonvelOk;
}

long Sonvel::PlayRecorder(unsigned long from, unsigned long to, int recording)
{
    const auto found = m_impl->m_recordings.find(recording);
    if (found == m_impl->m_recordings.end())
        return kSonvelNothingOpen;
    Impl::FinishCapture(found->second);
    if (!found->second.sound)
        return kSonvelNothingOpen;
    return m_impl->StartPlayback(found->second.sound, from, to);
}

bool Sonvel::HasDevice() const
{
    return m_impl->m_player != nullptr;
}
