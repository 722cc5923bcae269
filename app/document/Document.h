#pragma once
// The document base: the one object through which the user interface reaches the sound player
// and the clipboard. It owns the player (a Sonvel object with the document as its listener), a
// work buffer and the list of objects told when playback ends, and turns a paste into the
// script event "onAppPaste". The dictionary document derives from it.

#include "platform/base/WinTypes.h"
#include "toolkit/core/CKvMouseListener.h"

#include <cstdint>
#include <memory>
#include <vector>

class CKvBaseEntryWnd;
class Sonvel;

// Told when a playback of the document's player ends (after the player was closed).
class CKvSoundFinishedI {
public:
    virtual ~CKvSoundFinishedI() = default;
    virtual void SoundFinished() = 0;
};

class CKvDocument : public CKvMouseListener {
public:
    static constexpr INT kWorkBufferSize = 512000;

    // The document becomes the current one; its player is made and listened to.
    CKvDocument();
    // Stops a playing sound; the player goes first, so no callback reaches a half-destroyed
    // document. The current pointer is cleared when it names this document.
    ~CKvDocument() override;
    CKvDocument(const CKvDocument&) = delete;
    CKvDocument& operator=(const CKvDocument&) = delete;

    // The program's document, nullptr while there is none.
    static CKvDocument* GetCurrent();

    // A new work buffer of the work buffer size (none when the size is below 1); 0.
    virtual INT AllocBuffer();
    // Writes what must survive the program and closes what the document opened; nothing here.
    virtual void CloseDocument();
    // Reads the settings; nothing here.
    virtual void LoadSettings();
    // Copies the window's entry (nullptr: the document's own choice); nothing here.
    virtual void Copy(CKvBaseEntryWnd* window);
    // The clipboard's text (UTF-16 preferred) into the variable "clipboard", "onAppPaste" fired,
    // the variable removed. Nothing without text on the clipboard.
    virtual void Paste();
    // The end of a playback: the player closed, the playing flag cleared, the sound listeners
    // told in order, "onPlayingFinished" fired.
    virtual void OnPlayingFinished();

    // Objects told at the end of every playback (borrowed; each held once). Removing one that is
    // not held does nothing.
    void AddSoundListener(CKvSoundFinishedI* listener);
    void RemoveSoundListener(CKvSoundFinishedI* listener);

    bool IsPlaying() const { return m_playing; }
    INT GetSoundOwner() const { return m_soundOwner; }
    std::uint8_t* GetWorkBuffer() const { return m_workBuffer.get(); }
    INT GetWorkBufferSize() const { return m_workBufferSize; }

protected:
    // The player; nullptr only when it could not be made.
    Sonvel* GetPlayer() const;
    void SetPlaying(bool playing) { m_playing = playing; }
    void SetSoundOwner(INT owner) { m_soundOwner = owner; }
    void SetWorkBufferSize(INT size) { m_workBufferSize = size; }

private:
    struct Player;
    std::unique_ptr<Player> m_player;
    std::vector<CKvSoundFinishedI*> m_soundListeners;
    bool m_playing = false;
    INT m_soundOwner = 0;
    INT m_workBufferSize = kWorkBufferSize;
    std::unique_ptr<std::uint8_t[]> m_workBuffer;
};
