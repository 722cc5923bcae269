/*
 * Builds the one pool on its first use, as a function-local static.
 */
#include "framework/base/CKvStringPool.h"

CKvStringPool& CKvStringPool::Instance()
{
    static CKvStringPool pool;
    return pool;
}

CKvStringPool::~CKvStringPool() = default;
