// pdk_orbundlang: builds the update center's language files ("Orbund-<code>.lng") from their
// plain sources (sample/orbund/) at build time, so no generated file is committed.
//
//   pdk_orbundlang SOURCE TARGET
//
// The source is UTF-8 text; lines starting with "#" and empty lines are skipped:
//   title <language name>                 the language's name, shown in the settings dialog
//   <id> <text>                           a user-interface string (menu items, messages, captions)
//   dialog <dialog> <control> <text>      a dialog's control text (control 0: its caption)
// Texts are converted to engine text, so a backslash or a letter outside ASCII is stored as the
// engine's escape and reads back as written.

#include "engine/text/EngineText.h"
#include "platform/base/Utf.h"
#include "tools/langfiles/LangFileWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxTextBytes = 4096;

bool TakeNumber(std::string_view& text, unsigned& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value > 0xFFFF)
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty() || text.front() != ' ')
        return false;
    text.remove_prefix(1);
    return true;
}

std::string Engine(std::string_view utf8)
{
    return EngineTextFromWide(Utf8ToWide(std::string(utf8)), kMaxTextBytes);
}

// The error names the line; empty when the whole source was read.
std::string Parse(std::string_view text, LanguageFileSource& source)
{
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.starts_with("title ")) {
            source.title = Engine(line.substr(6));
            continue;
        }
        unsigned dialog = 0;
        unsigned control = 0;
        if (line.starts_with("dialog ")) {
            line.remove_prefix(7);
            if (!TakeNumber(line, dialog) || !TakeNumber(line, control) || line.empty())
                return where + "expected \"dialog <dialog> <control> <text>\"";
            source.tables[0].push_back({static_cast<std::uint16_t>(control),
                static_cast<std::uint16_t>(dialog), Engine(line)});
            continue;
        }
        unsigned id = 0;
        if (!TakeNumber(line, id) || line.empty())
            return where + "expected \"title <name>\", \"<id> <text>\" or \"dialog ...\"";
        source.tables[2].push_back({static_cast<std::uint16_t>(id), 0, Engine(line)});
    }
    return source.title.empty() ? std::string("no title") : std::string();
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "pdk_orbundlang: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: pdk_orbundlang SOURCE TARGET");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Fail(std::string("cannot read ") + argv[1]);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    LanguageFileSource source;
    if (const std::string error = Parse(text, source); !error.empty())
        return Fail(std::string(argv[1]) + ", " + error);
    if (!WriteWholeFile(Utf8ToWide(argv[2]), BuildLanguageFile(source)))
        return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
