#pragma once
// The document, entry and entry window actions: Doc/Entry (with the font and hook actions),
// EntryWnd, and History/Alpha, which the dictionary document registers when it is made.

class CKvAppSI;

void RegisterDocEntryActions(CKvAppSI& script);
void RegisterEntryWndActions(CKvAppSI& script);
// "HistoryPrev", "HistoryNext", "AlphaPrev" and "AlphaNext".
void RegisterHistoryAlphaActions(CKvAppSI& script);
