/*
 * Checks the handle table's ownership rules: a handle keeps its object alive until CloseHandle,
 * and a typed lookup shares that ownership. Counted reports its lifetime through a counter in the
 * test, while OtherKind supplies a second type for lookups that must fail.
 */
#include "platform/base/Handle.h"

#include <gtest/gtest.h>

namespace {

// Holds a reference to the caller's counter, so the counter must outlive the object.
class Counted : public KernelObject {
public:
    explicit Counted(int& alive)
        : m_alive(alive)
    {
        ++m_alive;
    }
    ~Counted() override { --m_alive; }

private:
    int& m_alive;
};

class OtherKind : public KernelObject { };

TEST(Handle, ClosesAnyKindOnceAndRejectsBadHandles)
{
    int alive = 0;
    const HANDLE first = HandleTableInsert(std::make_shared<Counted>(alive));
    const HANDLE second = HandleTableInsert(std::make_shared<OtherKind>());
    ASSERT_EQ(alive, 1);
    EXPECT_NE(first, second);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);

    // The pointer returned by the lookup is a temporary that dies with this statement; if it were
    // kept, closing the handle below would not bring the counter to 0.
    EXPECT_TRUE(HandleTableLookupAs<Counted>(first));
    EXPECT_FALSE(HandleTableLookupAs<Counted>(second)) << "a handle of another kind";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(CloseHandle(second));

    const HANDLE bad[] = {first, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(12345)};
    for (const HANDLE handle : bad) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(handle));
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    const HANDLE third = HandleTableInsert(std::make_shared<OtherKind>());
    EXPECT_NE(third, first) << "handle values are not reused";
    EXPECT_TRUE(CloseHandle(third));
}

TEST(Handle, ObjectOutlivesCloseWhileInUse)
{
    int alive = 0;
    const HANDLE handle = HandleTableInsert(std::make_shared<Counted>(alive));
    // This second owner keeps the object alive after its handle is closed; the object goes when
    // the pointer is reset.
    std::shared_ptr<Counted> inUse = HandleTableLookupAs<Counted>(handle);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(alive, 1);
    inUse.reset();
    EXPECT_EQ(alive, 0);
}

} // namespace
