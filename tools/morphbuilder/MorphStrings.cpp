/*
 * Builds a language file from lines of "number text". Each line becomes an entry in table 0, and
 * BuildLanguageFile lays out the bytes. The first malformed line ends the build with its number.
 */
#include "tools/morphbuilder/MorphStrings.h"

#include "tools/langfiles/LangFileWriter.h"
#include "tools/morphbuilder/SourceText.h"

#include <sstream>

Expected<std::vector<std::uint8_t>, std::string> BuildMorphStrings(const std::string& source)
{
    LanguageFileSource file;
    std::istringstream in(source);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // A line with no space is all key and gets an empty text.
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "title") {
            file.title = EngineTextOfUtf8(text);
            continue;
        }
        // The length test runs before std::stoul, so the value is at most 99999: "65535" passes,
        // "65536" does not.
        if (key.empty() || key.size() > 5
            || key.find_first_not_of("0123456789") != std::string::npos || std::stoul(key) > 0xFFFF)
            return Unexpected("line " + std::to_string(lineNumber) + ": a line is \"number text\"");
        LanguageEntrySource entry;
        entry.first = 0; // group 0
        entry.second = static_cast<std::uint16_t>(std::stoul(key));
        entry.text = EngineTextOfUtf8(text);
        file.tables[0].push_back(entry);
    }
    return BuildLanguageFile(file);
}
