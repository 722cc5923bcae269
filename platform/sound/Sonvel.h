#pragma once
// The sound library: plays the sound item of a dictionary entry, records and replays the user's
// voice, and keeps an output volume. One `Sonvel` object per owner (the document, an entry view),
// made, used and destroyed on the user-interface thread.
//
// Sound data is decoded from memory when it is opened (WAV, Ogg and MP3, as far as the decoder
// knows them), so data that cannot be played is refused there, whichever backend plays it. Two
// backends, chosen when an object is made:
// - the "default" ALSA device (on a desktop it reaches PipeWire or PulseAudio), playing on a worker
//   thread of the object;
// - silence, when no device opens, PANDRIK_SOUND=null asks for it or the platform clock is
//   virtual (tests): a sound "plays" for its duration on the platform clock, so a program
//   without sound behaves as one with it. One line on standard error says that sound is off.
//   Recording fails.
//
// The listener bound to an object is called on the user-interface thread (through the window
// system's queue), once when a playback has reached its end. A playback ended by Stop, Close,
// another Play or the object's destruction calls nothing, and nothing is ever called after
// the object is gone.

#include <cstdint>
#include <memory>

// One sound to play. The caller keeps the descriptor and the data alive until Close.
struct SndBuffer {
    std::uint32_t zero = 0; // the callers always set 0
    std::uint32_t length_in_bytes = 0;
    const void* data = nullptr; // the entry's sound item, as the engine returns it
};

class SonvelListener {
public:
    virtual ~SonvelListener() = default;
    // A playback has reached its end.
    virtual void OnPlayingFinished() = 0;
};

// The results of the operations: 0 is success, every other value a failure.
enum SonvelResult : long {
    kSonvelOk = 0,
    kSonvelBadData = 1, // the sound data cannot be decoded (or decodes to nothing)
    kSonvelNothingOpen = 2, // no sound or recording to play
    kSonvelNoDevice = 3, // the device does not open (or sound is off)
    kSonvelBadArgument = 4,
};

class Sonvel {
public:
    Sonvel();
    ~Sonvel();
    Sonvel(const Sonvel&) = delete;
    Sonvel& operator=(const Sonvel&) = delete;

    // Binds the listener to the object made last on this thread (every owner registers right
    // after making its object); a later call replaces the binding. kSonvelBadArgument when that
    // object is gone. The object calls only its own listener, and forgets it when destroyed.
    static long AddListener(SonvelListener* listener);

    // Decodes the sound; kSonvelOk when it can play. Replaces (and stops) the sound open before.
    long OpenBuffer(SndBuffer* buffer);
    // Plays the open sound from `from` to `to` milliseconds (`to` 0: to its end; (0, 0) plays it
    // whole), in place of any playback still running.
    long Play(unsigned long from, unsigned long to);
    // End the playback at once; Close also forgets the sound.
    long Stop();
    long Close();

    // The volume is a gain on the samples, 0 (silent) to 65535 (unchanged), 65535 at start. A
    // change reaches a running playback.
    long GetVolumeRange(unsigned long* min, unsigned long* max);
    unsigned long GetVolumeOut();
    long SetVolumeOut(unsigned long volume);

    // The user's recordings, each named by a number and kept in memory (at most 60 s each) until
    // it is closed or the object goes. OpenRecorder opens the capture device for it, Record starts
    // capturing, StopRecorder ends it, PlayRecorder plays
    // it through the output as Play does (the listener is called at its end).
    long OpenRecorder(int recording);
    long Record(int recording);
    long StopRecorder(int recording);
    long CloseRecorder(int recording);
    long PlayRecorder(unsigned long from, unsigned long to, int recording);

    // Whether this object plays on a device (false: sound is off).
    bool HasDevice() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
