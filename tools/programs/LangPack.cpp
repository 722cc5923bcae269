// pdk_langpack: builds a language pack's string and keyboard files from their plain sources at
// build time (formats in tools/langpack/LangPackSource.h), so no generated file is committed.
// The help container and the pack's views come from pdk_sampledict.
//
//   pdk_langpack strings SOURCE TARGET    an "LL" language-string file (".lng")
//   pdk_langpack keyboard SOURCE TARGET   an "LK" keyboard-layout file (".kbd")

#include "engine/files/KeyboardFormat.h"
#include "platform/base/Utf.h"
#include "tools/langfiles/LangFileWriter.h"
#include "tools/langpack/LangPackSource.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadText(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "pdk_langpack: %s\n", message.c_str());
    return 1;
}

template <typename Parse, typename Build>
int BuildFile(const char* source, const char* target, Parse parse, Build build)
{
    std::string text;
    if (!ReadText(source, text))
        return Fail(std::string("cannot read ") + source);
    auto parsed = parse(text);
    if (!parsed)
        return Fail(std::string(source) + ", " + parsed.error());
    if (!WriteWholeFile(Utf8ToWide(target), build(*parsed)))
        return Fail(std::string("cannot write ") + target);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "strings" && argc == 4)
        return BuildFile(argv[2], argv[3], ParseLanguageStrings, BuildLanguageFile);
    if (command == "keyboard" && argc == 4)
        return BuildFile(argv[2], argv[3], ParseKeyboardLayouts,
            [](const std::vector<KeyboardLayoutSource>& layouts) {
                return BuildKeyboardFile(layouts, kKeyboardMaxKeys);
            });
    std::fprintf(stderr,
        "usage: pdk_langpack strings SOURCE TARGET\n"
        "       pdk_langpack keyboard SOURCE TARGET\n");
    return 2;
}
