/*
 * Checks how a loader finds entries by name in packed container files and where it takes its
 * settings text from. Fixtures build a container and an empty folder in a temporary directory, and
 * the loader gets both paths when it is constructed. Reads then go either through a plain name or
 * through a container name plus an entry name. The status codes matter in these tests: 0 is a
 * successful read, -1 means no container is known under that name, and -2 means the container is
 * there but the entry is not. Further tests cover damaged files, borrowed containers and names
 * that would leave the container.
 */
#include "framework/base/CKvDirMBXLoader.h"

#include "engine/files/LdContainer.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/ContentType.h"
#include "platform/base/Utf.h"
#include "tests/framework/base/SkinFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using skinfixture::SampleFiles;
using skinfixture::SkinFile;

// Serves as a byte count for entry buffers and as a count of WCHAR units for settings text. It has
// to exceed the largest sample entry, because a read into a smaller buffer is refused.
constexpr INT kCapacity = 4096;

// Builds the string from the reported size, not up to a terminator, so zero bytes inside an entry
// take part in the comparison. The size must not be negative, as the cast would turn it into a
// huge length.
std::string Text(const BYTE* bytes, INT size)
{
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

// A skin folder (possibly without "settings.cnf") beside the packed skin container.
struct SkinSetup {
    testsupport::TempDir temp;
    std::u16string container;
    std::u16string folder;

    // The folder is created without a settings file, so settings come from the container until a
    // test writes one. Its path keeps the trailing slash because it is used as a prefix for file
    // names.
    explicit SkinSetup(const std::vector<SkinFile>& files = SampleFiles())
    {
        container = skinfixture::BuildContainer(temp, "skin", files);
        std::filesystem::create_directories(temp.File("folder"));
        folder = temp.WideFile("folder/");
    }
};

std::u16string SettingsOf(CKvDirMBXLoader& loader, INT readSize = kCapacity)
{
    // The '?' fill leaves no zero in the buffer beforehand. The returned string therefore ends
    // where GetSettingsText put its terminator, which it must write even when there are no
    // settings.
    std::vector<WCHAR> text(kCapacity, u'?');
    loader.GetSettingsText(text.data(), kCapacity, readSize);
    return text.data();
}

TEST(CKvDirMBXLoader, ReadsEveryPackedFileByNameWithItsType)
{
    SkinSetup setup;
    CKvDirMBXLoader loader(setup.folder.c_str(), setup.container.c_str());
    for (const SkinFile& file : SampleFiles()) {
        SCOPED_TRACE(file.name);
        const std::u16string name = Utf8ToWide(file.name);
        BYTE buffer[kCapacity];
        // A size no read can report, so a call that succeeds without storing the size is noticed.
        INT size = -7;
        ContentType type;
        ASSERT_TRUE(loader.ReadFile(name.c_str(), &type, buffer, &size, kCapacity));
        EXPECT_EQ(Text(buffer, size), file.bytes);
        if (file.mime) {
            const std::u16string mime = Utf8ToWide(file.mime);
            // The loader hands out the part after the slash: for "text/css" the slash is at index
            // 4, and substr(5) gives "css".
            EXPECT_EQ(std::u16string(type.subtype.get()), mime.substr(mime.find(u'/') + 1));
            EXPECT_GT(type.typeNumber, 0);
        } else {
            EXPECT_EQ(type.typeNumber, 0);
            EXPECT_EQ(type.subtype, nullptr);
        }

        BYTE code = 0xFF;
        size = 0;
        // This call reports success as 0 while ReadFile returns true, so the two results must not
        // be tested the same way. The container passed to the constructor is known here under its
        // full path.
        EXPECT_EQ(loader.ReadFromContainer(
                      setup.container.c_str(), name.c_str(), &code, buffer, &size, kCapacity),
            0);
        EXPECT_EQ(Text(buffer, size), file.bytes);
        EXPECT_EQ(MimeTypeOfCode(code) != nullptr, file.mime != nullptr);
        EXPECT_EQ(loader.ReadFromContainer(u"", name.c_str(), &code, buffer, &size, kCapacity), 0);
        EXPECT_TRUE(loader.ReadFromAny(nullptr, name.c_str(), &code, buffer, &size, kCapacity));
    }
}

// Walks the unpacked source folder and expects each regular file to come back from the packed
// container byte for byte, which ties the build step's packing to the loader's reading.
TEST(CKvDirMBXLoader, ReadsTheSkinPackedAtBuildTime)
{
    const std::filesystem::path folder(PDK_TEST_SKIN_FOLDER);
    const std::u16string container = Utf8ToWide(PDK_TEST_SKIN_CONTAINER);
    CKvDirMBXLoader loader(u"", container.c_str());
    int files = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
        if (!file.is_regular_file())
            continue;
        // Entry names are relative to the skin folder and use forward slashes, which
        // generic_string gives on every platform.
        const std::string name = std::filesystem::relative(file.path(), folder).generic_string();
        SCOPED_TRACE(name);
        BYTE buffer[kCapacity];
        INT size = 0;
        ASSERT_TRUE(loader.ReadFile(Utf8ToWide(name).c_str(), nullptr, buffer, &size, kCapacity));
        const std::vector<std::uint8_t> bytes = skinfixture::ReadBytes(file.path().string());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + size), bytes);
        ++files;
    }
    // Guards against a wrong or empty folder, where the loop would check nothing and the test
    // would still pass.
    EXPECT_GE(files, 3);

    // Without a skin folder the settings come from the container, in the store's line format.
    CKvConfigFile store;
    EXPECT_EQ(store.ApplySettingsText(SettingsOf(loader).c_str()), 2);
    // Taken from the low byte upwards, the value is ff, 00, 80, the same order as the text form
    // "ff-0-80" used in the settings test below.
    EXPECT_EQ(store.GetColor(u"back", 0), 0x8000FFu);
    const KvWideText regKey(store.DupString(u"application", u"reg_key"));
    EXPECT_EQ(std::u16string(regKey.get()), u"Software\\Pandrik");
}

TEST(CKvDirMBXLoader, MissingEntriesAndContainersFailCleanly)
{
    SkinSetup setup;
    CKvDirMBXLoader loader(setup.folder.c_str(), setup.container.c_str());
    // Deliberately smaller than the "skin" entry, so the same buffer also serves the oversized
    // read at the end.
    BYTE buffer[16];
    INT size = 0;
    BYTE code = 0;
    const std::u16string tooLong(300, u'a');
    struct Case {
        const char* what;
        const WCHAR* name;
    };
    // Entry names are matched with their exact capitals, unlike the settings file in the folder,
    // which is found in any case. Names that climb out, are absolute or are too long give the same
    // result as an absent entry, so callers cannot tell them apart by the code.
    const Case cases[] = {
        {"absent entry", u"images/none.gif"},
        {"capitals differ", u"images/logo.bmp"},
        {"empty name", u""},
        {"climbs out", u"../skin"},
        {"climbs out in the middle", u"images/../skin"},
        {"absolute", u"/skin"},
        {"absolute, backslash", u"\\skin"},
        {"drive", u"C:\\skin"},
        {"too long", tooLong.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts a non-zero byte in place so the check after the failed read proves that the loader
        // wrote a zero there, and that old content is not mistaken for an entry.
        buffer[0] = 'x';
        EXPECT_FALSE(loader.ReadFile(c.name, nullptr, buffer, &size, sizeof buffer));
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(loader.ReadFromContainer(u"", c.name, &code, buffer, &size, sizeof buffer), -2);
        EXPECT_EQ(loader.ReadFromContainer(
                      setup.container.c_str(), c.name, &code, buffer, &size, sizeof buffer),
            -2);
    }
    // The container lookup comes before the entry lookup: "skin" exists, but the unknown container
    // name already decides the result, so this is -1 and not -2.
    EXPECT_EQ(loader.ReadFromContainer(u"other", u"skin", &code, buffer, &size, sizeof buffer), -1);
    EXPECT_EQ(loader.ReadFromSoundContainer(u"", u"skin", &code, buffer, &size, sizeof buffer), -1);
    // An entry larger than the buffer is not read at all, never cut or overrun.
    EXPECT_FALSE(loader.ReadFile(u"skin", nullptr, buffer, &size, sizeof buffer));
    EXPECT_EQ(buffer[0], 0);
    // A null name and a capacity of zero are both refused with a plain false.
    EXPECT_FALSE(loader.ReadFile(nullptr, nullptr, buffer, &size, sizeof buffer));
    EXPECT_FALSE(loader.ReadFile(u"skin", nullptr, buffer, &size, 0));
}

TEST(CKvDirMBXLoader, SettingsFileOfTheFolderWinsOverTheContainerEntry)
{
    SkinSetup setup;
    const std::string folder = setup.temp.File("folder/");
    // Must stay equal to the "settings.cnf" entry that the sample files pack, since the fallback
    // cases compare against it.
    const std::u16string entry = u"[colors]\nback=ff-0-80\n";
    struct Case {
        const char* what;
        std::optional<std::string> file; // nullopt: no "settings.cnf"
        std::u16string expected;
    };
    // A file that is empty or begins with a zero byte counts as having no settings, so the
    // container entry is used. The explicit length 4 keeps the leading zero in the string; without
    // it the literal would end at once. In the last case the three file characters \'e are decoded
    // to one letter.
    const Case cases[] = {
        {"no file", std::nullopt, entry},
        {"file", "[a]\nb=c\n", u"[a]\nb=c\n"},
        {"empty file", "", entry},
        {"file beginning with a zero byte", std::string("\0[a]", 4), entry},
        {"engine text decoded", "x=\\'e", u"x=\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder, so the file of the previous case has to go first. Removing a
        // file that does not exist is not an error here.
        std::filesystem::remove(folder + "settings.cnf");
        if (c.file)
            skinfixture::WriteFile(folder + "settings.cnf", *c.file);
        CKvDirMBXLoader loader(setup.folder.c_str(), setup.container.c_str());
        EXPECT_EQ(SettingsOf(loader), c.expected);
    }

    // The file is found whatever the case of its name.
    std::filesystem::remove(folder + "settings.cnf");
    skinfixture::WriteFile(folder + "Settings.CNF", "[x]\ny=z\n");
    {
        CKvDirMBXLoader loader(setup.folder.c_str(), setup.container.c_str());
        EXPECT_EQ(SettingsOf(loader), u"[x]\ny=z\n");
    }
    // Where file names are case-sensitive, this file and the lower-case one written next could
    // exist side by side, and it would be unclear which one the loader picked.
    std::filesystem::remove(folder + "Settings.CNF");

    // A file larger than the read size is cut to it, terminator included.
    skinfixture::WriteFile(folder + "settings.cnf", std::string(100, 'a'));
    CKvDirMBXLoader loader(setup.folder.c_str(), setup.container.c_str());
    // The file holds 100 characters. A read size of 10 yields 9 of them plus the terminator, and a
    // read size of 100 yields 99, so a file exactly as long as the read size still loses its last
    // character.
    EXPECT_EQ(SettingsOf(loader, 10), std::u16string(9, u'a'));
    EXPECT_EQ(SettingsOf(loader, 100), std::u16string(99, u'a'));
    std::vector<WCHAR> small(5, u'?');
    // Here the destination is the tighter limit: five units hold four characters and the
    // terminator, whatever the read size allows.
    loader.GetSettingsText(small.data(), 5, kCapacity);
    EXPECT_EQ(std::u16string(small.data()), u"aaaa");
}

TEST(CKvDirMBXLoader, SettingsWithoutFileOrEntryAreEmpty)
{
    SkinSetup setup({{"skin", "<skin/>", nullptr}});
    // A folder name that fills the whole directory field: the file name is never appended to it.
    const std::u16string longFolder = setup.folder + std::u16string(400, u'd') + u"/";
    for (const std::u16string& folder : {setup.folder, longFolder, std::u16string()}) {
        CKvDirMBXLoader loader(folder.c_str(), setup.container.c_str());
        // Holds for the overlong folder too: the stored directory is bounded and leaves one unit
        // for its terminator.
        EXPECT_LE(loader.GetDirectory().size(), CKvDirMBXLoader::kDirectoryUnits - 1);
        EXPECT_EQ(SettingsOf(loader), u"");
    }
}

// Feeds the loader cut and altered copies of a valid container. The point is that constructing,
// reading and asking for settings all survive them, not which reads succeed.
TEST(CKvDirMBXLoader, MissingOrDamagedContainersLeaveTheLoaderEmpty)
{
    SkinSetup setup;
    const std::vector<std::uint8_t> good = skinfixture::ReadBytes(setup.temp.File("skin.mbx"));
    // The second loop starts at offset 256, so a smaller container would leave it with nothing to
    // do.
    ASSERT_GT(good.size(), 256u);
    const std::string damagedPath = setup.temp.File("damaged.mbx");
    const std::u16string damaged = setup.temp.WideFile("damaged.mbx");
    BYTE buffer[kCapacity];
    INT size = 0;

    // Constructing with a path that cannot be opened still gives a usable object; the failure
    // shows up as reads that return false.
    CKvDirMBXLoader missing(setup.folder.c_str(), setup.temp.WideFile("none.mbx").c_str());
    EXPECT_FALSE(missing.ReadFile(u"skin", nullptr, buffer, &size, kCapacity));
    EXPECT_FALSE(missing.AddContainer(setup.temp.WideFile("none.mbx").c_str(), u"x"));

    // Cut at every length up to past the header, then in coarser steps.
    for (std::size_t length = 0; length < good.size(); length += (length < 300 ? 1 : 97)) {
        SCOPED_TRACE(length);
        skinfixture::WriteBytes(
            damagedPath, std::vector<std::uint8_t>(good.begin(), good.begin() + length));
        CKvDirMBXLoader loader(setup.folder.c_str(), damaged.c_str());
        for (const SkinFile& file : SampleFiles()) {
            const std::u16string name = Utf8ToWide(file.name);
            // Success is allowed, since an entry may lie wholly inside the part that is left. What
            // must hold is that a successful read reports no more than the capacity.
            if (loader.ReadFile(name.c_str(), nullptr, buffer, &size, kCapacity)) {
                EXPECT_LE(size, kCapacity);
            }
        }
        // The text itself does not matter; the call has to return and leave a terminated buffer.
        SettingsOf(loader);
    }
    // Every byte after the header overwritten in turn.
    for (std::size_t at = 256; at < good.size(); at += 7) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> bytes = good;
        // Inverting all bits is certain to change the byte, whatever it was. The copy is made
        // afresh in each pass, so one byte differs at a time, at offsets 256, 263, 270 and
        // onwards.
        bytes[at] ^= 0xFF;
        skinfixture::WriteBytes(damagedPath, bytes);
        CKvDirMBXLoader loader(setup.folder.c_str(), damaged.c_str());
        for (const SkinFile& file : SampleFiles()) {
            const std::u16string name = Utf8ToWide(file.name);
            if (loader.ReadFile(name.c_str(), nullptr, buffer, &size, kCapacity)) {
                EXPECT_LE(size, kCapacity);
            }
        }
    }
}

TEST(CKvDirMBXLoader, PackerRefusesMissingFoldersAndPacksEmptyOnes)
{
    testsupport::TempDir temp;
    const auto missing = LdPackFolder(temp.WideFile("none"));
    ASSERT_FALSE(missing);
    // The error text has to mention the folder, so a failed packing can be traced to its path.
    EXPECT_NE(missing.error().find("none"), std::string::npos);

    std::filesystem::create_directories(temp.File("empty"));
    const std::u16string container = temp.WideFile("empty.mbx");
    ASSERT_TRUE(LdPackFolderToFile(temp.WideFile("empty"), container));
    CKvDirMBXLoader loader(temp.WideFile("").c_str(), container.c_str());
    BYTE buffer[16];
    INT size = 0;
    BYTE code = 0;
    // The code -2, not -1, is the proof that a container without entries was opened and
    // registered.
    EXPECT_EQ(loader.ReadFromContainer(container.c_str(), u"skin", &code, buffer, &size, 16), -2);
    EXPECT_FALSE(LdPackFolderToFile(temp.WideFile("empty"), temp.WideFile("no/such/folder/x.mbx")));
}

TEST(CKvDirMBXLoader, KeepsNamedContainersAndBorrowedOnes)
{
    SkinSetup setup;
    testsupport::TempDir other;
    // Both containers hold an entry called "skin", while "extra.css" exists only in this one and
    // "style.css" only in the sample one. Those two names show which container answered.
    const std::u16string data = skinfixture::BuildContainer(
        other, "data", {{"skin", "other skin", nullptr}, {"extra.css", "p {}", "text/css"}});
    CKvDirMBXLoader loader(setup.folder.c_str(), setup.container.c_str());
    BYTE buffer[kCapacity];
    INT size = 0;
    BYTE code = 0;

    ASSERT_TRUE(loader.AddContainer(data.c_str(), u"data"));
    EXPECT_EQ(loader.ReadFromContainer(u"data", u"extra.css", &code, buffer, &size, kCapacity), 0);
    EXPECT_EQ(Text(buffer, size), "p {}");
    EXPECT_EQ(code, kEntryTypeCss);
    // A read with a container name stays inside that container: "style.css" is in the loader's
    // other container, yet this gives -2.
    EXPECT_EQ(loader.ReadFromContainer(u"data", u"style.css", &code, buffer, &size, kCapacity), -2);
    // A plain name is found in whichever container has it.
    EXPECT_TRUE(loader.ReadFile(u"extra.css", nullptr, buffer, &size, kCapacity));
    EXPECT_TRUE(loader.ReadFile(u"style.css", nullptr, buffer, &size, kCapacity));
    // Replacing a name closes the container the loader opened under it.
    ASSERT_TRUE(loader.AddContainer(setup.container.c_str(), u"data"));
    // The same read gave -2 a moment ago; 0 shows that "data" now stands for the sample container.
    // After the detach the name itself is unknown and the result becomes -1.
    EXPECT_EQ(loader.ReadFromContainer(u"data", u"style.css", &code, buffer, &size, kCapacity), 0);
    loader.DetachContainer(u"data");
    EXPECT_EQ(loader.ReadFromContainer(u"data", u"style.css", &code, buffer, &size, kCapacity), -1);

    // Borrowed sound containers: read by name, never closed by the loader.
    LdContainer sounds;
    ASSERT_EQ(LdOpen(sounds, WideToUtf8(setup.container).c_str(), CKvDirMBXLoader::kOpenFlags), 0);
    // The name a sound container is attached under must be a single plain name, so one with a
    // folder part is refused even when it does not climb out.
    EXPECT_FALSE(loader.AttachSoundContainer(u"../up", &sounds));
    EXPECT_FALSE(loader.AttachSoundContainer(u"a/b", &sounds));
    ASSERT_TRUE(loader.AttachSoundContainer(u"sounds", &sounds));
    EXPECT_EQ(loader.ReadFromSoundContainer(
                  u"sounds", u"sounds/tune.mp3", &code, buffer, &size, kCapacity),
        0);
    EXPECT_EQ(code, kEntryTypeMp3);
    // Forgets the loader's own containers and the borrowed registrations alike, which is why the
    // sound read changes to -1 and plain names stop resolving.
    loader.CloseAll();
    EXPECT_EQ(loader.ReadFromSoundContainer(
                  u"sounds", u"sounds/tune.mp3", &code, buffer, &size, kCapacity),
        -1);
    EXPECT_FALSE(loader.ReadFile(u"style.css", nullptr, buffer, &size, kCapacity));
    EXPECT_EQ(sounds.errorCode, kLdOpenOk); // still open: it was only borrowed
    // The test opened this container, so it must also close it; the loader never does.
    LdClose(sounds);
}

TEST(CKvDirMBXLoader, IsContainedNameRefusesEscapes)
{
    struct Case {
        const WCHAR* name;
        bool withFolders;
        bool expected;
    };
    // Two dots are refused as a whole path part, not as characters: "a..b" passes while "a/.."
    // does not. Both slashes separate parts, and a drive prefix is refused even without a slash.
    // The flag decides whether folders are allowed, so "images/a.gif" changes its result with it.
    const Case cases[] = {
        {u"skin", true, true},
        {u"images/a.gif", true, true},
        {u"images/a.gif", false, false},
        {u"a..b", false, true},
        {u"..", false, false},
        {u"a/..", true, false},
        {u"a\\..\\b", true, false},
        {u"/a", true, false},
        {u"C:a", true, false},
        {u"", true, false},
        {nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? WideToUtf8(c.name) : "null");
        EXPECT_EQ(IsContainedName(c.name, c.withFolders), c.expected);
    }
}

} // namespace
