#include "updater/UpdateCheck.h"

#include "updater/TrustedKeys.h"
#include "updater/UpdateInstall.h"
#include "updater/UpdatePackage.h"
#include "updater/UpdateSettings.h"

#include "platform/base/Utf.h"
#include "platform/crypto/Signature.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/CommandLine.h"
#include "platform/proc/Process.h"
#include "platform/proc/ToolHelp.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace orbund {

namespace {

constexpr std::uint64_t kMaxPackage = 1ull << 30;

std::u16string Wide(const std::string& text)
{
    return Utf8ToWide(text);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + std::string(name);
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path, std::uint64_t limit)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size {};
    std::optional<std::vector<std::uint8_t>> out;
    if (GetFileSizeEx(file, &size) && std::uint64_t(size.QuadPart) <= limit) {
        std::vector<std::uint8_t> bytes(std::size_t(size.QuadPart));
        std::size_t at = 0;
        DWORD got = 0;
        while (at < bytes.size()
            && ReadFile(file, bytes.data() + at,
                DWORD(std::min<std::size_t>(bytes.size() - at, 1u << 20)), &got, nullptr)
            && got > 0)
            at += got;
        if (at == bytes.size())
            out = std::move(bytes);
    }
    CloseHandle(file);
    return out;
}

bool WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool good = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr)
        && written == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    return good;
}

bool VerifyFile(const std::string& path)
{
    const auto signature = ReadWhole(path + ".sig", kSignatureSize);
    const auto data = signature ? ReadWhole(path, kMaxPackage) : std::nullopt;
    return data && VerifiedByTrustedKey(*data, *signature);
}

void DeletePackage(const std::string& path)
{
    DeleteFileW(Wide(path).c_str());
    DeleteFileW(Wide(path + ".sig").c_str());
}

class Checker {
public:
    Checker(CheckContext& context)
        : m_context(context)
        , m_server(ReadServerSettings(context.programPath, context.defaultHosts))
    {
        m_client.hosts = ParseHostList(m_server.hosts);
        m_client.timeoutMs = context.timeoutMs;
        m_client.pump = [this] { return m_context.ui->Pump(); };
    }

    HttpClient& Client() { return m_client; }
    const ServerSettings& Server() const { return m_server; }

    // Fetches a whole file of at most `limit` bytes: nothing when it is absent, empty, too long
    // or cut short.
    std::optional<std::vector<std::uint8_t>> FetchSmall(
        const std::string& target, std::uint64_t limit)
    {
        const std::uint64_t length = m_client.Length(target);
        if (length == 0 || length > limit)
            return std::nullopt;
        std::vector<std::uint8_t> bytes;
        bytes.reserve(std::size_t(length));
        const std::int64_t got
            = m_client.Fetch(target, length, [&](std::span<const std::uint8_t> data) {
                  bytes.insert(bytes.end(), data.begin(), data.end());
                  return true;
              });
        if (got < 0 || std::uint64_t(got) != length)
            return std::nullopt;
        return bytes;
    }

    // Downloads `name` into the download folder: 0, 1 nothing to fetch, 4 not written whole,
    // 5 not verified. `local` gets the local path.
    int Download(const std::string& name, std::string& local)
    {
        const std::optional<std::string> localName = DownloadLocalName(name);
        if (!localName)
            return 4;
        const std::string folder = m_context.settings->DownloadFolder();
        CreateDirectoryW(Wide(folder).c_str(), nullptr);
        local = Join(folder, *localName);
        std::string target = m_server.path + name;
        HttpClient* client = &m_client;
        HttpClient own;
        if (Lower(name.substr(0, std::min<std::size_t>(name.size(), 7))) == "http://") {
            const std::size_t slash = name.find('/', 7);
            own.hosts = ParseHostList(
                name.substr(7, slash == std::string::npos ? std::string::npos : slash - 7));
            own.timeoutMs = m_client.timeoutMs;
            own.pump = m_client.pump;
            target = slash == std::string::npos ? "/" : name.substr(slash);
            client = &own;
        }
        const std::uint64_t size = client->Length(target);
        if (size == 0)
            return 1;
        ULARGE_INTEGER free {};
        if (size > kMaxPackage
            || (GetDiskFreeSpaceExW(Wide(folder).c_str(), &free, nullptr, nullptr)
                && size > free.QuadPart))
            return 4;
        const std::string part = local + ".part";
        const HANDLE file = CreateFileW(Wide(part).c_str(), GENERIC_WRITE, 0, nullptr,
            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 4;
        std::uint64_t written = 0;
        bool writeFailed = false;
        const std::int64_t got
            = client->Fetch(target, size, [&](std::span<const std::uint8_t> data) {
                  DWORD count = 0;
                  if (!WriteFile(file, data.data(), DWORD(data.size()), &count, nullptr)
                      || count != data.size()) {
                      writeFailed = true;
                      return false;
                  }
                  written += count;
                  m_context.ui->ProgressPosition(int(written * 100 / size));
                  return true;
              });
        const bool flushed = FlushFileBuffers(file) != FALSE;
        CloseHandle(file);
        if (writeFailed || !flushed || got < 0 || std::uint64_t(got) != size || written != size) {
            DeleteFileW(Wide(part).c_str());
            return 4;
        }
        // The signature beside it, fetched the same way.
        std::vector<std::uint8_t> signature;
        const std::uint64_t signatureLength = client->Length(target + ".sig");
        if (signatureLength == kSignatureSize)
            client->Fetch(target + ".sig", kSignatureSize, [&](std::span<const std::uint8_t> data) {
                signature.insert(signature.end(), data.begin(), data.end());
                return true;
            });
        const auto data = ReadWhole(part, kMaxPackage);
        if (signature.size() != kSignatureSize || !data
            || !VerifiedByTrustedKey(*data, signature)) {
            DeleteFileW(Wide(part).c_str());
            return kDownloadNotVerified;
        }
        if (!WriteWhole(local + ".sig", signature)
            || !MoveFileExW(Wide(part).c_str(), Wide(local).c_str(), MOVEFILE_REPLACE_EXISTING)) {
            DeletePackage(part);
            DeletePackage(local);
            return 4;
        }
        return 0;
    }

private:
    CheckContext& m_context;
    ServerSettings m_server;
    HttpClient m_client;
};

DescriptionEnvironment Environment(const CheckContext& context)
{
    DescriptionEnvironment environment;
    environment.ownVersion = context.ownVersion;
    environment.products = InstalledProducts();
    environment.languages = InstalledLanguages();
    environment.systemName = RunningSystemName();
    environment.resolve = ResolvePathExpression;
    environment.fileVersion = FileVersion;
    if (context.medium) {
        environment.medium = true;
        environment.mediumFolder = context.programFolder;
        // "appl=" of "Autorun.inf" in the medium's folder: the first such line.
        if (const auto autorun = ReadWhole(Join(context.programFolder, "Autorun.inf"), 64 * 1024)) {
            const std::string text(autorun->begin(), autorun->end());
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find_first_of("\r\n", start);
                if (end == std::string::npos)
                    end = text.size();
                const std::string line = text.substr(start, end - start);
                if (Lower(line.substr(0, 5)) == "appl=") {
                    environment.mediumAppl = line.substr(5, 127);
                    break;
                }
                start = end + 1;
            }
        }
    }
    return environment;
}

int ReportOutcome(CheckContext& context, bool interactive, int message)
{
    if (interactive)
        context.ui->Message(
            message, message == kStringNothingToOffer ? kStringInformation : kStringError);
    return 0;
}

} // namespace

ServerSettings ReadServerSettings(const std::string& programPath, const std::string& defaultHosts)
{
    ServerSettings defaults;
    defaults.hosts = defaultHosts;
    if (programPath.size() < 5)
        return defaults;
    const auto bytes = ReadWhole(programPath.substr(0, programPath.size() - 4) + ".cfg", 64 * 1024);
    if (!bytes)
        return defaults;
    const std::string text(bytes->begin(), bytes->end());
    ServerSettings read;
    int lines = 0;
    bool serv = false, path = false, conf = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("SERV=") && line.size() - 5 <= 127) {
            read.hosts = line.substr(5);
            serv = true;
            ++lines;
        } else if (line.starts_with("PATH=") && line.size() - 5 <= 259) {
            read.path = line.substr(5);
            path = true;
            ++lines;
        } else if (line.starts_with("CONF=") && line.size() - 5 <= 127) {
            read.file = line.substr(5);
            conf = true;
            ++lines;
        }
    }
    return lines == 3 && serv && path && conf ? read : defaults;
}

bool VerifiedByTrustedKey(
    std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature)
{
    for (const char* hex : kTrustedKeysHex) {
        const auto key = SignatureKeyFromHex<kSignaturePublicKeySize>(hex);
        if (key && SignatureVerify(data, signature, *key))
            return true;
    }
    return false;
}

void DeletePartialDownloads(const std::string& downloadFolder)
{
    WIN32_FIND_DATAW found {};
    const HANDLE find = FindFirstFileW(Wide(Join(downloadFolder, "*.part")).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> names;
    do
        names.push_back(WideToUtf8(found.cFileName));
    while (FindNextFileW(find, &found));
    FindClose(find);
    for (const std::string& name : names)
        DeleteFileW(Wide(Join(downloadFolder, name)).c_str());
}

std::vector<std::string> RunningPrograms(const std::vector<std::string>& names, const std::string& folder)
{
    std::vector<std::string> running;
    // The folder as the process table names executables: native, links resolved.
    std::u16string within;
    if (!folder.empty()) {
        if (const std::optional<std::string> native = NativePath(Wide(folder))) {
            std::error_code error;
            std::string resolved = std::filesystem::weakly_canonical(*native, error).string();
            if (error)
                resolved = *native;
            while (resolved.size() > 1 && resolved.back() == '/')
                resolved.pop_back();
            within = Wide(resolved + "/");
        }
    }
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return running;
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        std::u16string_view path(entry.szExeFile);
        // A program run from another installation uses none of this folder's files; a process
        // whose path is unknown (another user's) counts wherever it runs.
        if (!within.empty() && path.starts_with(u"/") && !path.starts_with(within))
            continue;
        const std::size_t slash = path.find_last_of(u"/\\");
        const std::string file
            = Lower(WideToUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1)));
        for (const std::string& name : names) {
            const std::string wanted = Lower(name);
            if ((file == wanted + ".exe" || file == wanted)
                && std::find(running.begin(), running.end(), name) == running.end())
                running.push_back(name);
        }
    }
    CloseHandle(snapshot);
    return running;
}

bool StartProgram(const std::string& path, const std::string& word, const std::string& folder)
{
    std::vector<std::u16string> arguments {Wide(path)};
    if (!word.empty())
        arguments.push_back(Wide(word));
    std::u16string commandLine = JoinCommandLineArguments(arguments);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information {};
    const std::u16string wideFolder = Wide(folder);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
            folder.empty() ? nullptr : wideFolder.c_str(), &startup, &information))
        return false;
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return true;
}

int InstallRecord(
    CheckContext& context, const UpdateRecord* record, const std::string& ownPackage, bool internet)
{
    CheckUi& ui = *context.ui;
    const bool own = record == nullptr;
    Checker checker(context);
    // The busy tray icon while packages are downloaded and installed; idle again before any
    // message that ends the installation.
    const auto finish = [&ui] {
        ui.ProgressEnd();
        ui.Busy(false);
    };
    ui.Busy(true);
    ui.ProgressStart(kStringDownloading);
    // The packages in the order they are installed: the dependencies that are needed (the last
    // of them downloaded first), then the record's own.
    std::vector<std::string> names;
    if (!own) {
        std::vector<std::string> needed;
        for (const Dependency& dependency : record->dependencies) {
            if (FileVersion(Join(record->folders.front(), dependency.file)) >= dependency.version)
                break;
            needed.push_back(dependency.package);
        }
        names.assign(needed.rbegin(), needed.rend());
        names.push_back(record->files.front());
    } else {
        names.push_back(internet ? ownPackage : "Orbund.bin");
    }
    std::vector<std::string> packages;
    for (const std::string& name : names) {
        std::string local;
        int result = 0;
        if (internet) {
            result = checker.Download(name, local);
        } else {
            const std::optional<std::string> localName = DownloadLocalName(name);
            local
                = localName ? Join(context.settings->DownloadFolder(), *localName) : std::string();
            result = local.empty() ? 4 : VerifyFile(local) ? 0 : kDownloadNotVerified;
        }
        if (result != 0) {
            finish();
            if (!own)
                ui.Message(result == 1 ? kStringNothingToFetch
                        : result == 4  ? kStringDownloadFailed
                                       : kStringNotVerified,
                    kStringError);
            return result;
        }
        packages.push_back(local);
    }
    ui.ProgressStart(kStringInstalling);
    const int type = own ? kTypeUpdateAll : record->type;
    if (type == kTypeFree || type == kTypeDemo) {
        const std::string& program = packages.back();
        const std::size_t slash = program.find_last_of("/\\");
        finish();
        return StartProgram(
                   program, "", slash == std::string::npos ? "." : program.substr(0, slash))
            ? 0
            : -1;
    }
    const std::vector<std::string> folders
        = own ? std::vector<std::string> {context.programFolder} : record->folders;
    for (const std::string& folder : folders) {
        for (const std::string& package : packages) {
            // A program of the record that runs: the user closes it or cancels.
            while (!own && !record->programs.empty()) {
                const std::vector<std::string> running = RunningPrograms(record->programs, folder);
                if (running.empty())
                    break;
                std::u16string names;
                for (const std::string& name : running)
                    names += u"\n" + Wide(name);
                if (ui.Message(kStringProgramsRunning, kStringInformation, names, true)
                    != kStringOk) {
                    finish();
                    return -1;
                }
            }
            InstallTask task;
            task.folder = folder;
            task.package = package;
            task.type = type;
            if (!own)
                task.renames = record->renames;
            task.ownProgram = context.programPath;
            task.progress = [&](std::uint64_t done, std::uint64_t total) {
                if (total > 0)
                    ui.ProgressPosition(int(done * 100 / total));
                return ui.Pump();
            };
            InstallReport report;
            if (InstallPackage(task, context.journalPath, report) != kInstallDone) {
                finish();
                if (!report.failedMove.empty())
                    ui.Error(Wide(report.failedMove));
                for (const std::string& kept : report.unrestored)
                    ui.Error(u"Could not restore " + Wide(kept));
                if (!own)
                    ui.Message(kStringInstallFailed, kStringError);
                return kInstallFailed;
            }
        }
    }
    finish();
    if (context.settings->OptionBits() & kOptionDeletePackage)
        for (const std::string& package : packages)
            DeletePackage(package);
    if (!own)
        ui.Message(kStringInstalled, kStringInformation);
    return 0;
}

int RunCheck(CheckContext& context, bool interactive)
{
    CheckUi& ui = *context.ui;
    Settings& settings = *context.settings;
    const int options = settings.OptionBits();
    if (!interactive
        && (!(options & kOptionAutomatic) || context.now < settings.GetNumber("NextChk")))
        return kCheckNotDue;
    const bool internet = (options & kOptionInternet) != 0;
    const DescriptionEnvironment environment = Environment(context);
    Checker checker(context);
    ui.Busy(true);
    Description description;
    int read = kDescriptionRead;
    std::vector<std::string> damaged; // packages of the download folder that fail their check
    if (internet) {
        if (checker.Client().hosts.empty()) {
            ui.Busy(false);
            if (interactive)
                ui.Message(kStringNoServerConfigured, kStringError);
            return kCheckNoSource;
        }
        const std::string target = checker.Server().path + checker.Server().file;
        const auto bytes = checker.FetchSmall(target, kMaxDescription);
        if (!bytes) {
            ui.Busy(false);
            if (interactive)
                ui.Message(kStringNoServer, kStringError);
            return kCheckNoSource;
        }
        const auto signature = checker.FetchSmall(target + ".sig", kSignatureSize);
        if (!signature || !VerifiedByTrustedKey(*bytes, *signature))
            read = kDescriptionMalformed;
        else
            read = ReadDescription(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                environment, description);
    } else {
        const std::string folder = settings.DownloadFolder();
        WIN32_FIND_DATAW found {};
        std::vector<std::string> names;
        const HANDLE find = FindFirstFileW(Wide(Join(folder, "*.bin")).c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do
                names.push_back(WideToUtf8(found.cFileName));
            while (FindNextFileW(find, &found));
            FindClose(find);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = Join(folder, name);
            const bool signedFile = GetFileAttributesW(Wide(path + ".sig").c_str())
                != INVALID_FILE_ATTRIBUTES;
            if (!signedFile)
                continue; // not meant as an update (no signature beside it): ignored
            const std::optional<PackageDescriptor> descriptor
                = VerifyFile(path) ? ReadPackageDescriptor(path) : std::nullopt;
            if (!descriptor) {
                damaged.push_back(name); // its bytes are not those signed, or unreadable
                continue;
            }
            if (descriptor->version > context.ownVersion && Lower(name) == "orbund.bin") {
                read = kDescriptionNewerCenter;
                break;
            }
            if (descriptor->version == context.ownVersion)
                ParseRecords(descriptor->text, environment, description.records);
        }
    }
    ui.Busy(false);
    // A damaged package is news in either kind of check, as a download that fails to verify is.
    if (!damaged.empty()) {
        std::u16string list;
        for (const std::string& name : damaged)
            list += u"\n" + Wide(name);
        ui.Message(damaged.size() == 1 ? kStringNotVerified : kStringSeveralNotVerified,
            kStringError, list);
    }
    if (read == kDescriptionNewerCenter) {
        InstallRecord(context, nullptr, description.ownPackage, internet);
        return kCheckNewerCenter;
    }
    if (read == kDescriptionMalformed)
        return ReportOutcome(context, interactive, kStringDamagedDescription);
    if (read == kDescriptionOlder)
        return ReportOutcome(context, interactive, kStringNothingToOffer);
    std::vector<UpdateRecord>& records = description.records;
    bool offered = false;
    while (!records.empty()) {
        offered = true;
        const int chosen = ui.Offer(records);
        if (chosen < 0 || std::size_t(chosen) >= records.size())
            return offered ? kCheckNotDue : kCheckDone;
        if (InstallRecord(context, &records[std::size_t(chosen)], {}, internet) != 0)
            break;
        records.erase(records.begin() + chosen);
    }
    if (!offered)
        return ReportOutcome(context, interactive, kStringNothingToOffer);
    return kCheckDone;
}

} // namespace orbund
