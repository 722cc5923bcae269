#pragma once
// UniqueFd: the one owner of a file descriptor (a file, socket, pipe end, lock or event), closed
// when the owner goes or is given another. A negative number means none.

#include <utility>

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.Release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Hands the descriptor over; the owner holds none afterwards.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes the descriptor held (if any) and takes `fd`.
    void Reset(int fd = -1);
    // Closes the descriptor now and returns what close() returned (0, or -1 with errno set); 0
    // when none was held. The descriptor is given up either way.
    int Close();

private:
    int m_fd = -1;
};
