/*
 * Checks FormatMessageW on system error codes: the text it returns, with its trailing line break,
 * and the failures it reports through GetLastError. The calls cover a buffer the function
 * allocates, buffers the caller supplies, one too small, and a code with no message.
 */
#include "platform/sysinfo/ErrorText.h"

#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(ErrorText, SystemMessagesInAllocatedAndCallerBuffers)
{
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of the
    // pointer, hence the cast. The caller then owns the text and must release it with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, length), u"Access is denied.\r\n");
    EXPECT_EQ(LocalFree(text), nullptr);

    WCHAR buffer[64];
    EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer,
                  64, nullptr),
        0u);
    // Eight characters cannot hold this message, so the call returns 0 rather than a shortened
    // text.
    EXPECT_EQ(FormatMessageW(
                  FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 8, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), 317u);
}

// The first, an inner and the last message of the table, each whole.
TEST(ErrorText, MessagesAtBothEndsOfTheTable)
{
    const struct {
        DWORD code;
        std::u16string_view text;
    } kCases[] = {
        {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
        {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
        {ERROR_NOT_CONNECTED, u"This network connection does not exist.\r\n"},
    };
    for (const auto& c : kCases) {
        WCHAR buffer[128];
        const DWORD length
            = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, buffer, 128, nullptr);
        EXPECT_EQ(std::u16string_view(buffer, length), c.text) << c.code;
    }
}

} // namespace
