// What the update center reads from its server or download folder, from untrusted bytes; the
// first byte picks the reader: the HTTP reply (header, then its body read as the description),
// the description as stored, plain record text (scrambled here into a description, so that
// mutations reach the record parser behind the scramble), or a package archive, walked entry by
// entry. Every name a record or an archive carries is then taken as the installer takes it.
#include "fuzz/FuzzSupport.h"
#include "updater/UpdateDescription.h"
#include "updater/UpdateFormat.h"
#include "updater/UpdateHttp.h"
#include "updater/UpdatePackage.h"

#include <string>
#include <string_view>

namespace {

using namespace orbund;

constexpr std::uint32_t kOwnVersion = updateformat::PackVersion(1, 0, 0, 0);

const DescriptionEnvironment& Environment(bool medium)
{
    static const DescriptionEnvironment installed = [] {
        DescriptionEnvironment environment;
        environment.ownVersion = kOwnVersion;
        environment.products = {{"PDK5", "de", "Pandrik 5"}, {"TSL5", "", "Tessil"}};
        environment.languages = {"en", "de"};
        environment.systemName = "winXP";
        environment.resolve = ResolvePathExpression;
        environment.fileVersion = [](const std::string&) { return kOwnVersion; };
        return environment;
    }();
    static const DescriptionEnvironment fromMedium = [] {
        DescriptionEnvironment environment = installed;
        environment.medium = true;
        environment.mediumFolder = fuzzsupport::ScratchFolder() + "/medium/";
        environment.mediumAppl = "PDK5";
        return environment;
    }();
    return medium ? fromMedium : installed;
}

void TakeNames(const Description& description)
{
    DownloadLocalName(description.ownPackage);
    for (const UpdateRecord& record : description.records) {
        for (const std::string& file : record.files)
            DownloadLocalName(file);
        for (const Dependency& dependency : record.dependencies)
            DownloadLocalName(dependency.package);
        for (const auto& [from, to] : record.renames) {
            IsSafeRelativeName(from);
            IsSafeRelativeName(to);
            DerivedName(to, "-tmp");
        }
    }
}

void ReadAsDescription(std::string_view bytes, bool medium)
{
    Description description;
    if (ReadDescription(bytes, Environment(medium), description) == kDescriptionRead)
        TakeNames(description);
}

void ReadReply(std::string_view bytes)
{
    const auto end = FindHeaderEnd(bytes.substr(0, kMaxReplyHeader));
    if (!end)
        return;
    const HttpReplyHeader header = ParseReplyHeader(bytes.substr(0, end->first));
    if (header.status == 200)
        ReadAsDescription(bytes.substr(end->first + end->second), false);
}

// The scramble is its own inverse: unscrambling plain text stores it.
std::string Scrambled(std::string_view plain)
{
    return "1.0.0.0\r\nOrbund.bin\r\n" + UnscrambleBody(plain);
}

void WalkArchive(std::span<const std::uint8_t> bytes)
{
    const std::string path = fuzzsupport::WriteScratch("package.bin", bytes);
    if (const auto descriptor = ReadPackageDescriptor(path)) {
        std::vector<UpdateRecord> records;
        ParseRecords(descriptor->text, Environment(false), records);
    }
    std::size_t entries = 0;
    WalkPackage(path, [&](const WalkStep& step) {
        if (step.mode != kWalkFirstChunk)
            return int(kWalkGoOn);
        IsSafeRelativeName(step.name);
        // Every third entry skipped by its stored position, as the installer skips one it keeps.
        return ++entries % 3 == 0 ? int(kWalkSkip) : int(kWalkGoOn);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > kMaxDescription)
        return -1;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        ReadReply(rest);
        break;
    case 1:
        ReadAsDescription(rest, data[0] & 4);
        break;
    case 2:
        ReadAsDescription(Scrambled(rest), data[0] & 4);
        break;
    default:
        WalkArchive({data + 1, size - 1});
        break;
    }
    return 0;
}
