// pdk_fuzzseeds <source folder> <build folder> <corpus folder>: the binary seeds of the fuzz
// targets that the build does not already make, written by the project's own builders (no
// binary of our formats is kept in the tree): the found inputs kept as sources under
// tests/regressions/, user dictionaries, images of every decoder, channel frames, and the
// dictionary-set inputs (a file choice byte, then the file), the update center's answers (a reader
// choice byte, then the bytes) and calls on the lookup server's object.
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"
#include "platform/image/Image.h"
#include "platform/ipc/IpcFrame.h"
#include "tools/imagebuilder/BmpBuilder.h"
#include "tools/morphbuilder/MorphBuilder.h"
#include "tools/morphbuilder/ParadigmAssembler.h"
#include "tools/updatepack/UpdatePackageWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool g_failed = false;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "pdk_fuzzseeds: cannot write %s\n", path.c_str());
        g_failed = true;
    }
}

void Regressions(const fs::path& source, const fs::path& out)
{
    for (const auto& entry : fs::directory_iterator(source / "tests/regressions")) {
        const fs::path& path = entry.path();
        if (path.extension() == ".morph") {
            auto built = BuildMorphologyFile(ReadText(path), {});
            if (built)
                Write(out / "morphology" / path.stem(), *built);
            else
                g_failed = true;
        } else if (path.extension() == ".paradigm") {
            auto image = AssembleParadigm(ReadText(path));
            if (image)
                Write(out / "paradigm" / path.stem(), WriteParadigmFile(*image));
            else
                g_failed = true;
        }
    }
}

void UserDictionaries(const fs::path& out)
{
    const fs::path scratch = out / "user_dictionary" / "made.udx";
    fs::create_directories(scratch.parent_path());
    for (const std::uint16_t type : {kUserTypeDictionary, kUserTypeRelations}) {
        fs::remove(scratch);
        UserDictionary dictionary;
        UsrOpen(dictionary, scratch.c_str(), type);
        for (const char* word : {"house", "Haus", "go", "\\'ecole"}) {
            Bytes data;
            UsrPackText(std::string(word) + " text", 0, data);
            UsrAppendItem(dictionary, word, data);
        }
        UsrMarkItemDeleted(dictionary, 2);
        UsrClose(dictionary);
        // The last byte tells the target which type to open it as (odd: relations).
        Bytes bytes;
        const std::string text = ReadText(scratch);
        bytes.assign(text.begin(), text.end());
        bytes.push_back(type == kUserTypeRelations ? 1 : 0);
        Write(out / "user_dictionary" / (type == kUserTypeRelations ? "relations" : "dictionary"),
            bytes);
    }
    fs::remove(scratch);
}

void Images(const fs::path& out)
{
    const DibSource dib
        = RgbDib(4, 3, [](int x, int y) { return 0x102030u * (x + 1) + 0x40u * y; });
    const Bytes bmp = BuildBmp(dib);
    IconFileSource icon;
    icon.width = 4;
    icon.height = 3;
    icon.image = BuildDib(dib);
    const Bytes ico = BuildIconFile(icon);
    icon.type = 2;
    icon.planesOrHotspotX = 1;
    icon.bitCountOrHotspotY = 2;
    const Bytes cur = BuildIconFile(icon);
    DecodedImage image;
    image.width = 3;
    image.height = 2;
    image.hasAlpha = true;
    image.argb = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 0x7F7F7F7F, 0xFF000000};
    const Bytes png = *EncodePng(image);
    icon.type = 1;
    icon.image = png;
    const Bytes pngIcon = BuildIconFile(icon);
    for (const char* target : {"image_bmp", "image_any"})
        Write(out / target / "rgb.bmp", bmp);
    for (const char* target : {"image_ico", "image_any"}) {
        Write(out / target / "icon.ico", ico);
        Write(out / target / "cursor.cur", cur);
        Write(out / target / "png-icon.ico", pngIcon);
    }
    for (const char* target : {"image_png", "image_any"})
        Write(out / target / "alpha.png", png);
}

void IpcFrames(const fs::path& out)
{
    IpcFrame word;
    word.kind = IpcKind::Send;
    word.request = 7;
    word.target = 42;
    word.message = 0x004A; // WM_COPYDATA
    word.dwData = 1;
    const std::string text = "house";
    word.bytes.assign(text.begin(), text.end());
    IpcFrame call;
    call.kind = IpcKind::Call;
    call.message = static_cast<std::uint32_t>(IpcCall::Position);
    call.bytes.assign(48, 1);
    IpcFrame reply;
    reply.kind = IpcKind::Reply;
    reply.lParam = 1;
    Bytes stream = EncodeIpcFrame(word);
    for (const IpcFrame* frame : {&call, &reply}) {
        const Bytes more = EncodeIpcFrame(*frame);
        stream.insert(stream.end(), more.begin(), more.end());
    }
    Write(out / "ipc_frame" / "copydata", EncodeIpcFrame(word));
    Write(out / "ipc_frame" / "stream", stream);
}

void DictionarySet(const fs::path& build, const fs::path& out)
{
    const char* files[] = {"en-de-sample.lld", "en-de-sample.ftx", "sample.ddf"};
    for (std::uint8_t choice = 0; choice < 3; ++choice) {
        const std::string text = ReadText(build / "data" / files[choice]);
        Bytes bytes {choice};
        bytes.insert(bytes.end(), text.begin(), text.end());
        Write(out / "dictionary_set" / files[choice], bytes);
    }
}

// The update center's readers: 0 an HTTP reply, 1 a stored description, 2 plain records, 3 a
// package archive.
void UpdateAnswers(const fs::path& out)
{
    const std::string records
        = "ID=PDK5\r\nNAME_en=Dictionary\r\nNAME_de=Woerterbuch\r\n"
          "VERS=$PDK5:Pandrik.exe/5.0.1.0\r\nFILE=pdk.bin|extra.bin\r\n"
          "PATH=$temp|#HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Pandrik\\5.0\\InstDir\r\n"
          "TYPE=update\r\nLANG=de|en\r\nSYST=winXP\r\n"
          "DEPS=syst/Tessil.dll/5.0.0.0:tessil.bin\r\n"
          "SPEC=winXP:old.dat>new.dat\r\nDESC_de=Neu \\\r\n  und besser\r\n\r\n"
          "; a comment\r\nID=TSL5\r\nFILE=t.bin\r\nPATH=$temp\r\nTYPE=updall\r\n";
    const auto description = BuildUpdateDescription("1.0.0.0", "Orbund.bin", records);
    if (!description) {
        g_failed = true;
        return;
    }
    auto with = [](std::uint8_t choice, std::string_view bytes) {
        Bytes made {choice};
        made.insert(made.end(), bytes.begin(), bytes.end());
        return made;
    };
    const std::string reply = "HTTP/1.0 200 OK\r\nServer: test\r\nContent-Length: "
        + std::to_string(description->size()) + "\r\n\r\n" + *description;
    Write(out / "update_answer" / "reply", with(0, reply));
    Write(out / "update_answer" / "bare-reply", with(0, "HTTP/1.0 200 OK\n\n" + *description));
    Write(out / "update_answer" / "description", with(1, *description));
    Write(out / "update_answer" / "records", with(2, records));
    UpdatePackageSource source;
    source.version = 0x01000000;
    source.descriptor = "ID=PDK5\r\nTYPE=update\r\nFILE=pdk.bin";
    source.entries = {{"Pandrik.exe", Bytes(300, 'p'), 0x7A1C2B45},
        {"data/words.lld", Bytes(40, 'w'), 0}, {"empty", {}, 0}};
    UpdatePackageKnobs knobs;
    knobs.chunkSize = 128;
    const auto package = BuildUpdatePackage(source, knobs);
    if (!package) {
        g_failed = true;
        return;
    }
    Bytes archive {3};
    archive.insert(archive.end(), package->begin(), package->end());
    Write(out / "update_answer" / "package", archive);
}

// Calls on the lookup server's object, as tessil_dispatch reads them: a member byte, then each
// argument's type byte (0: the member's own type) and value.
void LookupCalls(const fs::path& out)
{
    auto text = [](Bytes& call, std::u16string_view word) {
        call.push_back(0);
        call.push_back(std::uint8_t(word.size()));
        for (const char16_t unit : word) {
            call.push_back(std::uint8_t(unit & 0xFF));
            call.push_back(std::uint8_t(unit >> 8));
        }
    };
    Bytes calls {1};
    text(calls, u"");
    // EntrFind("house", &id), then WordRead, TranList and PosInfo on the id it found.
    calls.push_back(5);
    text(calls, u"house");
    calls.push_back(0);
    calls.insert(calls.end(), {6, 0, 40, 0});
    calls.insert(calls.end(), {7, 0, 40, 0, 0, 0, 0});
    calls.insert(calls.end(), {8, 0, 6, 0, 0});
    calls.insert(calls.end(), {8, 0, 37, 0, 0});
    // LangRsrc, DirPdk, InitView beside the host, UpdateView, MoveWindow, ShowWindow, DoneView.
    calls.push_back(3);
    text(calls, u"abcz");
    calls.insert(calls.end(), {0, 40});
    calls.insert(calls.end(), {4, 0, 40});
    calls.insert(calls.end(), {10, 0, 0, 0, 0});
    calls.insert(calls.end(), {12, 0, 0, 0, 0});
    calls.insert(calls.end(), {13, 0, 0, 0});
    calls.insert(calls.end(), {14, 0, 5, 0});
    calls.insert(calls.end(), {11, 2});
    Write(out / "tessil_dispatch" / "lookups", calls);
    Bytes german {1};
    text(german, u"deen");
    german.push_back(5);
    text(german, u"Stra\u00dfe");
    german.insert(german.end(), {0, 6, 0, 40, 0});
    Write(out / "tessil_dispatch" / "other-direction", german);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(
            stderr, "usage: pdk_fuzzseeds <source folder> <build folder> <corpus folder>\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path build = argv[2];
    const fs::path out = argv[3];
    Regressions(source, out);
    UserDictionaries(out);
    Images(out);
    IpcFrames(out);
    DictionarySet(build, out);
    UpdateAnswers(out);
    LookupCalls(out);
    return g_failed ? 1 : 0;
}
