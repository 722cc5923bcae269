#pragma once
// The program-wide keys: every message of the user-interface thread passes the application's
// PreTranslateMessage before it is dispatched (CKvPdkApp's and CPdkApp's, app/shell/PdkApp.h).
// Keys whose target is not built yet run its action by name, where the registry answers.
//
// CKvPdkApp: Ctrl+C and Ctrl+V outside edit fields copy the focused entry window's selection and
// paste through the document. CPdkApp, in the main window (Ctrl: Ctrl down, Alt up):
//   Ctrl+Left/Right   the alphabetically previous/next entry
//   Ctrl+1/2/3        view 1, 2 or 6 of the visible entry window
//   Ctrl+F/G/L/M/T/U  "ShowEntrFind", "ShowEntrFindAdv", "ShowFtx", "ShowTeach", "ShowUsrThm",
//                     "ShowUsrDict"
//   Ctrl+F1           context help; F1 in the mini window "MyShowHelp" (passed on)
//   F6                the entry window's next view (passed on); F7 "OnMorfShow"
//   F8                the current entry's sound, anywhere (passed on)
//   Alt+Left/Right    the main entry window's history
//   WM_CLOSE 666, ID_APP_EXIT  the main frame closes
//   a character outside text fields goes to the search field; Escape hides a dialog frame

class CKvTree;

// F5 in a tree: the selected item's branch read again (a folder tree lists the parent's children
// afresh) and the item of the same text selected again, its listeners told. False without a
// selected item or when the item is gone after the reload.
bool ReloadTreeBranch(CKvTree* tree);
