/*
 * Keeps a painter together with a flag for who deletes it. The flag speaks for the latest painter
 * only, so the destructor deletes that one or none.
 */
#include "toolkit/models/CKvTextOutputModel.h"

#include "toolkit/models/CKvTextPainter.h"

CKvTextOutputModel::~CKvTextOutputModel()
{
    if (m_ownsPainter)
        delete m_painter;
}

CKvTextPainter* CKvTextOutputModel::SetTextPainter(CKvTextPainter* painter, bool owns)
{
    m_painter = painter;
    m_ownsPainter = owns;
    return painter;
}

CKvTextPainter* CKvTextOutputModel::GetTextPainter()
{
    return m_painter;
}
