/*
 * Checks how URL texts are split into parts, how MIME texts and codes become content types, and
 * how ReadURL turns a parsed URL into bytes. ReadURL takes no loader argument, so the reading
 * tests build a sample container in a temporary directory, give a loader over it to a CKvAppSI and
 * publish that object with CKvAppSI::Set before they read. A positive result is a byte count,
 * while zero and the negative values tell the kinds of failure apart. The last test adds a media
 * set, which is asked by name for containers that an earlier read found missing and attaches them
 * to the loader.
 */
#include "framework/base/CKvURL.h"

#include "engine/files/LdContainer.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvMediaSet.h"
#include "framework/base/ContentType.h"
#include "framework/base/TextCopies.h"
#include "platform/base/Utf.h"
#include "platform/win/Cursors.h"
#include "platform/win/WinUser.h"
#include "tests/framework/base/SkinFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr INT kCapacity = 4096;

std::string Part(const WCHAR* text)
{
    return text ? WideToUtf8(text) : "<none>";
}

TEST(CKvURL, ParsesSchemeHostPortAndFile)
{
    struct Case {
        const WCHAR* text;
        const char* protocol;
        const char* host;
        const char* file;
        INT port;
    };
    // Without a port in the text, http gives 80 and the other schemes -1. A port that is not a
    // number reads as 0 ("sounds:x"), and one too large for an INT stops at 2147483647. The slash
    // in front of the file is dropped, and a lone slash leaves the file null, not empty.
    const Case cases[] = {
        {u"mbx://pics/flags/de.gif", "mbx", "pics", "flags/de.gif", -1},
        {u"http://example.org/a", "http", "example.org", "a", 80},
        {u"http://example.org:8080/a", "http", "example.org", "a", 8080},
        {u"http://example.org", "http", "example.org", "<none>", 80},
        {u"file:///tmp/a.txt", "file", "<none>", "tmp/a.txt", -1},
        {u"skin:///images/a.gif", "skin", "<none>", "images/a.gif", -1},
        {u"wbx://sounds:x/a", "wbx", "sounds", "a", 0},
        {u"/images/a.gif", "<none>", "<none>", "images/a.gif", -1},
        {u"a.gif", "<none>", "<none>", "a.gif", -1},
        {u"mbx://", "mbx", "<none>", "<none>", -1},
        {u"", "<none>", "<none>", "<none>", -1},
        {u"http://h:99999999999/", "http", "h", "<none>", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        const CKvURL url(c.text);
        EXPECT_EQ(Part(url.GetProtocol()), c.protocol);
        EXPECT_EQ(Part(url.GetHost()), c.host);
        EXPECT_EQ(Part(url.GetFile()), c.file);
        EXPECT_EQ(url.GetPort(), c.port);
    }
    // The prefix alone has 11 units, so the text is over the limit whatever kMaxUrlUnits is. Such
    // a text is refused as a whole: the parts stay null and no shortened URL comes out.
    const std::u16string huge = u"mbx://pics/" + std::u16string(kMaxUrlUnits, u'a');
    const CKvURL refused(huge.c_str());
    EXPECT_EQ(refused.GetProtocol(), nullptr);
    EXPECT_EQ(refused.GetFile(), nullptr);
}

TEST(CKvURL, RelativeToABase)
{
    // The relative text replaces the whole file part, directories included: "flags/de.gif" with
    // "fr.gif" gives "fr.gif", not "flags/fr.gif".
    const CKvURL base(u"mbx://pics/flags/de.gif");
    const CKvURL relative(&base, u"fr.gif");
    EXPECT_EQ(Part(relative.GetProtocol()), "mbx");
    EXPECT_EQ(Part(relative.GetHost()), "pics");
    EXPECT_EQ(Part(relative.GetFile()), "fr.gif");

    const CKvURL withPort(u"http://h:81/a");
    const CKvURL keepsPort(&withPort, u"b");
    EXPECT_EQ(keepsPort.GetPort(), 81);
    // Each part is settled by itself: a scheme in the text wins over the base's, while a host
    // missing from the text is still filled in.
    const CKvURL other(&withPort, u"skin:///c");
    EXPECT_EQ(Part(other.GetProtocol()), "skin");
    EXPECT_EQ(Part(other.GetHost()), "h"); // the base's host
    EXPECT_EQ(Part(other.GetFile()), "c");

    // The base itself reports a null host here, but a URL derived from it reports an empty one, so
    // a caller that looks for "no host" has to accept both.
    const CKvURL noHost(u"skin:///a");
    const CKvURL emptyHost(&noHost, u"b");
    EXPECT_EQ(Part(emptyHost.GetHost()), "");
    // The file is inherited like the host when the text ends after its own host.
    const CKvURL noFile(&noHost, u"wbx://snd");
    EXPECT_EQ(Part(noFile.GetFile()), "a");
    const CKvURL withoutBase(nullptr, u"b");
    EXPECT_EQ(withoutBase.GetProtocol(), nullptr);
    EXPECT_EQ(withoutBase.GetHost(), nullptr);
}

TEST(ContentType, FromMimeTextsAndCodes)
{
    struct Case {
        const WCHAR* mime;
        INT typeNumber;
        const char* subtype;
    };
    // The part before the slash picks the number, except that "application/ogg" counts as audio
    // (6). An unknown main type gives 0 yet keeps its subtype, as "chemical/x" does, so a subtype
    // alone doesn't mean the type is known.
    const Case cases[] = {
        {u"text/css", 1, "css"},
        {u"image/gif", 5, "gif"},
        {u"audio/mp3", 6, "mp3"},
        {u"application/ogg", 6, "ogg"},
        {u"chemical/x", 0, "x"},
        {u"image", 0, "<none>"},
        {nullptr, 0, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Part(c.mime));
        ContentType type;
        // The old subtype is there so that the cases without one prove it is cleared and not left
        // over from an earlier use.
        type.subtype.reset(DuplicateWide(u"old"));
        SetContentType(&type, c.mime);
        EXPECT_EQ(type.typeNumber, c.typeNumber);
        EXPECT_EQ(Part(type.subtype.get()), c.subtype);
    }
    const std::map<INT, const char*> codes
        = {{12, "text/css"}, {20, "audio/wav"}, {21, "audio/mp3"}, {22, "audio/ogg"},
            {31, "image/bmp"}, {32, "image/gif"}, {33, "image/jpg"}};
    // Walking all values of a byte makes a code that is known to the implementation but absent
    // from the map fail here.
    for (INT code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto known = codes.find(code);
        EXPECT_EQ(Part(MimeTypeOfCode(code)), known == codes.end() ? "<none>" : known->second);
        ContentType type;
        SetContentTypeFromCode(&type, code);
        EXPECT_EQ(type.typeNumber == 0, known == codes.end());
    }
}

// The application's script interface with a loader over the sample skin; "pics" is the skin
// container attached once more under a name, as the dictionary set's media layer attaches its
// picture containers.
struct AppWithLoader {
    // The order of these members matters. The container is built inside temp, so temp has to exist
    // first, and as members are destroyed in reverse, the loader goes before the directory that
    // holds its file.
    testsupport::TempDir temp;
    std::u16string container
        = skinfixture::BuildContainer(temp, "skin", skinfixture::SampleFiles());
    CKvAppSI script;
    std::unique_ptr<CKvDirMBXLoader> loader;

    AppWithLoader()
    {
        loader = std::make_unique<CKvDirMBXLoader>(temp.WideFile("").c_str(), container.c_str());
        CKvAppSI::Set(&script);
        script.SetSkinLoader(loader.get());
    }
};

// The bytes are compared up to their own length, so "GIF89a" checks the first six of ten bytes and
// "" checks none. A null mime means that the type number must stay 0.
struct ReadCase {
    const WCHAR* url;
    INT result;
    const char* bytes;
    const char* mime;
};

// The buffer must have room for kCapacity bytes, because that capacity is passed whatever the
// caller hands in. The type may be null.
INT Read(const WCHAR* text, BYTE* buffer, ContentType* type)
{
    CKvURL url(text);
    return ReadURL(&url, buffer, kCapacity, type);
}

TEST(ReadURL, ReadsSkinAndContainerEntries)
{
    AppWithLoader app;
    ASSERT_TRUE(app.loader->AddContainer(app.container.c_str(), u"pics"));
    // A missing entry gives 0 under "skin" but -2 in a container addressed by "mbx", and a scheme
    // that isn't served here gives -1 with the buffer left alone. "skin" ignores its host, and
    // "mbx" without a host reads the skin container. A ".." gets no further than any other missing
    // entry.
    const ReadCase cases[] = {
        {u"skin:///style.css", 19, "body { color: red }", nullptr}, // "skin" reports no type
        {u"skin://ignored/images/back.gif", 10, "GIF89a", nullptr},
        {u"skin:///none", 0, "", nullptr},
        {u"mbx://pics/images/back.gif", 10, "GIF89a", "image/gif"},
        {u"mbx://pics/images/app.ico", 6, "", nullptr},
        {u"mbx://pics/none.gif", -2, "", nullptr},
        {u"mbx://pics/../skin.mbx", -2, "", nullptr},
        {u"mbx:///style.css", 19, "body { color: red }", "text/css"},
        {u"http://example.org/a", -1, "untouched", nullptr},
        {u"file:///etc/passwd", -1, "untouched", nullptr},
        {u"pdksmb://h/a", -1, "untouched", nullptr},
        {u"gopher://h/a", -1, "untouched", nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.url));
        // The seed word lets the -1 rows prove that nothing was written.
        BYTE buffer[kCapacity] = "untouched";
        ContentType type;
        EXPECT_EQ(Read(c.url, buffer, &type), c.result);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(buffer), std::strlen(c.bytes)), c.bytes);
        // For "image/gif" the slash is at 5, so the text from 6 on, "gif", is what the subtype
        // must be.
        if (c.mime) {
            const std::string mime(c.mime);
            EXPECT_EQ(Part(type.subtype.get()), mime.substr(mime.find('/') + 1));
        } else {
            EXPECT_EQ(type.typeNumber, 0);
        }
    }
    EXPECT_EQ(ReadURL(nullptr, nullptr, 0, nullptr), -1);
    // This entry exists, so the -1 comes from the null buffer and not from a failed lookup.
    CKvURL url(u"mbx://pics/style.css");
    EXPECT_EQ(ReadURL(&url, nullptr, kCapacity, nullptr), -1);

    // A loader read with a scheme goes through the URL layer.
    BYTE buffer[kCapacity];
    INT size = 0;
    ContentType type;
    EXPECT_TRUE(
        app.loader->ReadFile(u"mbx://pics/images/photo.jpg", &type, buffer, &size, kCapacity));
    EXPECT_EQ(size, 4);
    EXPECT_EQ(Part(type.subtype.get()), "jpg");
    // On failure the size holds the URL layer's -1, so it must not be used as a length before the
    // return value has been checked.
    EXPECT_FALSE(app.loader->ReadFile(u"http://example.org/", &type, buffer, &size, kCapacity));
    EXPECT_EQ(size, -1);
}

TEST(ReadURL, RandomTextsNeverReadOutsideTheBuffer)
{
    AppWithLoader app;
    ASSERT_TRUE(app.loader->AddContainer(app.container.c_str(), u"pics"));
    // The pieces are parts of real URLs, so that many random joins come close to a valid one. The
    // long number overflows a port, and the empty piece makes shorter texts.
    const std::u16string pieces[] = {u"mbx", u"wbx", u"skin", u"http", u"://", u"/", u"\\", u"..",
        u":", u"99999999999", u"pics", u"style.css", u"images", u"\u00e9", u"", u"C:", u"?"};
    // The seed is fixed and the standard defines this generator exactly, so each run tries the
    // same texts and a failure can be repeated from its trace.
    std::minstd_rand random(2026);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        const int count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(WideToUtf8(text));
        // ReadURL is given bytes 8 to 23. The bytes checked below, 0 and 7 before that window and
        // 24 and 31 behind it, must keep their 0xEE. The entry style.css has 19 bytes, more than
        // the 16 on offer, so the limit is really put to use.
        std::vector<BYTE> buffer(32, 0xEE);
        ContentType type;
        CKvURL url(text.c_str());
        const INT result = ReadURL(&url, buffer.data() + 8, 16, &type);
        EXPECT_LE(result, 16);
        for (std::size_t at : {std::size_t(0), std::size_t(7), std::size_t(24), std::size_t(31)})
            EXPECT_EQ(buffer[at], 0xEE);
        // Resolving a text against the URL made from it must neither add a scheme nor lose one.
        const CKvURL relative(&url, text.c_str());
        EXPECT_EQ(relative.GetProtocol() != nullptr, url.GetProtocol() != nullptr);
    }
}

TEST(ReadURL, WithoutLoaderReadsNothing)
{
    BYTE buffer[kCapacity] = "x";
    for (const WCHAR* url : {u"skin:///a", u"mbx://pics/a", u"wbx://snd/a"}) {
        SCOPED_TRACE(WideToUtf8(url));
        EXPECT_EQ(Read(url, buffer, nullptr), 0);
        CKvAppSI script;
        CKvAppSI::Set(&script);
        EXPECT_EQ(Read(url, buffer, nullptr), 0);
        // The script dies at the end of this pass, so the global pointer has to be withdrawn
        // first. The next pass then begins with no script at all.
        CKvAppSI::Set(nullptr);
    }
}

TEST(ReadURL, SoundsReportTheirTypeOrOgg)
{
    AppWithLoader app;
    LdContainer sounds;
    ASSERT_EQ(LdOpen(sounds, WideToUtf8(app.container).c_str(), CKvDirMBXLoader::kOpenFlags), 0);
    ASSERT_TRUE(app.loader->AttachSoundContainer(u"snd", &sounds));
    struct Case {
        const WCHAR* url;
        INT result;
        const char* subtype;
    };
    // An entry without a sound type of its own is reported as ogg, and so is one that does not
    // exist (-2). The type therefore says nothing about whether the read succeeded.
    const Case cases[] = {
        {u"wbx://snd/sounds/tune.mp3", 4, "mp3"},
        {u"wbx://snd/sounds/beep.wav", 12, "wav"},
        {u"wbx://snd/sounds/plain.snd", 2, "ogg"},
        {u"wbx://snd/style.css", 19, "ogg"},
        {u"wbx://snd/none", -2, "ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.url));
        BYTE buffer[kCapacity];
        ContentType type;
        EXPECT_EQ(Read(c.url, buffer, &type), c.result);
        EXPECT_EQ(type.typeNumber, kContentTypeAudio);
        EXPECT_EQ(Part(type.subtype.get()), c.subtype);
    }
    // The container belongs to the test, and the loader was given its address. Detaching comes
    // before closing so that the loader does not keep a closed container.
    app.loader->DetachContainer(u"snd");
    LdClose(sounds);
}

// The dictionary set's media layer as the loader sees it: containers it can open by name.
class FakeMediaSet : public CKvMediaSet {
public:
    std::map<std::u16string, std::u16string> files; // name -> container path (sound: "snd")
    // Holds each name asked for, in order and including unknown ones, since it is filled before
    // the lookup.
    std::vector<std::u16string> asked;
    // The loader is given raw pointers to these containers. Holding them by unique_ptr keeps their
    // addresses the same when the vector grows.
    std::vector<std::unique_ptr<LdContainer>> open;
    bool waitCursorShown = false;

    void ReopenContainers(
        const std::vector<std::u16string>& names, CKvDirMBXLoader& loader) override
    {
        waitCursorShown = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
        for (const std::u16string& name : names) {
            asked.push_back(name);
            const auto file = files.find(name);
            if (file == files.end())
                continue;
            auto container = std::make_unique<LdContainer>();
            if (LdOpen(*container, WideToUtf8(file->second).c_str(), CKvDirMBXLoader::kOpenFlags)
                != 0)
                continue;
            if (name == u"snd")
                loader.AttachSoundContainer(name.c_str(), container.get());
            else
                loader.AttachContainer(name.c_str(), container.get());
            open.push_back(std::move(container));
        }
    }
    std::u16string ReopenedText() const override { return u"document"; }
    ~FakeMediaSet() override
    {
        for (auto& container : open)
            LdClose(*container);
    }
};

TEST(ReadURL, LostContainersAreReopenedByName)
{
    testsupport::TempDir temp;
    const std::u16string container
        = skinfixture::BuildContainer(temp, "skin", skinfixture::SampleFiles());
    skinfixture::RecordingLoader loader(temp.WideFile("").c_str(), container.c_str());
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.SetSkinLoader(&loader);
    BYTE buffer[kCapacity];

    // Without a media layer nothing can come back: the loader notes the name and sets the flag;
    // a sound read then reports lost media once.
    EXPECT_EQ(Read(u"mbx://pics/style.css", buffer, nullptr), -1);
    EXPECT_TRUE(loader.NeedsReopen());
    // This read returns -3, clears the flag and also forgets "pics": once a media layer exists,
    // "snd" is the one name it is asked for.
    EXPECT_EQ(Read(u"wbx://snd/sounds/beep.wav", buffer, nullptr), -3);
    EXPECT_FALSE(loader.NeedsReopen());
    EXPECT_EQ(Read(u"wbx://snd/sounds/beep.wav", buffer, nullptr), -1);
    EXPECT_TRUE(loader.NeedsReopen());

    // Starts from a known cursor other than the wait cursor, so that a cursor left unrestored
    // would show.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const HCURSOR cursorBefore = GetCursor();
    FakeMediaSet media;
    media.files[u"pics"] = container;
    media.files[u"snd"] = container;
    CKvMediaSet::Set(&media);
    // The next read reopens what was found missing, then reads. A name that is not a container
    // name is never handed to the media layer.
    EXPECT_EQ(Read(u"mbx://../style.css", buffer, nullptr), -1);
    EXPECT_EQ(media.asked, std::vector<std::u16string> {u"snd"});
    EXPECT_TRUE(media.waitCursorShown);
    EXPECT_EQ(GetCursor(), cursorBefore);
    EXPECT_EQ(loader.reopenedWith, std::vector<std::u16string> {u"document"});
    EXPECT_FALSE(loader.NeedsReopen());
    EXPECT_EQ(Read(u"wbx://snd/sounds/beep.wav", buffer, nullptr), 12);
    // A lost container costs one failed read. This one notes "pics" and returns -1, and the next
    // reopens it first and then returns the 19 bytes.
    EXPECT_EQ(Read(u"mbx://pics/style.css", buffer, nullptr), -1);
    EXPECT_EQ(Read(u"mbx://pics/style.css", buffer, nullptr), 19);
    EXPECT_EQ(media.asked, (std::vector<std::u16string> {u"snd", u"pics"}));
    EXPECT_EQ(loader.reopenedWith.size(), 2u);
    EXPECT_EQ(media.open.size(), 2u);

    // A container the media layer does not know stays lost; nothing else is reopened.
    EXPECT_EQ(Read(u"mbx://gone/a", buffer, nullptr), -1);
    // The failed attempt to reopen "gone" doesn't disturb this read, and since nothing came back,
    // the loader reports no further reopening.
    EXPECT_EQ(Read(u"mbx://pics/style.css", buffer, nullptr), 19);
    EXPECT_EQ(media.asked.back(), u"gone");
    EXPECT_EQ(media.open.size(), 2u);
    EXPECT_EQ(loader.reopenedWith.size(), 2u);
    // The media set is declared after the loader, so it is destroyed first and closes its
    // containers then. The loader has to finish with them while they are still open.
    loader.CloseAll();
    CKvMediaSet::Set(nullptr);
}

} // namespace
