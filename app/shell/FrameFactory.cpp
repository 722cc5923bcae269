#include "app/shell/FrameFactory.h"

#include "toolkit/windows/CKvFrame.h"

CKvFrameFactory::CKvFrameFactory()
    : m_framesByName(10)
{
}

CKvFrameFactory::~CKvFrameFactory() = default;

CKvFrame* CKvFrameFactory::CreateFrame(const WCHAR*, const CKvMapStringToString*)
{
    return nullptr;
}

void CKvFrameFactory::EnableOtherFrames(CKvContainer*, bool)
{
}

DWORD CKvFrameFactory::StyleOf(const CKvMapStringToString*)
{
    return 0;
}

bool CKvFrameFactory::FrameSize(const WCHAR*, DWORD, bool, INT, INT* width, INT* height)
{
    *width = -1;
    *height = -1;
    return false;
}

CKvFrame* CKvFrameFactory::FindMainFrame(const WCHAR*) const
{
    return nullptr;
}

void RegisterFrameFactoryCreator()
{
}
