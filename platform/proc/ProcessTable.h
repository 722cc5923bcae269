#pragma once
// The table of running processes, read from /proc: each process's id, parent, executable and
// modules. A process's name is the path of its executable, or its "comm" name when the link
// cannot be read (a process of another user). Its modules are the files mapped executable into
// it (/proc/<pid>/maps), the executable first, each path once. Tests put a table of their own in
// place of /proc; the platform's test reset takes it away.

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

struct ProcessRecord {
    DWORD id = 0;
    DWORD parentId = 0;
    std::u16string executable; // a native path, or the "comm" name when the path is unknown
    std::vector<std::u16string> modules; // native paths; empty when they cannot be read
};

// Every process (ids ascending), without modules.
std::vector<ProcessRecord> ProcessTableList();

// One process with its modules, or nullopt when there is no such process.
std::optional<ProcessRecord> ProcessTableFind(DWORD id);

// Replaces /proc by a fixed table until ProcessTableUseSystem or the test reset.
void ProcessTableSetForTests(std::vector<ProcessRecord> table);
void ProcessTableUseSystem();
