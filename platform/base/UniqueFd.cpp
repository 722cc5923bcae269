/*
 * Replaces or gives up a descriptor, updating m_fd before the old one is closed.
 */
#include "platform/base/UniqueFd.h"

#include <unistd.h>

void UniqueFd::Reset(int fd)
{
    const int old = std::exchange(m_fd, fd);
    if (old >= 0 && old != fd)
        ::close(old);
}

int UniqueFd::Close()
{
    const int old = Release();
    return old >= 0 ? ::close(old) : 0;
}
