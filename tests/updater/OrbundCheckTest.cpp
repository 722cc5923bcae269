// The check from the server or the download folder to the installed files: signatures, the
// outcomes an interactive user is told, and the offer loop.

#include "updater/UpdateCheck.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Sandbox.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateFormat.h"
#include "updater/UpdateSettings.h"

#include "platform/base/Utf.h"
#include "platform/crypto/Signature.h"
#include "platform/proc/ProcessTable.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orbund;
using namespace orbundtest;
using testsupport::LoopbackHttpServer;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kOwnVersion = updateformat::PackVersion(1, 0, 0, 0);
// Lies far in the future, so the packaged file is newer than the words.lld that SetUp writes with
// the current time.
constexpr std::uint32_t kNew = updateformat::PackTimeStamp(2099, 6, 1, 10, 0);

// Reads the signing key as hex text and strips the line end, which is not part of the number. If
// the text is not a valid key, value() throws and the test fails.
SignatureSecretKey SampleKey()
{
    std::string hex = ReadFile(PDK_SAMPLE_SIGNING_KEY);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
        hex.pop_back();
    return SignatureKeyFromHex<kSignatureSecretKeySize>(hex).value();
}

// Returns the detached signature as a string, ready to be served or written as a .sig file.
// Passing another key gives a well-formed signature from a signer that is not in the trusted list.
std::string Sign(const std::string& bytes, const SignatureSecretKey& key = SampleKey())
{
    const SignatureBytes signature = SignatureSign(Bytes(bytes), key);
    return std::string(signature.begin(), signature.end());
}

// Plays the user: it answers from preset values without waiting and notes what it was asked and
// told. Assigning {} clears the notes and puts the answers back to their defaults between two
// checks.
class RecordingUi : public CheckUi {
public:
    int Offer(const std::vector<UpdateRecord>& records) override
    {
        offers.push_back(records.size());
        return offerAnswer;
    }
    // The preset answer counts only where the message can be cancelled; otherwise OK is the one
    // possible reply. The text added to the message is kept both as the latest and in order.
    int Message(int id, int caption, const std::u16string& after, bool cancel) override
    {
        messages.push_back(id);
        (void)caption;
        lastAfter = after;
        afters.push_back(after);
        return cancel ? cancelAnswer : kStringOk;
    }
    void Error(const std::u16string& text) override { errors.push_back(WideToUtf8(text)); }

    // With the default 0 the check goes on to download and install what was offered.
    int offerAnswer = 0;
    int cancelAnswer = kStringOk;
    std::vector<std::size_t> offers;
    std::vector<int> messages;
    std::vector<std::string> errors;
    std::u16string lastAfter;
    std::vector<std::u16string> afters;
};

// The update record the tests share. FILE is the package name that is fetched, PATH leads to the
// product folder that SetUp registers under PDK5, and APPL names the program that must not be
// running during the installation.
const std::string kRecord
    = "ID=PDK5\r\nNAME_en=Dictionary 5\r\nDESC_en=Fixes\r\nFILE=pdk502.bin\r\n"
      "PATH=$PDK5\r\nTYPE=update\r\nSYST=win\r\nAPPL=Pandrik\r\n";

// Gives each test a sandbox with a registered product, a download folder, a package that replaces
// words.lld, and a matching description. A test serves or stores these files, calls Check, and
// then looks at the ui's notes and at words.lld.
class OrbundCheck : public ::testing::Test {
protected:
    OrbundCheck()
        : sandbox(NoData())
    {
    }

    // Static because the constructor calls it while the members are still being initialized.
    static testsupport::Sandbox::Options NoData()
    {
        testsupport::Sandbox::Options options;
        options.sampleData = false;
        return options;
    }

    void SetUp() override
    {
        product = sandbox.Root() + "/pdk";
        program = sandbox.Root() + "/program";
        downloads = sandbox.Root() + "/updates";
        fs::create_directories(product);
        fs::create_directories(program);
        fs::create_directories(downloads);
        // The marker for an untouched installation: a test that expects no installation looks for
        // this text afterwards.
        WriteFile(product + "/words.lld", "old words");
        // Registers the product's folder and id and sets the download folder, so that the check
        // finds them through the registry as it would outside a test.
        ASSERT_TRUE(sandbox.Seed({
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"InstDir",
                Utf8ToWide(product)},
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"ProductId", u"PDK5"},
            {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"DirDown", Utf8ToWide(downloads)},
        }));
        package = Package({{"words.lld", Bytes("new words"), kNew}});
        description = BuildUpdateDescription("1.0.0.0", "Orbund.bin", kRecord).value();
        // An empty process table, so that neither programs running on the machine nor entries left
        // by an earlier test can block an installation.
        ProcessTableSetForTests({});
    }

    std::string PackageBytes() const { return std::string(package.begin(), package.end()); }

    // Builds what the server offers: description, package and their signatures. An empty signature
    // leaves its route out, so the server does not know the file at all, which differs from
    // serving an empty one.
    std::vector<LoopbackHttpServer::Route> Routes(
        const std::string& descriptionSig, const std::string& packageSig)
    {
        std::vector<LoopbackHttpServer::Route> routes;
        routes.push_back({"/updates/config.txt", description});
        if (!descriptionSig.empty())
            routes.push_back({"/updates/config.txt.sig", descriptionSig});
        routes.push_back({"/updates/pdk502.bin", PackageBytes()});
        if (!packageSig.empty())
            routes.push_back({"/updates/pdk502.bin.sig", packageSig});
        return routes;
    }

    // Runs one complete check the way the program would, with the given hosts as the defaults.
    // Options 15 sets the four lowest bits; tests switch an option off by subtracting its bit,
    // which works because the bit is set in 15.
    int Check(const std::string& hosts, bool interactive = true, int options = 15)
    {
        // Read on each call, so values a test seeds between two checks take effect. The options
        // are set afterwards, since reading could otherwise replace them.
        settings.Read(program);
        settings.SetNumber("Options", options);
        CheckContext context;
        context.settings = &settings;
        context.programPath = program + "/Orbund.exe";
        context.programFolder = program;
        context.ownVersion = kOwnVersion;
        context.defaultHosts = hosts;
        context.journalPath = sandbox.Root() + "/state/install.journal";
        // Shorter than the five seconds for which the silent server of a later test holds back its
        // answer, so that the check gives up first.
        context.timeoutMs = 2000;
        // A fixed time, so whether a check is due does not depend on the clock: a next check at
        // 5000 still lies ahead.
        context.now = 1000;
        context.ui = &ui;
        return RunCheck(context, interactive);
    }

    // The port is part of the host text because the server does not listen on the usual one.
    std::string Host(const LoopbackHttpServer& server) const
    {
        return server.Host() + ":" + std::to_string(server.Port());
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testsupport::Sandbox sandbox;
    std::string product, program, downloads;
    std::vector<std::uint8_t> package;
    std::string description;
    Settings settings;
    RecordingUi ui;
};

} // namespace

TEST_F(OrbundCheck, ASignedUpdateIsOfferedDownloadedAndInstalled)
{
    LoopbackHttpServer server(Routes(Sign(description), Sign(PackageBytes())));
    EXPECT_EQ(Check(Host(server)), kCheckDone);
    // One offer with one record in it.
    EXPECT_EQ(ui.offers, std::vector<std::size_t> {1});
    EXPECT_EQ(ui.messages, std::vector<int> {kStringInstalled});
    EXPECT_EQ(ReadFile(product + "/words.lld"), "new words");
    EXPECT_FALSE(fs::exists(downloads + "/pdk502.bin")); // option bit 8 deletes it after
    EXPECT_FALSE(fs::exists(downloads + "/pdk502.bin.sig"));
    EXPECT_FALSE(fs::exists(downloads + "/pdk502.bin.part"));
    // Without bit 8 the verified package stays, with its signature.
    WriteFile(product + "/words.lld", "old words");
    // Back to the starting state, so that the second check has something to install and its
    // messages are not mixed with the first.
    ui = {};
    // 15 - 8 = 7: the other three options stay on.
    EXPECT_EQ(Check(Host(server), true, 15 - kOptionDeletePackage), kCheckDone);
    EXPECT_EQ(ReadFile(downloads + "/pdk502.bin"), PackageBytes());
    EXPECT_EQ(ReadFile(downloads + "/pdk502.bin.sig"), Sign(PackageBytes()));
}

// Each case spoils one link of the chain from description to package and leaves the rest valid.
// Whatever the mode, the old file must stay and neither the package nor its partial download may
// remain in the download folder.
TEST_F(OrbundCheck, NothingUnsignedIsInstalled)
{
    SignaturePublicKey otherPublic {};
    SignatureSecretKey otherSecret {};
    // A fresh pair makes a signature that is correct in itself, so the refusal must come from the
    // key not being in the list.
    SignatureNewKeyPair(otherPublic, otherSecret);
    std::string flippedSignature = Sign(PackageBytes());
    // XOR with 1 changes a single bit and leaves the length as it was.
    flippedSignature[10] = char(flippedSignature[10] ^ 1);
    std::string flippedPackage = PackageBytes();
    const std::string goodPackageSig = Sign(PackageBytes());
    flippedPackage[flippedPackage.size() - 3] = char(flippedPackage[flippedPackage.size() - 3] ^ 1);
    std::string flippedDescription = description;
    // The damaged copy is served with the signature of the untouched description.
    flippedDescription.back() = char(flippedDescription.back() ^ 1);
    struct Case {
        const char* what;
        std::string description;
        std::string descriptionSig;
        std::string package;
        std::string packageSig;
        int message; // the interactive user's message
    };
    const Case cases[] = {
        {"no description signature", description, "", PackageBytes(), goodPackageSig,
            kStringDamagedDescription},
        {"a bit flipped in the description", flippedDescription, Sign(description), PackageBytes(),
            goodPackageSig, kStringDamagedDescription},
        {"no package signature", description, Sign(description), PackageBytes(), "",
            kStringNotVerified},
        {"a bit flipped in the package", description, Sign(description), flippedPackage,
            goodPackageSig, kStringNotVerified},
        {"a bit flipped in the signature", description, Sign(description), PackageBytes(),
            flippedSignature, kStringNotVerified},
        {"the signature of another file", description, Sign(description), PackageBytes(),
            Sign(description), kStringNotVerified},
        {"a key not in the list", description, Sign(description), PackageBytes(),
            Sign(PackageBytes(), otherSecret), kStringNotVerified},
    };
    for (const bool interactive : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (interactive ? " (interactive)" : " (automatic)"));
            std::vector<LoopbackHttpServer::Route> routes;
            routes.push_back({"/updates/config.txt", c.description});
            if (!c.descriptionSig.empty())
                routes.push_back({"/updates/config.txt.sig", c.descriptionSig});
            routes.push_back({"/updates/pdk502.bin", c.package});
            if (!c.packageSig.empty())
                routes.push_back({"/updates/pdk502.bin.sig", c.packageSig});
            // A new server for each case, living until the end of the pass, so no route from one
            // case can answer in another.
            LoopbackHttpServer server(routes);
            ui = {};
            Check(Host(server), interactive);
            EXPECT_EQ(ReadFile(product + "/words.lld"), "old words");
            EXPECT_FALSE(fs::exists(downloads + "/pdk502.bin"));
            EXPECT_FALSE(fs::exists(downloads + "/pdk502.bin.part"));
            // An automatic check offers what it read, but says nothing about failures of its own.
            if (interactive || c.message == kStringNotVerified) {
                // The first two cases fail at the description, which an automatic check keeps to
                // itself. The other five fail at the package and are told in both modes.
                EXPECT_EQ(ui.messages, std::vector<int> {c.message});
            } else {
                EXPECT_TRUE(ui.messages.empty());
            }
        }
    }
}

// Separates two results: kCheckNoSource when no description could be fetched, and kCheckDone when
// one was read but held nothing to install. An interactive user hears of either in one message, an
// automatic check stays silent.
TEST_F(OrbundCheck, AFailedCheckSaysSo)
{
    LoopbackHttpServer::Route silent {
        "/updates/config.txt", "", LoopbackHttpServer::Behaviour::Silent};
    LoopbackHttpServer::Options options;
    // Longer than the 2000 milliseconds Check allows, so the check ends by its own timeout.
    options.silenceMilliseconds = 5000;
    LoopbackHttpServer silentServer({silent}, options);
    // No routes at all, so each request is answered with 404.
    LoopbackHttpServer empty({});
    const std::string older = BuildUpdateDescription("0.9.0.0", "Orbund.bin", kRecord).value();
    LoopbackHttpServer olderServer(
        {{"/updates/config.txt", older}, {"/updates/config.txt.sig", Sign(older)}});
    // Also signed and of the current version, but its one record names a product that is not
    // installed in the sandbox.
    const std::string none = BuildUpdateDescription("1.0.0.0", "Orbund.bin", "ID=XYZ\r\n").value();
    LoopbackHttpServer noneServer(
        {{"/updates/config.txt", none}, {"/updates/config.txt.sig", Sign(none)}});
    struct Case {
        const char* what;
        std::string hosts;
        int result;
        int message;
    };
    const Case cases[] = {
        {"no host configured", "", kCheckNoSource, kStringNoServerConfigured},
        {"no server listening", "127.0.0.1:1", kCheckNoSource, kStringNoServer},
        {"404", Host(empty), kCheckNoSource, kStringNoServer},
        {"silence", Host(silentServer), kCheckNoSource, kStringNoServer},
        {"an older description", Host(olderServer), kCheckDone, kStringNothingToOffer},
        {"nothing applies", Host(noneServer), kCheckDone, kStringNothingToOffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = {};
        EXPECT_EQ(Check(c.hosts), c.result);
        EXPECT_EQ(ui.messages, std::vector<int> {c.message});
        // The same source once more as an automatic check, with the notes cleared so that the
        // interactive message does not count.
        ui = {};
        Check(c.hosts, false);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// An automatic check may be held back by its option or by the time of the next check. In both
// cases it must end before the server sees a request.
TEST_F(OrbundCheck, TheAutomaticGateComesBeforeAnyConnection)
{
    LoopbackHttpServer server(Routes(Sign(description), Sign(PackageBytes())));
    EXPECT_EQ(Check(Host(server), false, 15 - kOptionAutomatic), kCheckNotDue);
    // The next check is due at 5000, while Check runs at 1000.
    ASSERT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"NextChk", u"5000"}}));
    EXPECT_EQ(Check(Host(server), false), kCheckNotDue);
    // Covers both checks above, as they used the same server.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(ui.offers.empty());
}

TEST_F(OrbundCheck, ARunningProgramBlocksUntilClosedOrCancelled)
{
    LoopbackHttpServer server(Routes(Sign(description), Sign(PackageBytes())));
    ProcessRecord running;
    running.id = 4242;
    running.executable = Utf8ToWide(product + "/Pandrik.exe");
    ProcessTableSetForTests({running});
    // The process table does not change during the check, so the program stays there, and Cancel
    // is the answer that ends the check.
    ui.cancelAnswer = kStringCancel;
    // A cancelled installation still counts as a finished check, because the source was reached
    // and read.
    EXPECT_EQ(Check(Host(server)), kCheckDone);
    EXPECT_EQ(ui.messages, std::vector<int> {kStringProgramsRunning});
    // The program is listed by its name without folder or extension, on a line of its own.
    EXPECT_EQ(ui.lastAfter, u"\nPandrik");
    EXPECT_EQ(ReadFile(product + "/words.lld"), "old words");
}

// Decides by the path of the running program whether it belongs to the installation about to be
// changed. A program in the product folder or below it blocks, with or without .exe; where the
// path is unknown, the check assumes the worst and blocks too.
TEST_F(OrbundCheck, OnlyTheProgramRunFromTheInstallFolderBlocks)
{
    LoopbackHttpServer server(Routes(Sign(description), Sign(PackageBytes())));
    // The folder "pdk-old" begins with the same letters as "pdk", so a plain comparison of
    // beginnings would block wrongly; the match has to end at a folder boundary.
    const struct {
        std::string executable; // as the process table names it
        bool blocks;
    } cases[] = {
        {fs::canonical(product).string() + "/Pandrik", true},
        {product + "/sub/Pandrik.exe", true},
        {"Pandrik.exe", true}, // another user's: its path is unknown
        {sandbox.Root() + "/other/Pandrik", false}, // another installation
        {sandbox.Root() + "/pdk-old/Pandrik.exe", false}, // a folder whose name only begins alike
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.executable);
        // The cases that do not block install the new file, so the old one is put back before each
        // pass.
        WriteFile(product + "/words.lld", "old words");
        ProcessRecord running;
        running.id = 4242;
        running.executable = Utf8ToWide(entry.executable);
        ProcessTableSetForTests({running});
        ui = {};
        // Set after the notes are cleared, since that also puts the answer back to OK.
        ui.cancelAnswer = kStringCancel;
        EXPECT_EQ(Check(Host(server)), kCheckDone);
        EXPECT_EQ(ui.messages,
            std::vector<int> {entry.blocks ? kStringProgramsRunning : kStringInstalled});
        EXPECT_EQ(ReadFile(product + "/words.lld"), entry.blocks ? "old words" : "new words");
    }
}

TEST_F(OrbundCheck, TheFolderSourceTakesOnlySignedPackages)
{
    // No server description is involved here, so the package has to carry the update record in its
    // own descriptor.
    const std::vector<std::uint8_t> withDescriptor
        = Package({{"words.lld", Bytes("folder words"), kNew}}, {}, kOwnVersion, kRecord);
    WriteBytes(downloads + "/pdk502.bin", withDescriptor);
    // No hosts and the internet option off: the download folder is the one source left.
    EXPECT_EQ(Check("", true, 15 - kOptionInternet), kCheckDone);
    EXPECT_EQ(ui.messages, std::vector<int> {kStringNothingToOffer}); // unsigned: ignored
    // The same package again, now with its signature beside it, which is the sole difference
    // between being ignored and being installed.
    WriteFile(downloads + "/pdk502.bin.sig",
        Sign(std::string(withDescriptor.begin(), withDescriptor.end())));
    ui = {};
    EXPECT_EQ(Check("", true, 15 - kOptionInternet), kCheckDone);
    EXPECT_EQ(ui.messages, std::vector<int> {kStringInstalled});
    EXPECT_EQ(ReadFile(product + "/words.lld"), "folder words");
}

// A package that has a signature but does not match it is reported even by an automatic check,
// unlike one without a signature, which counts as nothing to offer.
TEST_F(OrbundCheck, ADamagedPackageInTheFolderIsReportedByEitherCheck)
{
    const std::vector<std::uint8_t> good
        = Package({{"words.lld", Bytes("folder words"), kNew}}, {}, kOwnVersion, kRecord);
    const std::string goodBytes(good.begin(), good.end());
    std::string flipped = goodBytes;
    // One bit changed in the middle, with the length unchanged.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    struct Case {
        const char* what;
        std::string bytes;
        bool interactive;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"damaged, automatic", flipped, false, {kStringNotVerified}},
        {"damaged, interactive", flipped, true, {kStringNotVerified, kStringNothingToOffer}},
        {"cut short, automatic", goodBytes.substr(0, goodBytes.size() / 2), false,
            {kStringNotVerified}},
        // Nothing to report: the automatic check stays quiet.
        {"no package, automatic", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there is no error, so this also holds for the first case.
        fs::remove(downloads + "/pdk502.bin");
        fs::remove(downloads + "/pdk502.bin.sig");
        if (!c.bytes.empty()) {
            WriteFile(downloads + "/pdk502.bin", c.bytes);
            // The signature belongs to the undamaged bytes, so a changed or shortened package
            // cannot match it.
            WriteFile(downloads + "/pdk502.bin.sig", Sign(goodBytes));
        }
        ui = {};
        Check("", c.interactive, 15 - kOptionInternet);
        // The interactive check adds that nothing is left to offer; the automatic one stops after
        // the report.
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(ReadFile(product + "/words.lld"), "old words");
        // The file's name stands on a line of its own under the sentence.
        if (!c.messages.empty()) {
            EXPECT_EQ(ui.afters.front(), u"\npdk502.bin");
        }
    }
    // Several damaged packages are told in one message worded for many, each on its own line.
    WriteFile(downloads + "/pdk501.bin", flipped);
    WriteFile(downloads + "/pdk501.bin.sig", Sign(goodBytes));
    WriteFile(downloads + "/pdk502.bin", flipped);
    WriteFile(downloads + "/pdk502.bin.sig", Sign(goodBytes));
    ui = {};
    Check("", false, 15 - kOptionInternet);
    EXPECT_EQ(ui.messages, std::vector<int> {kStringSeveralNotVerified});
    EXPECT_EQ(ui.afters, std::vector<std::u16string> {u"\npdk501.bin\npdk502.bin"});
    // Beside a damaged package a good one is still offered and installed.
    WriteFile(downloads + "/pdk502.bin", goodBytes);
    WriteFile(downloads + "/pdk502.bin.sig", Sign(goodBytes));
    ui = {};
    EXPECT_EQ(Check("", false, 15 - kOptionInternet), kCheckDone);
    // The damaged package is reported first, then the good one is installed.
    EXPECT_EQ(ui.messages, (std::vector<int> {kStringNotVerified, kStringInstalled}));
    EXPECT_EQ(ReadFile(product + "/words.lld"), "folder words");
}

// The settings file counts as a whole or not at all. Without CONF, or with SERV given twice, the
// host, path and file name all fall back to their defaults, even though other lines were readable.
TEST_F(OrbundCheck, ServerSettingsFile)
{
    struct Case {
        const char* file;
        std::string hosts, path, conf;
    };
    const Case cases[] = {
        {"SERV=http://a|b:81\nPATH=/u/\nCONF=c.txt\n", "a|b:81", "/u/", "c.txt"},
        {"SERV=a\r\nPATH=/u/\r\n", "default", "/updates/", "config.txt"},
        {"SERV=a\nPATH=/u/\nCONF=c\nSERV=b\n", "default", "/updates/", "config.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(program + "/Orbund.cfg", c.file);
        // The function gets the path of the program and finds Orbund.cfg in the same folder.
        const ServerSettings read = ReadServerSettings(program + "/Orbund.exe", "default");
        EXPECT_EQ(ParseHostList(read.hosts).size(), ParseHostList(c.hosts).size());
        EXPECT_EQ(read.path, c.path);
        EXPECT_EQ(read.file, c.conf);
    }
}

// Checks the sample files delivered with the project against the real list of trusted keys, which
// shows that they and the key still belong together. It fails if a sample is changed without being
// signed again.
TEST_F(OrbundCheck, TheSampleUpdateFolderIsSignedWithTheSampleKey)
{
    // The package goes into the download folder with its signature, because a package without one
    // would be ignored.
    for (const char* name : {"pdk502.bin", "pdk502.bin.sig"})
        fs::copy_file(std::string(PDK_SAMPLE_UPDATES) + "/" + name, downloads + "/" + name);
    std::uint32_t version = 0;
    ASSERT_TRUE(ParseVersion(PDK_PROJECT_VERSION, version));
    settings.Read(program);
    // Internet off, so the sample is taken from the download folder and no hosts are needed.
    settings.SetNumber("Options", 15 - kOptionInternet);
    CheckContext context;
    context.settings = &settings;
    context.programPath = program + "/Orbund.exe";
    context.programFolder = program;
    context.ownVersion = version;
    context.journalPath = sandbox.Root() + "/state/install.journal";
    context.now = 1000;
    context.ui = &ui;
    EXPECT_EQ(RunCheck(context, true), kCheckDone);
    EXPECT_EQ(ui.offers, std::vector<std::size_t> {1});
    EXPECT_EQ(ui.messages, std::vector<int> {kStringInstalled});
    // The sample brings a file of its own, so the proof of installation is its text and not
    // words.lld.
    EXPECT_NE(ReadFile(product + "/update-notes.txt").find("update 5.0.2"), std::string::npos);
    // The description verifies too.
    const std::string description = ReadFile(std::string(PDK_SAMPLE_UPDATES) + "/config.txt");
    const std::string signature = ReadFile(std::string(PDK_SAMPLE_UPDATES) + "/config.txt.sig");
    // The signature covers the exact bytes of the file, so even a changed line end in config.txt
    // would fail here.
    EXPECT_TRUE(VerifiedByTrustedKey(Bytes(description), Bytes(signature)));
}
