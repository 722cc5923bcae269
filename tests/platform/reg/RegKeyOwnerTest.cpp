/*
 * Checks that an owner of a registry key closes its handle exactly once, or not at all when it
 * hands the key over. The first test runs a table of small functions, each of which gets a freshly
 * opened key, puts it in an owner and lets go of it in one way. The loop then closes the raw
 * handle itself and judges the owner by the error code. The second test covers a key that comes
 * into the owner through Out(). All of this needs handle values that are not reused, or a closed
 * handle could pass for an open one.
 */
#include "platform/reg/RegKeyOwner.h"

#include "platform/base/WinError.h"
#include "tests/platform/reg/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using RegKeyOwnerTest = regtest::RegistryTest;

// A handle the registry no longer knows was closed: handles are never given out twice, so a
// second close tells whether the owner closed it.
bool IsClosed(HKEY key)
{
    // Asking has a side effect: a key that was still open is closed by the question, so this can
    // be asked only once for each handle.
    return RegCloseKey(key) == ERROR_INVALID_HANDLE;
}

HKEY OpenKey(const char16_t* path)
{
    return regtest::CreateKey(HKEY_CURRENT_USER, path);
}

TEST_F(RegKeyOwnerTest, EachWayOfLettingGoClosesTheKeyOnceOrHandsItOver)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything;
        // whatever they need comes in as the key.
        bool (*run)(HKEY key); // true when the key is still open afterwards, for the test to close
    };
    const Case cases[] = {
        {"the owner goes",
            [](HKEY key) {
                { RegKeyOwner owner(key); }
                return false;
            }},
        {"reset to none",
            [](HKEY key) {
                RegKeyOwner owner(key);
                owner.Reset();
                EXPECT_FALSE(owner);
                return false;
            }},
        {"given another key",
            [](HKEY key) {
                RegKeyOwner owner(key);
                const HKEY other = OpenKey(u"Other");
                // Reset() must close the old key and take the new one. The loop checks the old
                // key; the new one goes with the owner at the end of the lambda.
                owner.Reset(other);
                EXPECT_EQ(owner.Get(), other);
                return false;
            }},
        {"given the key it holds",
            [](HKEY key) {
                RegKeyOwner owner(key);
                // Resetting to the key already held must change nothing. Closing the old key
                // first, as for any other, would leave the owner with a dead handle.
                owner.Reset(key);
                // Looking up a value that does not exist tests the handle without changing
                // anything: an open key answers ERROR_FILE_NOT_FOUND, a closed one would not.
                EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, nullptr),
                    ERROR_FILE_NOT_FOUND)
                    << "still open";
                return false;
            }},
        {"opened again through Out",
            [](HKEY key) {
                RegKeyOwner owner(key);
                // Out() hands the owner's own slot to the call, so the key held until then must be
                // closed first or it would be lost. The opening fails on purpose, to show that the
                // old handle does not linger.
                EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Missing\\Key", 0, KEY_READ, owner.Out()),
                    ERROR_FILE_NOT_FOUND);
                EXPECT_FALSE(owner) << "a failed opening leaves it empty";
                return false;
            }},
        {"moved into a new owner",
            [](HKEY key) {
                RegKeyOwner first(key);
                RegKeyOwner second(std::move(first));
                EXPECT_FALSE(first);
                EXPECT_EQ(second.Get(), key);
                return false;
            }},
        {"moved over an owner holding another key",
            [](HKEY key) {
                RegKeyOwner first(key);
                RegKeyOwner second(OpenKey(u"Other"));
                // Noted before the move, because afterwards the second owner no longer knows the
                // key it gave up.
                const HKEY replaced = second.Get();
                second = std::move(first);
                EXPECT_TRUE(IsClosed(replaced));
                EXPECT_EQ(second.Get(), key);
                return false;
            }},
        {"moved onto itself",
            [](HKEY key) {
                RegKeyOwner owner(key);
                // The reference makes this a real self-move without the compiler warning that
                // naming the same variable twice would bring.
                RegKeyOwner& same = owner;
                owner = std::move(same);
                EXPECT_EQ(owner.Get(), key);
                return false;
            }},
        {"released",
            [](HKEY key) {
                RegKeyOwner owner(key);
                EXPECT_EQ(owner.Release(), key);
                EXPECT_FALSE(owner);
                return true;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HKEY key = OpenKey(u"Software\\Owned");
        ASSERT_TRUE(key);
        const bool stillOpen = c.run(key);
        // For a released key, closing must succeed here, which also cleans up. For all others the
        // close inside IsClosed() must fail.
        if (stillOpen)
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS) << "the owner closed a key it handed over";
        else
            EXPECT_TRUE(IsClosed(key)) << "the key was left open";
    }
}

TEST_F(RegKeyOwnerTest, AKeyOpenedThroughOutIsClosedWithItsOwner)
{
    // Declared outside the block so that the raw handle can still be checked after its owner is
    // gone.
    HKEY opened = nullptr;
    {
        RegKeyOwner owner;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Made", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, owner.Out(), nullptr),
            ERROR_SUCCESS);
        opened = owner.Get();
        ASSERT_TRUE(opened);
        EXPECT_EQ(regtest::SetText(owner.Get(), u"Name", u"text"), ERROR_SUCCESS);
    }
    EXPECT_TRUE(IsClosed(opened));
}

} // namespace
