// pdk_sampledict: builds the sample dictionaries from their plain sources at build time (the
// format is described in tools/sampledict/FORMAT.md), so no generated data file is committed.
//
//   pdk_sampledict dictionary SOURCE FOLDER NAME [OTHER]
//       NAME.lld, its full-text index NAME.ftx (with the occurrences in OTHER, the source of the
//       other direction, when given), and NAME.mbx / NAME.wbx when the source names pictures /
//       sounds
//   pdk_sampledict description SOURCE TARGET       an "LE" description file

#include "framework/base/ContentType.h"
#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "tools/ftxwriter/FtxWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/sampledict/SampleMedia.h"
#include "tools/sampledict/SampleSource.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr char kKeyStringA[] = "PandrikSampleKeyA";
constexpr char kKeyStringB[] = "SampleKeyB";
// Counted in entries: a dictionary of 4095 keeps unpaged offsets, one of 4096 is first tried with
// paged ones.
constexpr std::size_t kPagedFrom = 4096;
constexpr unsigned kPageShift = 8;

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
    std::fprintf(stderr, "pdk_sampledict: %s\n", message.c_str());
    return 1;
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return WriteWholeFile(Utf8ToWide(path.c_str()), bytes);
}

// Used for the main source and for the other direction's. The error already carries the source's
// path, so callers pass it to Fail unchanged.
Expected<SampleDictionary, std::string> ReadDictionary(const char* source)
{
    std::string text;
    if (!ReadText(source, text))
        return Unexpected(std::string("cannot read ") + source);
    auto dictionary = ParseSampleDictionary(text);
    if (!dictionary)
        return Unexpected(std::string(source) + ", " + dictionary.error());
    return dictionary;
}

// Collects the words of this dictionary and, when given, of the counterpart, then writes one index
// over both. The dictionary's size is used only in the printed report. Returns 0 or Fail's 1,
// which the caller hands on as the exit code.
int BuildFullText(const SampleDictionary& dictionary, const char* otherSource,
    const std::string& base, std::size_t dictionarySize)
{
    // Taken before the counterpart is read, so the reported time covers parsing it, building the
    // index and writing the file.
    const std::uint64_t start = GetTickCount64();
    const FtxDictionaryWords own = FtxCollectWords(dictionary.entries);
    // Stays empty without a counterpart source, and FtxBuildIndex then gets a null pointer. Being
    // declared out here, the words outlive the block that fills them and are still there when the
    // index is built.
    std::optional<FtxDictionaryWords> other;
    if (otherSource) {
        auto counterpart = ReadDictionary(otherSource);
        if (!counterpart)
            return Fail(counterpart.error());
        other = FtxCollectWords(counterpart->entries);
    }
    auto index = FtxBuildIndex(own, other ? &*other : nullptr);
    if (!index)
        return Fail(base + ".ftx, " + index.error());
    if (!Write(base + ".ftx", index->bytes))
        return Fail("cannot write " + base + ".ftx");
    std::printf(
        "%s.ftx: %zu bytes (%zu in the dictionary), %zu occurrences, %zu left out, %llu ms\n",
        base.c_str(), index->bytes.size(), dictionarySize, index->postings, index->leftOut,
        static_cast<unsigned long long>(GetTickCount64() - start));
    return 0;
}

// Writes the .lld first, then the .ftx, then the media containers, and stops at the first failure.
// Files written before that point stay in the folder, so only a zero result means the set is
// complete.
int BuildDictionary(
    const char* source, const std::string& folder, const std::string& name, const char* otherSource)
{
    auto dictionary = ReadDictionary(source);
    if (!dictionary)
        return Fail(dictionary.error());
    LdBuildOptions options;
    options.keyStringA = kKeyStringA;
    options.keyStringB = kKeyStringB;
    options.headerFlags = dictionary->headerFlags;
    // A large dictionary gets paged item offsets: two bytes an item instead of four in the table
    // that opening the dictionary reads.
    if (dictionary->entries.size() >= kPagedFrom)
        options.pageShift = kPageShift;
    auto bytes = BuildEntryDictionary(dictionary->title, dictionary->entries, options);
    // Paging is only an attempt: if the build fails with it, the same entries are built again with
    // four-byte offsets. An unpaged build is not repeated, and after a second failure the message
    // reported below is that of the unpaged build. Any other fault in the entries therefore still
    // surfaces.
    if (!bytes && options.pageShift != 0) {
        options.pageShift = 0; // an entry too long for its page
        bytes = BuildEntryDictionary(dictionary->title, dictionary->entries, options);
    }
    if (!bytes)
        return Fail(std::string(source) + ", " + bytes.error());
    const std::string base = folder + "/" + name;
    if (!Write(base + ".lld", *bytes))
        return Fail("cannot write " + base + ".lld");
    // A nonzero result has already printed its message, so it is returned without another Fail.
    if (const int failed = BuildFullText(*dictionary, otherSource, base, bytes->size()))
        return failed;
    // No container is written for an empty list. Otherwise every picture name is built from the
    // one SamplePicture result, and the sounds below likewise share one SampleSound result.
    if (!dictionary->pictures.empty()) {
        auto pictures = BuildMediaContainer(dictionary->pictures, SamplePicture(), kEntryTypeBmp);
        if (!pictures || !Write(base + ".mbx", *pictures))
            return Fail("cannot write " + base + ".mbx");
    }
    if (!dictionary->sounds.empty()) {
        auto sounds = BuildMediaContainer(dictionary->sounds, SampleSound(), kEntryTypeWav);
        if (!sounds || !Write(base + ".wbx", *sounds))
            return Fail("cannot write " + base + ".wbx");
    }
    return 0;
}

int BuildDescription(const char* source, const char* target)
{
    std::string text;
    if (!ReadText(source, text))
        return Fail(std::string("cannot read ") + source);
    // Parsing gives no error to test here, unlike ReadDictionary, so reading and writing are the
    // only failures reported.
    if (!Write(target, WriteDescriptionFile(ParseSampleDescription(text))))
        return Fail(std::string("cannot write ") + target);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Without arguments the command is an empty string, which matches neither name and falls
    // through to the usage text. A known command with the wrong number of arguments ends there
    // too, with exit code 2 instead of the 1 of a failed build.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dictionary" && (argc == 5 || argc == 6))
        return BuildDictionary(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    if (command == "description" && argc == 4)
        return BuildDescription(argv[2], argv[3]);
    std::fprintf(stderr,
        "usage: pdk_sampledict dictionary SOURCE FOLDER NAME [OTHER]\n"
        "       pdk_sampledict description SOURCE TARGET\n");
    return 2;
}
