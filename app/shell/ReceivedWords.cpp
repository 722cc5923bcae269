/*
 * Neither parser looks at its argument: both give back an empty optional. Both OnCopyData handlers
 * answer true without calling a parser or lookUpCopiedWord, whose body is empty.
 */
#include "app/shell/ReceivedWords.h"

#include "app/shell/PdkApp.h"

std::optional<ReceivedWord> ParseWordMessage(const COPYDATASTRUCT*)
{
    return std::nullopt;
}

std::optional<ReceivedText> ParseTextMessage(const COPYDATASTRUCT*)
{
    return std::nullopt;
}

bool CKvPdkApp::OnCopyData(INT, CKvContainer*, COPYDATASTRUCT*)
{
    return true;
}

bool CPdkApp::OnCopyData(INT, CKvContainer*, COPYDATASTRUCT*)
{
    return true;
}

void CPdkApp::lookUpCopiedWord(std::size_t, const char16_t*, BYTE)
{
}
