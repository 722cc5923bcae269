#pragma once
// The few engine services that the framework's text helpers and strings call: engine text
// conversion and capitals, dictionary order, the "ActLang" setting and the plain-text line
// formatter. They start as EngineDefaultHooks gives them (the engine's own functions); a hook
// left unset makes the operation that needs it give its empty or neutral result (empty text,
// equal order, no setting). Tests put their own in place with ScopedEngineHooks.

#include "platform/base/WinTypes.h"

#include <string>

struct EngineHooks {
    // TextEncodeChar: appends ch as engine text at out, never writing at or past end; returns the
    // new end.
    char* (*encodeChar)(char* out, WCHAR ch, char* end) = nullptr;
    // TextToWide with flags 0: engine text to terminated UTF-16, stopping one place before end.
    void (*toWide)(const char* in, WCHAR* out, WCHAR* end) = nullptr;
    // TextUpperInPlace over the whole text: small letters become capitals, escapes stay.
    void (*upperInPlace)(char* text) = nullptr;
    // Copies up to 16 bytes of set into the ignore set of the default collation settings and
    // installs them (TextSetLanguageRules).
    void (*setCollationIgnoreChars)(const char* set) = nullptr;
    // TextMakeSortKey of an engine-text word.
    std::string (*makeSortKey)(const char* word) = nullptr;
    // TextNextCollationUnit: weight of the next unit at *cursor (0 at the end), cursor moved on.
    int (*nextCollationUnit)(const char** cursor, int options) = nullptr;
    // The engine setting "ActLang" (engine text), and storing it.
    std::string (*getActLang)() = nullptr;
    void (*setActLang)(const char* engineText) = nullptr;
    // EntrFormatTextLines: plain engine-text lines formatted through the view of that name.
    std::string (*formatTextLines)(const char* viewName, const char* text) = nullptr;
};

// The engine's functions for every hook the engine provides so far (EngineGlue.cpp).
EngineHooks EngineDefaultHooks();
const EngineHooks& GetEngineHooks();
void SetEngineHooks(const EngineHooks& hooks);

// Installs hooks for one scope (a test) and puts the previous ones back at its end.
class ScopedEngineHooks {
public:
    explicit ScopedEngineHooks(const EngineHooks& hooks)
        : m_previous(GetEngineHooks())
    {
        SetEngineHooks(hooks);
    }
    ~ScopedEngineHooks() { SetEngineHooks(m_previous); }
    ScopedEngineHooks(const ScopedEngineHooks&) = delete;
    ScopedEngineHooks& operator=(const ScopedEngineHooks&) = delete;

private:
    EngineHooks m_previous;
};
