#pragma once
// The application actions: user-interface language, folders and splash screen.

class CKvAppSI;

void RegisterAppActions(CKvAppSI& script);
