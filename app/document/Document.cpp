#include "app/document/Document.h"

#include <algorithm>

namespace {

CKvDocument* g_currentDocument = nullptr;

} // namespace

struct CKvDocument::Player {
};

CKvDocument::CKvDocument()
{
    g_currentDocument = this;
}

CKvDocument::~CKvDocument()
{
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

void CKvDocument::CloseDocument() {}

void CKvDocument::LoadSettings() {}

void CKvDocument::Copy(CKvBaseEntryWnd*) {}

void CKvDocument::Paste() {}

void CKvDocument::OnPlayingFinished()
{
    m_playing = false;
}

void CKvDocument::AddSoundListener(CKvSoundFinishedI* listener)
{
    if (listener && std::find(m_soundListeners.begin(), m_soundListeners.end(), listener)
            == m_soundListeners.end())
        m_soundListeners.push_back(listener);
}

void CKvDocument::RemoveSoundListener(CKvSoundFinishedI* listener)
{
    std::erase(m_soundListeners, listener);
}

Sonvel* CKvDocument::GetPlayer() const
{
    return nullptr;
}
