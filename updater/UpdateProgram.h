#pragma once
// The update center program: one copy per user and image, a hidden window with its tray icon and
// menu, the check at start and every 24 hours, the recovery of an interrupted installation, and
// the self-replacement through "Orbund-tmp.exe". One busy flag covers a check with its offer,
// download and installation: while it is set, new checks and the settings wait, and "Exit" (or a
// WM_QUIT taken by a nested pump) ends the running operation at its next step, rolled back.

#include <cstdint>
#include <string>

namespace orbund {

// Ids of the program.
inline constexpr unsigned kTrayIconId = 106;
inline constexpr unsigned kTrayMessage = 32868; // WM_APP + 100
inline constexpr unsigned kDailyTimer = 32869;
inline constexpr unsigned kTrayRetryTimer = 32870;
// Posted by a second copy to the first: without a tray icon the first has no other way to be
// asked for anything, so it checks for updates as its menu would.
inline constexpr unsigned kAnotherStartMessage = 32871; // WM_APP + 103
inline constexpr unsigned kCommandCheck = 201;
inline constexpr unsigned kCommandSettings = 202;
inline constexpr unsigned kCommandExit = 203;
inline constexpr unsigned kCommandAbout = 204;
inline constexpr unsigned kIconIdle = 110;
inline constexpr unsigned kIconBusy = 112;

struct ProgramSetup {
    std::string programPath; // the running program's real file
    std::string word; // the command line's one word ("/n", "-n" or anything passed on)
    std::string defaultHosts; // the build's update hosts
    std::string journalPath; // the install journal
    int timeoutMs = 30000; // each network wait
    int handOverWaitMs = 30000; // the self-replacement's bounds
};

// Runs the program on the installed window backend; returns its exit code.
int RunUpdateCenter(const ProgramSetup& setup);

// The journal's place: "kelvor/install.journal" in the user's state folder.
std::string DefaultJournalPath();

// Self-replacement, first stage (at start): true when this process is to end (it handed over to
// the replaced "Orbund.exe", or gave up waiting for the old copy).
bool SelfReplaceFirstStage(const std::string& programPath, const std::string& word, int waitMs);
// Second stage (after the own package was installed): true when the newer "-tmp" was started.
bool SelfReplaceSecondStage(
    const std::string& programPath, const std::string& word, std::uint32_t ownVersion);

} // namespace orbund
