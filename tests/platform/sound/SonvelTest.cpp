/*
 * Exercises Sonvel, a sound player that reports the end of a playback to a listener on the UI
 * thread. The helpers build WAV and AIFF bytes in memory, and the tests open them through buffers
 * that only point at those bytes. SilentSound runs without a device on the virtual clock, where
 * ends can be checked to the millisecond; AlsaSound and AlsaNullDevice use real time and pump
 * messages instead. A listener is added after its Sonvel object is built, since the static
 * AddListener call binds it to the object built last.
 */
#include "platform/sound/Sonvel.h"

#include "platform/base/Clock.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"
#include "tools/sampledict/SampleMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts end reports and notes the tick and thread of each. The UI thread is whichever thread
// built the listener, and onUiThread stays false after one report from elsewhere.
class RecordingListener : public SonvelListener {
public:
    void OnPlayingFinished() override
    {
        ++calls;
        onUiThread = onUiThread && std::this_thread::get_id() == m_uiThread;
        lastTick = GetTickCount64();
        // Runs last, when the counts are already stored, because it may destroy the player that is
        // making this call.
        if (then)
            then();
    }
    int calls = 0;
    bool onUiThread = true;
    ULONGLONG lastTick = 0;
    std::function<void()> then;

private:
    std::thread::id m_uiThread = std::this_thread::get_id();
};

// Writes the low byte of value first, as WAV wants: 0x1F40 in 4 bytes becomes 40 1F 00 00.
void Append(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void AppendTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// A PCM WAV of `frames` frames of a quiet ramp; `claimedData` replaces the data chunk's size.
std::vector<std::uint8_t> Wave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
    std::uint32_t frames, std::optional<std::uint32_t> claimedData = std::nullopt)
{
    // Bytes in one frame: 16-bit stereo gives 2 * 2 = 4, 24-bit mono gives 3.
    const std::uint32_t blockAlign = channels * (bits / 8u);
    const std::uint32_t dataBytes = frames * blockAlign;
    std::vector<std::uint8_t> wave;
    AppendTag(wave, "RIFF");
    // 36 is what lies between this size field and the samples: 4 for the WAVE tag, 8 + 16 for the
    // format chunk and 8 for the data chunk's header. It follows the true sample size even when
    // claimedData does not.
    Append(wave, 36 + dataBytes, 4);
    AppendTag(wave, "WAVE");
    AppendTag(wave, "fmt ");
    Append(wave, 16, 4);
    Append(wave, 1, 2);
    Append(wave, channels, 2);
    Append(wave, rate, 4);
    Append(wave, rate * blockAlign, 4);
    Append(wave, blockAlign, 2);
    Append(wave, bits, 2);
    AppendTag(wave, "data");
    Append(wave, claimedData.value_or(dataBytes), 4);
    for (std::uint32_t i = 0; i < dataBytes; ++i)
        wave.push_back(std::uint8_t(i % 64));
    return wave;
}

// The same with the high byte first, the order AIFF uses: 18 in 4 bytes becomes 00 00 00 12 in
// hex.
void AppendBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// A 16-bit mono AIFF at 8 kHz; `claimedSamples` replaces the sample chunk's size.
std::vector<std::uint8_t> Aiff(
    std::uint32_t frames, std::optional<std::uint32_t> claimedSamples = std::nullopt)
{
    const std::uint32_t sampleBytes = frames * 2;
    std::vector<std::uint8_t> aiff;
    AppendTag(aiff, "FORM");
    // 4 for the AIFF tag, 26 for COMM with its header (8 + 18), and 16 for the SSND header and its
    // two 4-byte fields.
    AppendBig(aiff, 4 + 26 + 16 + sampleBytes, 4);
    AppendTag(aiff, "AIFF");
    AppendTag(aiff, "COMM");
    AppendBig(aiff, 18, 4);
    AppendBig(aiff, 1, 2); // channels
    AppendBig(aiff, frames, 4);
    AppendBig(aiff, 16, 2); // bits
    // 8000 as an 80-bit extended number: 1.953125 times 2 to the 12th.
    AppendBig(aiff, 0x400B, 2);
    // The exponent above is 16383 + 12 = 0x400B. The mantissa keeps its leading 1 as a real bit,
    // so 0xFA / 0x80 = 1.953125.
    AppendBig(aiff, 0xFA000000, 4);
    AppendBig(aiff, 0, 4);
    AppendTag(aiff, "SSND");
    AppendBig(aiff, claimedSamples.value_or(8 + sampleBytes), 4);
    AppendBig(aiff, 0, 4); // offset
    AppendBig(aiff, 0, 4); // block size
    for (std::uint32_t i = 0; i < sampleBytes; ++i)
        aiff.push_back(std::uint8_t(i % 32));
    return aiff;
}

// Points into bytes, which stay the caller's: the vector must outlive each use of the buffer and
// must not be resized meanwhile.
SndBuffer BufferOver(const std::vector<std::uint8_t>& bytes)
{
    SndBuffer buffer;
    buffer.zero = 0;
    buffer.length_in_bytes = std::uint32_t(bytes.size());
    buffer.data = bytes.data();
    return buffer;
}

using testsupport::ScopedVariable;

class SilentSound : public testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override
    {
        // Reports gathered during the test become failures here, before Reset starts afresh for
        // the next one.
        for (const std::string& report : headless::TakeWouldBlockReports())
            ADD_FAILURE() << report;
        headless::Reset();
    }
    ScopedVariable m_off {"PANDRIK_SOUND", "null"};
};

TEST_F(SilentSound, TheSamplePronunciationPlaysForItsDurationAndEndsOnceOnTheUiThread)
{
    const std::vector<std::uint8_t> sample = SampleSound(); // 800 samples at 8 kHz
    Sonvel sound;
    RecordingListener listener;
    ASSERT_EQ(Sonvel::AddListener(&listener), kSonvelOk);
    EXPECT_FALSE(sound.HasDevice());
    SndBuffer buffer = BufferOver(sample);
    ASSERT_EQ(sound.OpenBuffer(&buffer), kSonvelOk);

    for (int playback = 1; playback <= 2; ++playback) {
        SCOPED_TRACE(playback);
        const ULONGLONG started = GetTickCount64();
        ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
        // 800 samples at 8 kHz last 100 ms, so 99 must not be enough and one more must be. The
        // long wait after that shows that the end is not reported again.
        headless::Advance(99);
        EXPECT_EQ(listener.calls, playback - 1);
        headless::Advance(1);
        EXPECT_EQ(listener.calls, playback);
        EXPECT_EQ(listener.lastTick - started, 100u);
        headless::Advance(1000);
        EXPECT_EQ(listener.calls, playback);
    }
    EXPECT_TRUE(listener.onUiThread);

    // A part of the sound: from 40 ms to 70 ms.
    const ULONGLONG started = GetTickCount64();
    ASSERT_EQ(sound.Play(40, 70), kSonvelOk);
    headless::Advance(10000);
    EXPECT_EQ(listener.calls, 3);
    EXPECT_EQ(listener.lastTick - started, 30u);
    // An end of 0 means the end of the sound, here 100 ms, so a start of 100 leaves an empty
    // range; a start behind its end is refused too.
    EXPECT_EQ(sound.Play(100, 0), kSonvelBadArgument); // nothing left to play
    EXPECT_EQ(sound.Play(70, 40), kSonvelBadArgument);
}

TEST_F(SilentSound, SoundsOfOtherShapesPlayForTheirOwnDuration)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ULONGLONG milliseconds;
    };
    // The duration is frames * 1000 / rate, rounded down: 5512 frames at 22050 Hz are 249.98 ms
    // and count as 249.
    const Case cases[] = {
        {"8-bit mono, 8 kHz", SampleSound(), 100},
        {"16-bit stereo, 22.05 kHz", Wave(22050, 2, 16, 5512), 249},
        {"16-bit mono, 44.1 kHz", Wave(44100, 1, 16, 44100), 1000},
        {"24-bit mono, 48 kHz", Wave(48000, 1, 24, 12000), 250},
        {"16-bit mono AIFF, 8 kHz", Aiff(1600), 200},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Sonvel sound;
        RecordingListener listener;
        Sonvel::AddListener(&listener);
        SndBuffer buffer = BufferOver(entry.bytes);
        ASSERT_EQ(sound.OpenBuffer(&buffer), kSonvelOk);
        const ULONGLONG started = GetTickCount64();
        ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
        headless::Advance(10000);
        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(listener.lastTick - started, entry.milliseconds);
    }
}

TEST_F(SilentSound, BadSoundDataIsRefusedAndNothingPlays)
{
    const std::vector<std::uint8_t> sample = SampleSound();
    std::vector<std::uint8_t> claimsMore = Wave(8000, 1, 8, 400, 4000);
    std::vector<std::uint8_t> fmtTooLong = Wave(8000, 1, 8, 400);
    fmtTooLong[16] = 0xF0; // the format chunk runs past the end
    std::vector<std::uint8_t> noChannels = Wave(8000, 1, 8, 400);
    noChannels[22] = 0;
    std::vector<std::uint8_t> hugeRate = Wave(8000, 1, 8, 400);
    // Byte 27 is the top byte of the rate, which turns 8000 into 0x7F001F40, over two thousand
    // million frames a second.
    hugeRate[27] = 0x7F;
    std::vector<std::uint8_t> aiffCut = Aiff(1600);
    // The sizes in the header stay as they were and now promise 100 bytes more than are left.
    aiffCut.resize(aiffCut.size() - 100);
    const std::string text = "This is a line of text where a sound should have been.";
    std::vector<std::uint8_t> randomBytes(4096);
    std::mt19937 random(7);
    for (std::uint8_t& byte : randomBytes)
        byte = std::uint8_t(random());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The cuts follow the header's layout: 20 falls right after the format chunk's size, 36 just
    // before the data tag, 42 halfway through the data size. 500 leaves 456 of the 800 sample
    // bytes behind the 44 of the header.
    const Case cases[] = {
        {"empty", {}},
        {"only the RIFF tag", {'R', 'I', 'F', 'F'}},
        {"a header cut inside the format chunk", {sample.begin(), sample.begin() + 20}},
        {"a header without its data chunk", {sample.begin(), sample.begin() + 36}},
        {"a header cut in the data chunk's size", {sample.begin(), sample.begin() + 42}},
        {"the sample cut inside its data", {sample.begin(), sample.begin() + 500}},
        {"a data chunk that claims more than there is", claimsMore},
        {"a format chunk that claims more than there is", fmtTooLong},
        {"no channels", noChannels},
        {"a rate beyond any device", hugeRate},
        {"a data chunk with no samples", Wave(8000, 1, 8, 0)},
        {"an AIFF whose samples claim more than there is", Aiff(1600, 8 + 6400)},
        {"an AIFF cut inside its samples", aiffCut},
        {"text", {text.begin(), text.end()}},
        {"random bytes", randomBytes},
    };
    Sonvel sound;
    RecordingListener listener;
    Sonvel::AddListener(&listener);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        SndBuffer buffer = BufferOver(entry.bytes);
        EXPECT_NE(sound.OpenBuffer(&buffer), kSonvelOk);
        // One object takes all the cases, so this also shows that a refusal leaves nothing to
        // play.
        EXPECT_NE(sound.Play(0, 0), kSonvelOk);
    }
    SndBuffer missing {0, 100, nullptr};
    EXPECT_NE(sound.OpenBuffer(&missing), kSonvelOk);
    EXPECT_NE(sound.OpenBuffer(nullptr), kSonvelOk);
    headless::Advance(10000);
    EXPECT_EQ(listener.calls, 0);

    // A refused sound also forgets the one open before it.
    SndBuffer good = BufferOver(sample);
    ASSERT_EQ(sound.OpenBuffer(&good), kSonvelOk);
    SndBuffer bad = BufferOver(claimsMore);
    EXPECT_NE(sound.OpenBuffer(&bad), kSonvelOk);
    EXPECT_EQ(sound.Play(0, 0), kSonvelNothingOpen);
}

// Flips and cuts of the sample's sound item: each is refused or plays to its end, once.
TEST_F(SilentSound, DamagedSamplesAreRefusedOrPlayToTheirEnd)
{
    const std::vector<std::uint8_t> original = SampleSound();
    constexpr std::size_t kHeader = 44;
    Sonvel sound;
    RecordingListener listener;
    Sonvel::AddListener(&listener);
    std::mt19937 random(190);
    int played = 0;
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::uint8_t> damaged = original;
        // Rounds 3, 7, 11 and so on cut the item; the others flip bytes.
        const bool cut = round % 4 == 3;
        if (cut) {
            // The remainder is below the size, so at least one byte goes; an empty result is
            // possible.
            damaged.resize(random() % damaged.size());
        } else {
            const int flips = 1 + int(random() % 6);
            for (int i = 0; i < flips; ++i) {
                // Most of the damage goes into the header (sizes, format, rate, channels).
                const std::size_t at
                    = (random() % 4) ? random() % kHeader : random() % damaged.size();
                // Adding 1 keeps the mask from being 0, which would leave the byte as it was.
                damaged[at] ^= std::uint8_t(1 + random() % 255);
            }
        }
        SndBuffer buffer = BufferOver(damaged);
        const long opened = sound.OpenBuffer(&buffer);
        // A cut leaves either an incomplete header or fewer samples than the header declares, so
        // each one must be refused.
        if (cut) {
            EXPECT_NE(opened, kSonvelOk) << "a cut sound item was accepted";
            continue;
        }
        if (opened != kSonvelOk)
            continue;
        if (sound.Play(0, 0) != kSonvelOk)
            continue;
        ++played;
        headless::Advance(10000);
        // The listener's count runs on over all rounds, so a missing end and a doubled one both
        // break the match. Only rounds where both OpenBuffer and Play succeeded are in played.
        EXPECT_EQ(listener.calls, played);
    }
    EXPECT_GT(played, 0); // flips of the samples alone still play
}

TEST_F(SilentSound, AnEndedPlaybackIsReportedOnlyWhenItRanToItsEnd)
{
    const std::vector<std::uint8_t> sample = SampleSound();
    const std::vector<std::uint8_t> longer = Wave(8000, 1, 8, 4000); // half a second
    struct Case {
        const char* name;
        std::function<void(Sonvel&)> interrupt;
        int calls;
        ULONGLONG endsAfter; // milliseconds from the first Play, when it ends
    };
    // The interruption comes at 50 ms. Playing again restarts the whole 100 ms sound, which ends
    // at 150; the other sound lasts 4000 / 8000 s = 500 ms and ends at 550. Each of these gives
    // one end, as the replaced playback reports none.
    const Case cases[] = {
        {"Stop", [](Sonvel& sound) { sound.Stop(); }, 0, 0},
        {"Close", [](Sonvel& sound) { sound.Close(); }, 0, 0},
        {"Stop, then Play again",
            [](Sonvel& sound) {
                sound.Stop();
                sound.Play(0, 0);
            },
            1, 150},
        {"Play again while playing", [](Sonvel& sound) { sound.Play(0, 0); }, 1, 150},
        {"another sound opened",
            [&longer](Sonvel& sound) {
                SndBuffer buffer = BufferOver(longer);
                sound.OpenBuffer(&buffer);
                sound.Play(0, 0);
            },
            1, 550},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Sonvel sound;
        RecordingListener listener;
        Sonvel::AddListener(&listener);
        SndBuffer buffer = BufferOver(sample);
        ASSERT_EQ(sound.OpenBuffer(&buffer), kSonvelOk);
        const ULONGLONG started = GetTickCount64();
        ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
        headless::Advance(50);
        entry.interrupt(sound);
        headless::Advance(2000);
        EXPECT_EQ(listener.calls, entry.calls);
        if (entry.calls) {
            EXPECT_EQ(listener.lastTick - started, entry.endsAfter);
        }
    }
}

TEST_F(SilentSound, NothingIsCalledAfterTheObjectIsGone)
{
    const std::vector<std::uint8_t> sample = SampleSound();
    auto listener = std::make_unique<RecordingListener>();
    auto sound = std::make_unique<Sonvel>();
    Sonvel::AddListener(listener.get());
    SndBuffer buffer = BufferOver(sample);
    ASSERT_EQ(sound->OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(sound->Play(0, 0), kSonvelOk);
    // Halfway through the 100 ms, so an end is still due when the objects go.
    headless::Advance(50);
    // As the document goes: its player first, then the listener itself (ASan reports a call).
    sound.reset();
    listener.reset();
    headless::Advance(10000);
    EXPECT_EQ(Sonvel::AddListener(nullptr), kSonvelBadArgument); // the binding went with it

    // A listener that destroys its own player when told of the end.
    RecordingListener owner;
    auto owned = std::make_unique<Sonvel>();
    Sonvel::AddListener(&owner);
    // The reset runs inside the player's own call to its listener, so the player must not touch
    // its members after that call returns.
    owner.then = [&owned] { owned.reset(); };
    ASSERT_EQ(owned->OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(owned->Play(0, 0), kSonvelOk);
    headless::Advance(10000);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(SilentSound, EachObjectCallsOnlyTheListenerRegisteredAfterIt)
{
    const std::vector<std::uint8_t> sample = SampleSound();
    EXPECT_EQ(Sonvel::AddListener(nullptr), kSonvelBadArgument); // no object yet
    Sonvel first;
    RecordingListener firstListener;
    // AddListener takes no object, so its place between the two constructions is what ties this
    // listener to the first one.
    ASSERT_EQ(Sonvel::AddListener(&firstListener), kSonvelOk);
    Sonvel second;
    RecordingListener secondListener;
    ASSERT_EQ(Sonvel::AddListener(&secondListener), kSonvelOk);
    SndBuffer buffer = BufferOver(sample);
    ASSERT_EQ(first.OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(first.Play(0, 0), kSonvelOk);
    headless::Advance(10000);
    EXPECT_EQ(firstListener.calls, 1);
    EXPECT_EQ(secondListener.calls, 0);
    ASSERT_EQ(second.OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(second.Play(0, 0), kSonvelOk);
    headless::Advance(10000);
    EXPECT_EQ(firstListener.calls, 1);
    EXPECT_EQ(secondListener.calls, 1);

    // Without a listener a playback still ends quietly.
    Sonvel third;
    ASSERT_EQ(third.OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(third.Play(0, 0), kSonvelOk);
    headless::Advance(10000);
}

TEST_F(SilentSound, VolumeIsAGainFromSilentToUnchanged)
{
    Sonvel sound;
    // The start values are the wrong way round, so the checks below fail if the call writes
    // nothing.
    unsigned long low = 1;
    unsigned long high = 0;
    EXPECT_EQ(sound.GetVolumeRange(&low, &high), kSonvelOk);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 65535u);
    EXPECT_EQ(sound.GetVolumeOut(), 65535u);
    // Values above the top of the range, such as 65536 or the largest unsigned long, are not
    // refused: the call returns kSonvelOk and 65535 is stored.
    const struct {
        unsigned long set;
        unsigned long read;
    } cases[] = {{0, 0}, {1000, 1000}, {65535, 65535}, {65536, 65535}, {~0ul, 65535}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.set);
        EXPECT_EQ(sound.SetVolumeOut(entry.set), kSonvelOk);
        EXPECT_EQ(sound.GetVolumeOut(), entry.read);
    }
}

TEST_F(SilentSound, AVirtualClockKeepsSoundOffWhateverTheMachineHas)
{
    // Takes the place of the fixture's null setting, so that the virtual clock alone is the reason
    // sound is off.
    ScopedVariable automatic("PANDRIK_SOUND", std::nullopt);
    // Capturing must begin before the object is built, because the message is written during
    // construction.
    testing::internal::CaptureStderr();
    Sonvel sound;
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), "sound is off: the platform clock is virtual\n");
    EXPECT_FALSE(sound.HasDevice());
}

TEST_F(SilentSound, RecordingFailsAndSaysSoOnce)
{
    testing::internal::CaptureStderr();
    Sonvel sound;
    Sonvel another;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "sound is off: PANDRIK_SOUND=null\n");
    // As the document starts a recording: close, open, and record only when opening worked.
    EXPECT_EQ(sound.CloseRecorder(1), kSonvelOk);
    // Closing a recorder that was not open succeeded above, so it can be a routine first step;
    // without a device the calls from here on must fail.
    EXPECT_NE(sound.OpenRecorder(1), kSonvelOk);
    EXPECT_NE(sound.Record(1), kSonvelOk);
    EXPECT_NE(sound.StopRecorder(1), kSonvelOk);
    EXPECT_NE(sound.PlayRecorder(0, 0, 1), kSonvelOk);
}

// ---- ALSA ---------------------------------------------------------------------------------------

// Pumps the window system on the real clock until the listener was called `calls` times, or
// a few seconds have passed.
void WaitForCalls(const RecordingListener& listener, int calls)
{
    // Running out of time is not a failure here; the caller checks the count afterwards. A plain
    // int is enough for the count because the end arrives through the messages dispatched in this
    // loop, on this thread.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    MSG message;
    while (listener.calls < calls && GetTickCount64() < deadline) {
        // Waits on no handles, only for messages, and for at most 50 ms, so the deadline is looked
        // at again even when nothing comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

// Pumps for the whole time, whatever happens, which gives an unwanted end the chance to arrive
// before a test checks that none did.
void PumpFor(ULONGLONG milliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    MSG message;
    while (GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

class AlsaSound : public testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        // Real time is needed because sound stays off under the virtual clock.
        headless::SetRealTime(true);
    }
    void TearDown() override { headless::Reset(); }
    ScopedVariable m_automatic {"PANDRIK_SOUND", std::nullopt};
};

// Plays to the end, stops and replaces playbacks on whatever device the object opened. The
// interruptions follow Play at once, so they hold on a device that takes the samples faster than
// they play too.
void ExercisePlayback(Sonvel& sound, RecordingListener& listener)
{
    // Expects a listener with no calls yet that is bound to this sound, and leaves its count at 2.
    // The ASSERT lines end only this helper, not the test that called it.
    const std::vector<std::uint8_t> sample = SampleSound();
    SndBuffer buffer = BufferOver(sample);
    ASSERT_EQ(sound.OpenBuffer(&buffer), kSonvelOk);
    sound.SetVolumeOut(20000);
    ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
    WaitForCalls(listener, 1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.onUiThread);

    const std::vector<std::uint8_t> longer = Wave(22050, 2, 16, 22050 * 3);
    SndBuffer longBuffer = BufferOver(longer);
    ASSERT_EQ(sound.OpenBuffer(&longBuffer), kSonvelOk);
    ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
    sound.Stop();
    PumpFor(300);
    EXPECT_EQ(listener.calls, 1) << "a stopped playback reported an end";

    ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
    // Opening another sound in the middle of the long one ends that playback without a report, so
    // only the last Play adds a call, from 1 to 2.
    ASSERT_EQ(sound.OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(sound.Play(0, 0), kSonvelOk);
    WaitForCalls(listener, 2);
    PumpFor(200);
    EXPECT_EQ(listener.calls, 2) << "a replaced playback reported an end";
    EXPECT_TRUE(listener.onUiThread);
}

TEST_F(AlsaSound, TheDefaultDevicePlaysWhereOneExists)
{
    auto listener = std::make_unique<RecordingListener>();
    auto sound = std::make_unique<Sonvel>();
    Sonvel::AddListener(listener.get());
    if (!sound->HasDevice())
        GTEST_SKIP() << "no ALSA playback device opens on this machine";
    ExercisePlayback(*sound, *listener);
    // Stopped in the middle, then destroyed in the middle of another playback.
    const std::vector<std::uint8_t> longer = Wave(22050, 2, 16, 22050 * 3);
    SndBuffer longBuffer = BufferOver(longer);
    ASSERT_EQ(sound->OpenBuffer(&longBuffer), kSonvelOk);
    ASSERT_EQ(sound->Play(0, 0), kSonvelOk);
    PumpFor(300);
    sound->Stop();
    PumpFor(300);
    EXPECT_EQ(listener->calls, 2);
    ASSERT_EQ(sound->Play(0, 0), kSonvelOk);
    PumpFor(300);
    // The listener goes after the player, and the pumping that follows gives a late report the
    // chance to show itself as a call on the freed listener.
    sound.reset();
    listener.reset();
    PumpFor(300);
}

// ALSA's own "null" device stands in for a sound card: it takes samples as fast as they come and
// records silence, so every ALSA path runs on a machine without sound. ALSA's "file" plug-in in
// front of it keeps the samples of the last playback.
class AlsaNullDevice : public AlsaSound {
protected:
    void SetUp() override
    {
        AlsaSound::SetUp();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // ALSA is pointed at it.
        std::ofstream(m_folder.File("asound.conf"))
            << "pcm.!default {\n    type file\n    slave.pcm \"null\"\n    file \"" << PlayedFile()
            << "\"\n    format \"raw\"\n}\npcm.null {\n    type null\n}\n";
        // Must be set before a test builds its Sonvel, and is set here, not in an initializer,
        // because the file has to be written first.
        m_config.emplace("ALSA_CONFIG_PATH", m_folder.File("asound.conf").c_str());
    }
    void TearDown() override
    {
        m_config.reset();
        AlsaSound::TearDown();
    }
    std::string PlayedFile() const { return m_folder.File("played.raw"); }
    // The 16-bit samples the device was given.
    std::vector<std::int16_t> Played() const
    {
        std::ifstream in(PlayedFile(), std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        const std::vector<char> bytes(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        // Low byte first. Going through uint8_t keeps a negative char from spreading its sign:
        // bytes 00 and E0 give 0xE000, which is -8192.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i]
                = std::int16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8);
        return samples;
    }
    testsupport::TempDir m_folder;
    std::optional<ScopedVariable> m_config;
};

TEST_F(AlsaNullDevice, TheDeviceGetsTheDecodedSamplesWithTheVolumesGain)
{
    const std::vector<std::uint8_t> sample = SampleSound(); // 8-bit: 0xA0 and 0x60, 10 of each
    Sonvel sound;
    RecordingListener listener;
    Sonvel::AddListener(&listener);
    ASSERT_TRUE(sound.HasDevice());
    SndBuffer buffer = BufferOver(sample);
    ASSERT_EQ(sound.OpenBuffer(&buffer), kSonvelOk);
    // The gain is volume / 65535, so 8192 * 20000 / 65535 is about 2500. At 8 samples per
    // millisecond, 40 to 70 ms starts at sample 320 and holds 240; first carries that offset into
    // the pattern check below.
    const struct {
        unsigned long volume;
        unsigned long from;
        unsigned long to;
        std::size_t first;
        std::size_t count;
        std::int16_t high; // 0xA0 is 32 steps above the middle: 8192 in 16 bits
    } cases[] = {
        {65535, 0, 0, 0, 800, 8192},
        {20000, 0, 0, 0, 800, 2500},
        {0, 0, 0, 0, 800, 0},
        {65535, 40, 70, 320, 240, 8192},
    };
    int calls = 0;
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.volume << " " << entry.from << "-" << entry.to);
        sound.SetVolumeOut(entry.volume);
        ASSERT_EQ(sound.Play(entry.from, entry.to), kSonvelOk);
        WaitForCalls(listener, ++calls);
        ASSERT_EQ(listener.calls, calls);
        const std::vector<std::int16_t> played = Played();
        ASSERT_EQ(played.size(), entry.count);
        for (std::size_t i = 0; i < played.size(); ++i) {
            // Runs of ten alternate, beginning low: samples 0 to 9 are 0x60 and 10 to 19 are 0xA0.
            // Sample 320 begins a low run again.
            const bool high = ((entry.first + i) / 10) % 2 == 1;
            ASSERT_EQ(played[i], high ? entry.high : std::int16_t(-entry.high)) << i;
        }
    }
}

TEST_F(AlsaNullDevice, PlaysStopsAndEndsOnTheUiThread)
{
    auto listener = std::make_unique<RecordingListener>();
    auto sound = std::make_unique<Sonvel>();
    Sonvel::AddListener(listener.get());
    ASSERT_TRUE(sound->HasDevice());
    ExercisePlayback(*sound, *listener);
    SndBuffer buffer;
    const std::vector<std::uint8_t> sample = SampleSound();
    buffer = BufferOver(sample);
    ASSERT_EQ(sound->OpenBuffer(&buffer), kSonvelOk);
    ASSERT_EQ(sound->Play(0, 0), kSonvelOk);
    sound.reset(); // the end may be queued already: it is dropped
    listener.reset();
    PumpFor(200);
}

TEST_F(AlsaNullDevice, RecordsAndReplaysTheRecording)
{
    Sonvel sound;
    RecordingListener listener;
    Sonvel::AddListener(&listener);
    ASSERT_TRUE(sound.HasDevice());
    EXPECT_EQ(sound.Record(2), kSonvelNothingOpen); // not opened
    EXPECT_EQ(sound.PlayRecorder(0, 0, 2), kSonvelNothingOpen);
    EXPECT_EQ(sound.CloseRecorder(2), kSonvelOk);
    ASSERT_EQ(sound.OpenRecorder(2), kSonvelOk);
    ASSERT_EQ(sound.Record(2), kSonvelOk);
    PumpFor(100);
    EXPECT_EQ(sound.StopRecorder(2), kSonvelOk);
    ASSERT_EQ(sound.PlayRecorder(0, 0, 2), kSonvelOk);
    WaitForCalls(listener, 1);
    EXPECT_EQ(listener.calls, 1);
    // A second recording while the first is kept; closing one leaves the other.
    ASSERT_EQ(sound.OpenRecorder(3), kSonvelOk);
    ASSERT_EQ(sound.Record(3), kSonvelOk);
    // Recorder 3 is still capturing when 2 is closed and when its own replay is asked for, which
    // is why no StopRecorder stands here.
    PumpFor(100);
    EXPECT_EQ(sound.CloseRecorder(2), kSonvelOk);
    EXPECT_EQ(sound.PlayRecorder(0, 0, 2), kSonvelNothingOpen);
    ASSERT_EQ(sound.PlayRecorder(0, 0, 3), kSonvelOk); // ends the capture, then plays it
    WaitForCalls(listener, 2);
    EXPECT_EQ(listener.calls, 2);
}

} // namespace
