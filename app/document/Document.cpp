#include "app/document/Document.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/Clipboard.h"
#include "platform/sound/Sonvel.h"

#include <algorithm>
#include <new>

namespace {

CKvDocument* g_currentDocument = nullptr;

void FireAppEvent(const WCHAR* event)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->FireEvent(event, nullptr, false);
}

} // namespace

// The player and the listener bound to it. The listener only forwards to the document; the
// player drops the binding when it goes, so no callback outlives the document.
struct CKvDocument::Player final : SonvelListener {
    explicit Player(CKvDocument& owner)
        : document(owner)
    {
        Sonvel::AddListener(this);
    }
    void OnPlayingFinished() override { document.OnPlayingFinished(); }

    CKvDocument& document;
    Sonvel sonvel; // made before the binding (AddListener binds the object made last)
};

CKvDocument::CKvDocument()
{
    g_currentDocument = this;
    m_player.reset(new (std::nothrow) Player(*this));
}

CKvDocument::~CKvDocument()
{
    if (m_playing && m_player)
        m_player->sonvel.Stop();
    m_player.reset();
    if (g_currentDocument == this)
        g_currentDocument = nullptr;
}

CKvDocument* CKvDocument::GetCurrent()
{
    return g_currentDocument;
}

INT CKvDocument::AllocBuffer()
{
    m_workBuffer.reset();
    if (m_workBufferSize >= 1)
        m_workBuffer.reset(new (std::nothrow) std::uint8_t[std::size_t(m_workBufferSize)]);
    return 0;
}

void CKvDocument::CloseDocument()
{
}

void CKvDocument::LoadSettings()
{
}

void CKvDocument::Copy(CKvBaseEntryWnd*)
{
}

void CKvDocument::Paste()
{
    WCHAR* fromAnsi = nullptr;
    WCHAR* wide = nullptr;
    GetClipboardText(&fromAnsi, &wide);
    const KvWideText ansiText(fromAnsi);
    const KvWideText wideText(wide);
    const WCHAR* text = wide ? wide : fromAnsi;
    CKvAppSI* script = CKvAppSI::Get();
    if (!text || !script)
        return;
    script->SetVariable(u"clipboard", text);
    FireAppEvent(u"onAppPaste");
    // The event's actions may have replaced the script interface; the variable goes from the
    // one that is installed now.
    if (CKvAppSI* now = CKvAppSI::Get())
        now->FreeVariable(u"clipboard");
}

void CKvDocument::OnPlayingFinished()
{
    if (m_player)
        m_player->sonvel.Close();
    m_playing = false;
    // A listener may remove itself (or another) while being told: tell a copy, skipping any
    // that left meanwhile.
    const std::vector<CKvSoundFinishedI*> listeners = m_soundListeners;
    for (CKvSoundFinishedI* listener : listeners)
        if (std::find(m_soundListeners.begin(), m_soundListeners.end(), listener)
            != m_soundListeners.end())
            listener->SoundFinished();
    FireAppEvent(u"onPlayingFinished");
}

void CKvDocument::AddSoundListener(CKvSoundFinishedI* listener)
{
    if (listener
        && std::find(m_soundListeners.begin(), m_soundListeners.end(), listener)
            == m_soundListeners.end())
        m_soundListeners.push_back(listener);
}

void CKvDocument::RemoveSoundListener(CKvSoundFinishedI* listener)
{
    std::erase(m_soundListeners, listener);
}

Sonvel* CKvDocument::GetPlayer() const
{
    return m_player ? &m_player->sonvel : nullptr;
}
