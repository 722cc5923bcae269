#pragma once
// The holder of a shared text buffer that lives for the whole run; its destructor, at exit,
// frees the buffer record when one was handed to it.

#include "platform/base/WinTypes.h"

#include <memory>

class CKvStringPool {
public:
    // The record of the shared buffer.
    struct Record {
        std::unique_ptr<WCHAR[]> buffer;
    };

    static CKvStringPool& Instance();
    virtual ~CKvStringPool();

    // Takes the record over; a record held before is freed.
    void SetRecord(std::unique_ptr<Record> record) { m_record = std::move(record); }
    Record* GetRecord() const { return m_record.get(); }

private:
    CKvStringPool() = default;

    std::unique_ptr<Record> m_record;
};
