#pragma once
// The slide bar, scroll bar and split panel actions.

class CKvAppSI;

void RegisterSplitActions(CKvAppSI& script);
void RegisterSlideBarActions(CKvAppSI& script);
// "ScrollBarShowInfo", registered where the core operations put it.
void RegisterScrollBarShowInfo(CKvAppSI& script);
