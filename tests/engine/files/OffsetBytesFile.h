#pragma once
// A file for the block and piece reader tests: every byte tells its own offset apart from its
// neighbours', and files of different salts differ at every offset.

#include "engine/files/DataFile.h"
#include "platform/fs/FileApi.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class OffsetBytesFile {
public:
    explicit OffsetBytesFile(
        std::size_t size, std::uint8_t salt = 0, const char* name = "cells.bin")
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>((i * 131 + i / 251 + salt) & 0xFF));
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        handle = LdCreateFile(path.c_str(), GENERIC_READ, OPEN_EXISTING);
    }
    ~OffsetBytesFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    OffsetBytesFile(const OffsetBytesFile&) = delete;
    OffsetBytesFile& operator=(const OffsetBytesFile&) = delete;

    std::vector<std::uint8_t> Expected(std::uint64_t offset, std::size_t count) const
    {
        return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
    }

    testsupport::TempDir dir;
    std::vector<std::uint8_t> bytes;
    HANDLE handle = INVALID_HANDLE_VALUE;
};
