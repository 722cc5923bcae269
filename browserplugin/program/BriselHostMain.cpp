// BriselHost: the native program a browser starts for the plug-in's extension (its manifest names
// it). It loads Brisel.dll from its own folder and serves the messages on standard input until the
// browser closes it.

#include "browserplugin/host/BriselHost.h"

#include "platform/headless/Headless.h"
#include "platform/fs/FileApi.h"
#include "platform/x11/DisplayBackend.h"

#include <iostream>
#include <string>

int main()
{
    std::ios::sync_with_stdio(false);
    std::string error;
    if (!InstallDisplayBackend(&error)) {
        // No display: the timer needs no window, so the loop runs on real time without one.
        headless::Reset();
        headless::SetRealTime(true);
    }
    // The browser that started us owns the windows the module looks for under the pointer.
    brisel::DeclareBrowserWindows(brisel::ParentProcessId());
    char16_t own[1024] = {};
    const DWORD size = GetModuleFileNameW(nullptr, own, 1024);
    std::u16string folder(own, size);
    const std::size_t slash = folder.find_last_of(u"/\\");
    folder = slash == std::u16string::npos ? u"" : folder.substr(0, slash + 1);
    return brisel::RunBriselHost(std::cin, folder + u"Brisel.dll");
}
