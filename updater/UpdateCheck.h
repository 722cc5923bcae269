#pragma once
// The update check: server settings, the description fetched over HTTP (or the package
// descriptors of the download folder), the records offered one by one and the chosen one
// downloaded, verified against the trusted keys and installed. Every file taken from the source
// is verified before it is read, unpacked or started; a check that fails says so to an
// interactive user instead of reporting "no updates".

#include "updater/UpdateDescription.h"
#include "updater/UpdateHttp.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbund {

class Settings;

// String ids of the messages.
enum MessageId : int {
    kStringOk = 1,
    kStringCancel = 2,
    kStringInformation = 32780,
    kStringError = 32781,
    kStringNothingToOffer = 32786,
    kStringInstalled = 32790,
    kStringInstallFailed = 32792,
    kStringFolderError = 32793,
    kStringNothingToFetch = 32794,
    kStringDownloadFailed = 32795,
    kStringDownloading = 32796,
    kStringInstalling = 32797,
    kStringProgramsRunning = 32798,
    kStringNoServer = 32799,
    kStringDamagedDescription = 32800,
    kStringNotVerified = 32801,
    kStringNoServerConfigured = 32802,
    kStringNoFolderChooser = 32803,
    kStringSeveralNotVerified = 32804,
};

// What the check asks of the program around it.
class CheckUi {
public:
    virtual ~CheckUi() = default;
    // Handles pending messages; false when the program is to end.
    virtual bool Pump() { return true; }
    virtual void Busy(bool busy) { (void)busy; }
    // The offer: the chosen record's index, or -1 (nothing chosen, a remind choice, Cancel).
    virtual int Offer(const std::vector<UpdateRecord>& records) = 0;
    // A message by string id with a caption id and text after it (a line each); nothing is shown
    // when the string is empty. With `cancel` the box has Cancel too. Returns the button (1, 2).
    virtual int Message(int id, int caption, const std::u16string& after = {}, bool cancel = false)
        = 0;
    // A message of its own (the failed move's text), caption "Error".
    virtual void Error(const std::u16string& text) { (void)text; }
    virtual void ProgressStart(int step) { (void)step; }
    virtual void ProgressPosition(int percent) { (void)percent; }
    virtual void ProgressEnd() { }
};

struct ServerSettings {
    std::string hosts;
    std::string path = "/updates/";
    std::string file = "config.txt";
};
// The settings file (the program's path with its last four characters replaced by ".cfg"),
// counted only when it has exactly the three lines "SERV=", "PATH=" and "CONF="; otherwise the
// defaults with the build's host list.
ServerSettings ReadServerSettings(const std::string& programPath, const std::string& defaultHosts);

struct CheckContext {
    Settings* settings = nullptr;
    std::string programPath; // the running program's file
    std::string programFolder;
    std::uint32_t ownVersion = 0;
    std::string defaultHosts; // the build's host list
    std::string journalPath;
    int timeoutMs = 30000;
    long long now = 0; // seconds since 1970
    bool medium = false; // "/n": the program's folder is an installation medium
    CheckUi* ui = nullptr;
};

enum CheckResult { kCheckDone = 0, kCheckNoSource = 1, kCheckNewerCenter = 2, kCheckNotDue = -1 };

// The check, interactive or automatic. An automatic check that is off or not due does nothing
// (-1) before any network access.
int RunCheck(CheckContext& context, bool interactive);

// Download results beyond the installation's 0, 1 and 4.
inline constexpr int kDownloadNotVerified = 5;

// Installs a record (or, with `ownPackage`, the update center's own package into the program's
// folder): 0, 1 or 4 (download), 5 (not verified), 7 (installation failed), -1 (cancelled).
int InstallRecord(CheckContext& context, const UpdateRecord* record, const std::string& ownPackage,
    bool internet);

// True when the detached signature verifies with one of the trusted keys.
bool VerifiedByTrustedKey(
    std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature);

// Deletes downloads a kill left half done ("*.part") in the download folder.
void DeletePartialDownloads(const std::string& downloadFolder);

// The names of the programs (without ".exe") that run now; with a folder, only those run from
// it (or from a path the process table cannot tell).
std::vector<std::string> RunningPrograms(
    const std::vector<std::string>& names, const std::string& folder = {});

// Starts a program with one command-line word (none when empty) in a working folder.
bool StartProgram(const std::string& path, const std::string& word, const std::string& folder);

} // namespace orbund
