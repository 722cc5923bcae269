/*
 * Gives the drag events empty bodies, so that a listener overrides just the ones it needs.
 */
#include "toolkit/core/CKvDragTargetListener.h"

void CKvDragTargetListener::DragEnter(CWnd*, COleDataObject*, DWORD, POINT)
{
}

void CKvDragTargetListener::DragOver(CWnd*, COleDataObject*, DWORD, POINT)
{
}

void CKvDragTargetListener::DragLeave(CWnd*)
{
}

void CKvDragTargetListener::Drop(CWnd*, COleDataObject*, DROPEFFECT, POINT)
{
}
