#pragma once
// The system actions: version tests, folders and aliases, files, the registry, shortcuts, library
// registration, keyboard layouts, running processes, starting programs and the word-capture
// monitor files.

class CKvAppSI;

void RegisterSystemActions(CKvAppSI& script);
