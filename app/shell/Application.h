#pragma once
// The program's process-wide objects, made explicitly in their order (C++ gives no order to
// globals across files): the application object, the toolkit's window class, the skin element
// tables, the clipboard format "Rich Text Format", the entry layout's operations and an empty
// extension list. The owner destroys them in reverse. main() and the tests both start here:
//
//     std::unique_ptr<CPdkApplication> application = CreateApplication();
//     return RunApplication(*application);

#include "app/shell/PdkApp.h"

#include <functional>
#include <memory>

struct PdkApplicationOptions {
    // The program's path (tests: a file in a temporary program folder); nullptr: the process's
    // own executable.
    const WCHAR* modulePath = nullptr;
    // Makes the application object (tests: a CPdkApp that records); nullptr: a CPdkApp.
    std::function<std::unique_ptr<CPdkApp>(const WCHAR* modulePath)> makeApp;
    // Turn SIGTERM, SIGINT and SIGHUP into a close of the main frame while the loop runs.
    bool closeOnTermination = true;
    // Faces a skin names that the machine lacks become the closest installed face (the tests keep
    // the platform's exact matching).
    bool substituteFonts = true;
};

class CPdkApplication {
public:
    ~CPdkApplication();
    CPdkApplication(const CPdkApplication&) = delete;
    CPdkApplication& operator=(const CPdkApplication&) = delete;

    CPdkApp& App() { return *m_app; }
    // The registered clipboard format of "Rich Text Format".
    UINT RichTextFormat() const { return m_richTextFormat; }
    bool TerminationOnClose() const { return m_closeOnTermination; }

private:
    friend std::unique_ptr<CPdkApplication> CreateApplication(const PdkApplicationOptions&);
    CPdkApplication() = default;

    std::unique_ptr<CPdkApp> m_app;
    UINT m_richTextFormat = 0;
    bool m_closeOnTermination = true;
};

// Makes the process-wide objects in order, the application object first (its constructor
// registers the application's actions); the application is installed as the script interface.
std::unique_ptr<CPdkApplication> CreateApplication(const PdkApplicationOptions& options = {});
// Starts the application (InitInstance) and runs the message loop until the program ends;
// answers the exit code: ExitInstance's, or 1 when the start failed (ExitInstance still runs).
// While the loop runs, SIGTERM, SIGINT and SIGHUP close the main frame as its close button does.
int RunApplication(CPdkApplication& application);
