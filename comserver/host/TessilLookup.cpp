// tessil-lookup: looks words up through the lookup server, as any other host of it does (by its
// ProgID through the component runtime, members called by name), and prints for each word its
// nearest headword and its translations, or hands each word to the main program.
//
//   tessil-lookup [-d CODES] [-f FLAGS] [-s] [WORD...]
//
// Without words it reads one word per line from standard input. Input and output are UTF-8.
// Exit status: 0 every word found (or handed over), 1 a word had only a nearest headword or none
// (or was empty, or too long to hand over), 2 usage (also codes that no installed dictionary
// has), 3 the server is unavailable (or, with -s, the main program did not start or show its
// window).

#include "comserver/server/HandOver.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/com/Automation.h"
#include "platform/com/Com.h"
#include "platform/com/Dispatch.h"
#include "platform/fs/FileApi.h"
#include "platform/module/Module.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/sysinfo/VersionInfo.h"
#include "platform/x11/DisplayBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kProgId = u"Tessil.PdkWord";
constexpr UINT kHeadwordUnits = 257;
constexpr UINT kTranslationUnits = 2049;
// The server's answer to codes that no installed set has.
constexpr std::int16_t kNoSetForCodes = -3;

// The numbers are exit codes and also an order of precedence: main keeps the highest one with
// std::max. A run with one word found and another not found therefore exits with 1, and one
// unavailable result makes it 3 whatever the other words gave.
enum Status { kFound = 0, kNotFound = 1, kUsage = 2, kUnavailable = 3 };

// Filled by ParseArguments and read-only afterwards. An empty `words` makes main read standard
// input, empty `codes` go to the server as an empty string, and `flags` stays within 0 to 32767
// because LookUp sends it as a 16-bit value.
struct Options {
    std::string codes;
    int flags = 0;
    bool send = false;
    std::vector<std::string> words;
};

void Usage(FILE* out)
{
    std::fputs("usage: tessil-lookup [-d CODES] [-f FLAGS] [-s] [WORD...]\n"
               "Looks each word up in the installed dictionaries and prints its nearest headword,\n"
               "a tab and its translations; without words, reads one word per line from standard\n"
               "input.\n"
               "  -d CODES  the dictionary (and direction) by language codes, e.g. \"en\" or \"deen\"\n"
               "  -f FLAGS  translation flags: at most that many words (0: all)\n"
               "  -s        hand each word to the main program instead of printing\n"
               "  --help, --version\n",
        out);
}

// Takes the running program's own path and cuts it at the last '/': "/opt/x/tessil-lookup" gives
// "/opt/x", and a path without a slash gives ".".
std::string ProgramFolder()
{
    char16_t path[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    std::string native = WideToUtf8(std::u16string(path, length));
    const std::size_t last = native.find_last_of('/');
    return last == std::string::npos ? std::string(".") : native.substr(0, last);
}

// Reads the numbers from the version block of the program's own file. Each 32-bit half holds two
// parts, high word first: 0x00020005 and 0x0001000A print as 2.5.1.10.
int PrintVersion()
{
    char16_t path[1024] = {};
    GetModuleFileNameW(nullptr, path, 1024);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<unsigned char> block(size);
    // Will point into `block` and is not freed separately, so it is usable only while `block`
    // lives.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())
        || !VerQueryValueW(block.data(), u"\\", reinterpret_cast<void**>(&info), &length) || !info) {
        std::fputs("tessil-lookup: the version note cannot be read\n", stderr);
        return kUnavailable;
    }
    std::printf("tessil-lookup %u.%u.%u.%u\n", unsigned(info->dwFileVersionMS >> 16),
        unsigned(info->dwFileVersionMS & 0xFFFF), unsigned(info->dwFileVersionLS >> 16),
        unsigned(info->dwFileVersionLS & 0xFFFF));
    return kFound;
}

// The library path the class's registration names, for the message when it does not load.
std::string RegisteredLibrary()
{
    // main gets its class id through the ProgID, while this one is written out; the message names
    // the right library only as long as both mean the same class.
    const std::u16string key
        = u"CLSID\\{DA4A39DB-7940-4009-9829-99F9079CE3E9}\\InprocServer32";
    char16_t value[1024] = {};
    // One unit is held back from the registry call, so the zeroed array keeps a terminator even
    // when the stored string fills the rest or comes without one. A missing value leaves the array
    // empty.
    DWORD size = sizeof value - sizeof(char16_t);
    RegKeyOwner handle;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, handle.Out()) != ERROR_SUCCESS)
        return {};
    DWORD type = 0;
    RegQueryValueExW(handle.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    return WideToUtf8(value);
}

// Codes without a text of their own come out as eight hex digits: E_NOINTERFACE gives "error
// 0x80004002". The longest such text is 16 characters, well inside the buffer.
std::string Meaning(HRESULT result)
{
    switch (result) {
    case REGDB_E_CLASSNOTREG:
        return "class not registered";
    case CO_E_DLLNOTFOUND:
        return "the server library does not exist";
    case CO_E_ERRORINDLL:
        return "the server library cannot be loaded";
    default:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "error 0x%08X", unsigned(result));
    return text;
}

// An unregistered class has no library path to show, so that case prints the registration command
// instead. Other failures show the reason together with the path found in the registry.
void ReportUnavailable(HRESULT result)
{
    if (result == REGDB_E_CLASSNOTREG) {
        std::fprintf(stderr,
            "tessil-lookup: the lookup server is not registered (HKEY_CLASSES_ROOT\\Tessil.PdkWord"
            "); register it with: pdkregsvr %s/syst/Tessil.dll\n",
            ProgramFolder().c_str());
        return;
    }
    std::fprintf(stderr, "tessil-lookup: the lookup server could not be created: %s (%s)\n",
        Meaning(result).c_str(), RegisteredLibrary().c_str());
}

// Line breaks of the translations become "; ".
std::string Flatten(std::u16string_view text)
{
    std::string out;
    const std::string utf8 = WideToUtf8(text);
    // Going byte by byte is enough because every byte of a multi-byte UTF-8 sequence is 0x80 or
    // above and cannot be mistaken for a line break. "cat\r\ndog" becomes "cat; dog".
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r')
            continue;
        if (utf8[i] == '\n') {
            out += "; ";
            continue;
        }
        out += utf8[i];
    }
    return out;
}

// Copies up to the first terminator, so unused room behind the text is not taken along, and the
// copy outlives the VariantClear that follows in LookUp. Another variant type or a null string
// gives an empty text.
std::u16string BufferText(const VARIANT& buffer)
{
    if (buffer.vt != VT_BSTR || !buffer.bstrVal)
        return {};
    return std::u16string(buffer.bstrVal);
}

// Handles one word and answers its exit status. With `send` the word goes to the main program and
// nothing is printed on standard output; otherwise EntrFind must come first, because WordRead and
// TranList work on the index it was given by reference.
int LookUp(DispatchClient& server, const Options& options, const std::string& word)
{
    const std::u16string wide = Utf8ToWide(word);
    if (options.send) {
        // The length is counted in UTF-16 units after conversion, so a character outside the basic
        // plane counts as two. The test precedes the call, so an overlong word is never passed on.
        if (wide.size() > kHandOverWordMax) {
            std::fprintf(stderr,
                "tessil-lookup: \"%s\" is too long to hand over (at most %zu characters)\n",
                word.c_str(), kHandOverWordMax);
            return kNotFound;
        }
        server.Call(u"RunPandrik", {DispatchArgument(std::u16string_view(wide))});
        // The server says nothing of the outcome: without the main program's window there was
        // no one to take the word.
        if (!FindMainProgramWindow()) {
            std::fprintf(stderr,
                "tessil-lookup: \"%s\" was not handed over: the main program did not start or "
                "showed no window\n",
                word.c_str());
            return kUnavailable;
        }
        return kFound;
    }
    std::int32_t index = 0;
    VARIANT result {};
    if (FAILED(server.Call(u"EntrFind",
            {DispatchArgument(std::u16string_view(wide)), DispatchArgument::LongRef(&index)},
            &result))) {
        std::fprintf(stderr, "tessil-lookup: the lookup of \"%s\" failed\n", word.c_str());
        return kNotFound;
    }
    // Three outcomes follow: above 0 the word itself is a headword, 0 means only a near one, below
    // 0 none. A result of another type counts as none.
    const int found = result.vt == VT_I2 ? result.iVal : -1;
    VARIANT headword = MakeOutBuffer(kHeadwordUnits);
    VARIANT translations = MakeOutBuffer(kTranslationUnits);
    // The results of both calls are not looked at; a headword that stays empty is treated below
    // like a word without any match. The two variants must be cleared after their texts are
    // copied, so no return may be put in between.
    server.Call(u"WordRead", {DispatchArgument::VariantRef(&headword), DispatchArgument(index)});
    server.Call(u"TranList", {DispatchArgument::VariantRef(&translations),
                                 DispatchArgument(index),
                                 DispatchArgument(std::int16_t(options.flags))});
    const std::u16string head = BufferText(headword);
    const std::u16string list = BufferText(translations);
    VariantClear(&headword);
    VariantClear(&translations);
    if (found < 0 || head.empty()) {
        std::fprintf(stderr, "tessil-lookup: no headword near \"%s\"\n", word.c_str());
        return kNotFound;
    }
    // Printed for a merely near headword too, so standard output has a line in both cases; only
    // the exit status and the note on standard error tell them apart.
    std::printf("%s\t%s\n", WideToUtf8(head).c_str(), Flatten(list).c_str());
    // Lets a caller that feeds words through a pipe read each answer before sending the next, and
    // keeps the line ahead of the note below.
    std::fflush(stdout);
    if (found > 0)
        return kFound;
    std::fprintf(stderr, "tessil-lookup: \"%s\" is not a headword; the nearest is \"%s\"\n",
        word.c_str(), WideToUtf8(head).c_str());
    return kNotFound;
}

// Answers false when the program should end at once, with the exit code in `status`; on true
// `status` is untouched. Options read before the stop remain in `options`.
bool ParseArguments(int argc, char** argv, Options& options, int& status)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            Usage(stdout);
            status = kFound;
            return false;
        }
        if (argument == "--version") {
            status = PrintVersion();
            return false;
        }
        // The next argument is taken as the value whatever it looks like, so "-d -s" sets the
        // codes to "-s". When the option comes last, the branch further down reports the missing
        // value.
        if ((argument == "-d" || argument == "-f") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "-d") {
                options.codes = value;
            } else {
                char* end = nullptr;
                const long flags = std::strtol(value.c_str(), &end, 10);
                // `*end` rejects trailing characters such as the x in "12x". An empty value needs
                // its own test, since strtol would answer 0 with `*end` at the terminator. Numbers
                // too large for a long become LONG_MAX and fail the upper limit.
                if (value.empty() || *end || flags < 0 || flags > 32767) {
                    std::fprintf(stderr, "tessil-lookup: -f needs a number, not \"%s\"\n",
                        value.c_str());
                    status = kUsage;
                    return false;
                }
                options.flags = int(flags);
            }
        } else if (argument == "-d" || argument == "-f") {
            std::fprintf(stderr, "tessil-lookup: %s needs a value\n", argument.c_str());
            Usage(stderr);
            status = kUsage;
            return false;
        } else if (argument == "-s") {
            options.send = true;
        } else if (argument == "--") {
            // Everything after "--" is a word, even with a leading dash. The loop uses up `i`,
            // which ends the outer loop as well.
            for (++i; i < argc; ++i)
                options.words.emplace_back(argv[i]);
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "tessil-lookup: unknown option \"%s\"\n", argument.c_str());
            Usage(stderr);
            status = kUsage;
            return false;
        } else {
            // An empty argument lands here as well and is reported later by main.
            options.words.push_back(argument);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int status = kFound;
    if (!ParseArguments(argc, argv, options, status))
        return status;

    std::string error;
    // Only handing over needs to find a window; printing goes on without a display.
    if (!InstallDisplayBackend(&error) && options.send) {
        std::fprintf(stderr, "tessil-lookup: %s\n", error.c_str());
        return kUnavailable;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid {};
    IDispatch* object = nullptr;
    // A ProgID that is not there means the class is not registered.
    HRESULT result = FAILED(CLSIDFromProgID(kProgId, &clsid)) ? REGDB_E_CLASSNOTREG : S_OK;
    if (SUCCEEDED(result))
        result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
            reinterpret_cast<void**>(&object));
    if (FAILED(result) || !object) {
        // Creation may succeed and still leave no object; E_NOINTERFACE then stands in, so the
        // report has an error code to show.
        ReportUnavailable(FAILED(result) ? result : E_NOINTERFACE);
        CoUninitialize();
        return kUnavailable;
    }
    {
        DispatchClient server(object);
        VARIANT opened {};
        const std::u16string codes = Utf8ToWide(options.codes);
        server.Call(u"InitData", {DispatchArgument(std::u16string_view(codes))}, &opened);
        // Must come before the general test for negative results, which would also catch -3 and
        // exit with 3 instead of 2. With -s neither test applies, as the main program does the
        // looking up.
        if (!options.send && opened.vt == VT_I2 && opened.iVal == kNoSetForCodes) {
            std::fprintf(stderr,
                "tessil-lookup: no installed dictionary has the language codes \"%s\"\n",
                options.codes.c_str());
            object->Release();
            CoUninitialize();
            return kUsage;
        }
        if (!options.send && (opened.vt != VT_I2 || opened.iVal < 0)) {
            std::fprintf(stderr,
                "tessil-lookup: no dictionary could be opened (engine result %d)%s%s\n",
                opened.vt == VT_I2 ? opened.iVal : -1, options.codes.empty() ? "" : " for ",
                options.codes.c_str());
            object->Release();
            CoUninitialize();
            return kUnavailable;
        }
        // Blank lines from standard input are passed over silently here; an empty command-line
        // word is reported in the loop below and raises the status to 1.
        const auto each = [&](const std::string& word) {
            if (word.empty())
                return;
            status = std::max(status, LookUp(server, options, word));
        };
        if (options.words.empty()) {
            std::string line;
            while (std::getline(std::cin, line)) {
                // Input with CRLF line ends leaves a '\r' after getline, which would otherwise
                // become part of the word.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                each(line);
            }
        } else {
            for (const std::string& word : options.words) {
                if (word.empty()) {
                    // Most likely a script's empty variable: nothing was looked up.
                    std::fputs("tessil-lookup: an empty word was given\n", stderr);
                    status = std::max(status, int(kNotFound));
                }
                each(word);
            }
        }
        // Sent after the last word and before the object is released, as the counterpart of
        // InitData.
        server.Call(u"DoneData", {});
    }
    object->Release();
    CoUninitialize();
    return status;
}
