/*
 * Drives a CKvKelvorDocument from start to close and checks what comes in and what goes out.
 * Registry values, skin entries and data files are put in place before the document starts,
 * because it takes its settings and its dictionary set from them. While it runs, the tests read
 * and change the shared settings table, show entries in a window, step, copy and play sounds.
 * CloseDocument() writes the rows marked changed to the user's registry and drops the table, so
 * the results are read from the registry afterwards. Tests that start several documents close one
 * before starting the next.
 */
#include "app/document/KelvorDocument.h"

#include "engine/dict/EntryAccess.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"
#include "framework/base/CKvURL.h"
#include "framework/base/ContentType.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/system/Clipboard.h"
#include "tests/app/document/DocumentFixture.h"
#include "toolkit/core/KvToolkitState.h"
#include "tools/descwriter/DescriptionWriter.h"
#include "tools/entrywriter/EntryRecordWriter.h"
#include "tools/sampledict/SampleSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doctest {
namespace {

std::string Setting(const char* name, int index = 0)
{
    const char* value = DocConfigGet(name, index);
    return value ? value : "<none>";
}

// ---- "pdkInit" entries ----

TEST(PdkInitEntry, NameIndexAndValue)
{
    // Longer than kPdkInitNameMax: the name is cut to that length, yet the index and value are
    // still found behind the whole of it.
    const std::string longName(600, 'N');
    struct Case {
        std::string text;
        bool parsed;
        std::string name;
        int index;
        std::string value;
    };
    // Only the first two commas split the text, and blanks around the index are dropped. A missing
    // or empty index means row 0, while one that is no number, too large or outside the table (64)
    // becomes -1 and the entry still counts as parsed. Only a text without a name is refused.
    const Case cases[] = {
        {"ActDict", true, "ActDict", 0, ""},
        {"Dict,2", true, "Dict", 2, ""},
        {"ActDict,0,0", true, "ActDict", 0, "0"},
        {"Dict,0,S:en:de:*en-de-sample::*de-en-sample:", true, "Dict", 0,
            "S:en:de:*en-de-sample::*de-en-sample:"},
        {"WinSplit, 0 ,a,b,c", true, "WinSplit", 0, "a,b,c"}, // the value keeps its commas
        {"Dict,,x", true, "Dict", 0, "x"},
        {"Dict,x,y", true, "Dict", -1, "y"}, // an index that is no number names no row
        {"Dict,99999999999999999999,y", true, "Dict", -1, "y"},
        {"Dict,64,y", true, "Dict", -1, "y"},
        {longName + ",0,v", true, std::string(kPdkInitNameMax, 'N'), 0, "v"},
        {"", false, "", 0, ""},
        {",0,v", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that the 600-letter name does not fill the failure message.
        SCOPED_TRACE(c.text.substr(0, 40));
        // A fresh entry for each case keeps the values of the one before from passing as a result.
        // The refused texts must leave an empty name, index 0 and an empty value.
        PdkInitEntry entry;
        EXPECT_EQ(ParsePdkInitEntry(c.text.c_str(), entry), c.parsed);
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.index, c.index);
        EXPECT_EQ(entry.value, c.value);
    }
    PdkInitEntry entry;
    EXPECT_FALSE(ParsePdkInitEntry(nullptr, entry));
}

TEST_F(DocumentTest, PdkInitEntriesOfTheSkinSetAndMarkTheirRows)
{
    // The row is chosen by the text of the value, not by the key: "active" holds the entry for
    // "ActDict", "set" the one for row 1 of "Dict".
    GetConfigFile()->SetValueA(u"pdkInit", u"active", "ActDict,0,1");
    GetConfigFile()->SetValueA(u"pdkInit", u"set", "Dict,1,S:en:de:*en-de-sample::*de-en-sample:");
    GetConfigFile()->SetValueA(u"pdkInit", u"split", "WinSplit");
    GetConfigFile()->SetValueA(u"pdkInit", u"unknown", "NoSuchRow,0,1");
    // Matches no row, like "NoSuchRow" above. Such entries are passed over and the others still
    // take effect.
    GetConfigFile()->SetValueA(u"pdkInit", u"long", (std::string(600, 'A') + ",0,1").c_str());
    GetConfigFile()->SetValueA(u"pdkInitOther", u"x", "ActLang,0,xx"); // another section
    CKvKelvorDocument document;
    // This document is not made by Start(), so the table has to be created by hand before
    // LoadSettings() can fill its rows.
    CreateTable();
    document.LoadSettings();
    EXPECT_EQ(Setting("ActDict"), "1");
    EXPECT_EQ(Setting("Dict", 1), "S:en:de:*en-de-sample::*de-en-sample:");
    EXPECT_EQ(Setting("WinSplit"), "");
    // Still the default: if "pdkInitOther" were taken for "pdkInit", this would be "xx".
    EXPECT_EQ(Setting("ActLang"), "en");
    // Only the changed bit is compared, so other flags of the row do not matter. That bit decides
    // whether the row is written at close.
    EXPECT_EQ(DocConfigFindRow("ActDict", 0)->flags & kConfigRowChanged, kConfigRowChanged);
    EXPECT_EQ(DocConfigFindRow("ActLang", 0)->flags & kConfigRowChanged, 0);

    // Marked changed, they reach the user's registry at close, "Dict" row 1 as "Dict2".
    document.CloseDocument();
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"ActDict"), u"1");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"Dict2"),
        u"S:en:de:*en-de-sample::*de-en-sample:");
    EXPECT_FALSE(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"ActLang"));
}

// ---- Settings and the registry ----

TEST_F(DocumentTest, SettingsComeFromTheMachineThenTheUserUnderTheSkinsKey)
{
    const char16_t key[] = u"SOFTWARE\\Test\\Doc";
    GetConfigFile()->SetValueA(u"application", u"reg_key", "SOFTWARE\\Test\\Doc");
    // "ActLang" is set for the machine only and "OptView" in both places, so one shows that the
    // machine's value is used and the other that the user's replaces it.
    SetRegistryText(HKEY_LOCAL_MACHINE, key, u"ActLang", u"de");
    SetRegistryText(HKEY_LOCAL_MACHINE, key, u"OptView", u"A");
    SetRegistryText(HKEY_CURRENT_USER, key, u"OptView", u"MT");
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptAuto", u"PC"); // another key
    CKvKelvorDocument& document = Start();
    EXPECT_EQ(document.GetRegistryKey(), key);
    EXPECT_EQ(Setting("ActLang"), "de");
    EXPECT_EQ(Setting("OptView"), "MT");
    // "M" and "T" are the two lowest bits of the view options. The automatic options stay 0
    // because "PC" lies under the default key, which is not read once the skin names its own.
    EXPECT_EQ(document.GetViewOptions(), 0x3u);
    EXPECT_EQ(document.GetAutoOptions(), 0u);

    // The options go back under the same key, as letters.
    document.SetAutoOptions(0x5); // "P" and "E"
    document.CloseDocument();
    // 0x5 is bits 0 and 2, written as one letter for each set bit, lowest first.
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, key, u"OptAuto"), u"PE");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, key, u"OptView"), u"MT");
    EXPECT_FALSE(RegistryText(HKEY_CURRENT_USER, key, u"ActLang")); // never changed
}

TEST_F(DocumentTest, SearchOptionsAreReadAsLetters)
{
    struct Case {
        const char16_t* find;
        const char16_t* full;
        std::uint32_t findMask;
        std::uint32_t fullMask;
    };
    // Each letter stands for one bit: "MF" gives 0xA, two of the four bits that "BMPF" fills. The
    // ten letters of the longest text give ten bits, 0 to 8 and 12, so the bits do not all follow
    // one another.
    const Case cases[] = {
        {u"MF", u"ETX", 0xA, 0x7},
        {u"BMPF", u"ETXDCSYNU+", 0xF, 0x11FF},
        {u"5", u"273", 0, 0}, // digits are no letters of either alphabet
        {u"", u"", 0, 0},
    };
    SoundsInDataFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.find));
        SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptFind", c.find);
        SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptFull", c.full);
        CKvKelvorDocument& document = Start();
        ASSERT_TRUE(document.IsOpen());
        // Whatever the lookup left, reading the options again gives the stored ones.
        document.GetOptions().context.searchFlags = 0;
        document.LoadSearchOptions();
        const DocOptions& options = document.GetOptions();
        EXPECT_EQ(options.findMask, c.findMask);
        EXPECT_EQ(options.fullMask, c.fullMask);
        // The bits of 0x130 are added whatever the letters say, so "MF" gives 0x13A and an empty
        // setting 0x130.
        EXPECT_EQ(options.context.searchFlags, c.findMask | 0x130);
        EXPECT_EQ(options.context.fullTextBits, FullTextBitsOfMask(c.fullMask));
        document.CloseDocument();
        // Nothing changed: the stored letters stay as the user wrote them, not rewritten.
        EXPECT_EQ(OptGetFlags("OptFind", kAlphabetFind), 0u); // the table is gone
        // A value that is gone reads as "?", which equals none of the cases, so a deleted setting
        // fails the check even where an empty text is expected.
        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptFind").value_or(u"?"), c.find);
        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptFull").value_or(u"?"), c.full);
    }
    // Without an open set the search state is left alone.
    CKvKelvorDocument closed;
    // Had the options been read, the bits of 0x130 would be in the result, so a 7 that survives
    // shows that nothing was touched.
    closed.GetOptions().context.searchFlags = 7;
    closed.LoadSearchOptions();
    EXPECT_EQ(closed.GetOptions().context.searchFlags, 7u);
}

// The table holds the machine's folders followed by the user's, but only the user's part may go
// back to the registry. If the merged text were stored, the next start would put the machine's
// folder in front of it again and the list would grow with every run.
TEST_F(DocumentTest, TheSoundFolderMergeStaysTheSameOverStarts)
{
    const std::u16string machine = Wide(DataFolder());
    SetRegistryText(HKEY_LOCAL_MACHINE, kDefaultKey, u"DirWbx", machine);
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"DirWbx", u"/home/user/sounds/");
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        CKvKelvorDocument& document = Start();
        EXPECT_TRUE(document.IsOpen());
        EXPECT_EQ(Wide(Setting("DirWbx")), machine + u";/home/user/sounds/");
        // A different value at each start, 101 to 103, makes sure that close has a changed row to
        // write. Without one, an untouched "DirWbx" would prove little.
        DocConfigSet("WinSplit", 0, std::to_string(100 + start).c_str()); // something changes
        document.CloseDocument();
        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"DirWbx"), u"/home/user/sounds/");
        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"WinSplit"),
            Wide(std::to_string(100 + start)));
    }
}

TEST_F(DocumentTest, ChangedRowsAreWrittenAtCloseWithAndWithoutAnOpenSet)
{
    // No set can open: the data folder is empty.
    std::filesystem::remove_all(DataFolder());
    {
        CKvKelvorDocument& document = Start();
        // Start() gives back a usable document even when no set could be opened; its table exists
        // and takes changes.
        EXPECT_FALSE(document.IsOpen());
        DocConfigSet("ActFont", 0, "DejaVu Sans:12:0:400:0:");
        DocConfigSet("DirUsr", 0, "/home/user/dict/");
        document.CloseDocument();
        EXPECT_FALSE(DocConfigExists());
        EXPECT_EQ(
            RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"ActFont"), u"DejaVu Sans:12:0:400:0:");
        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"DirUsr"), u"/home/user/dict/");
        // Nothing is ever written to the root of the user's registry.
        EXPECT_FALSE(RegistryText(HKEY_CURRENT_USER, u"", u"ActFont"));
    }
    // With the sample set open the options join the changed rows.
    std::filesystem::create_directories(DataFolder());
    // The folder was removed above, so the files are put back. The two dictionaries and their
    // description are enough to open the set, without any sound or picture container.
    for (const char* file : {"en-de-sample.lld", "de-en-sample.lld", "sample.ddf"})
        std::filesystem::copy_file(
            std::string(PDK_SAMPLE_DATA_FOLDER) + "/" + file, DataFolder() + file);
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    // This row must appear in the registry, which shows that the close did write. The options
    // missing below are then a result and not the sign of a close that did nothing.
    DocConfigSet("WinStnd", 0, "1,2,3,4");
    document.CloseDocument();
    EXPECT_FALSE(document.IsOpen());
    EXPECT_FALSE(DocConfigExists());
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"WinStnd"), u"1,2,3,4");
    // Options nobody changed are not written: their defaults stay defaults.
    for (const char16_t* unchanged : {u"OptView", u"OptAuto", u"OptFind", u"OptFull", u"ActDict"})
        EXPECT_FALSE(RegistryText(HKEY_CURRENT_USER, kDefaultKey, unchanged))
            << toolkittest::Narrow(unchanged);
    // A changed one is.
    CKvKelvorDocument& again = Start();
    ASSERT_TRUE(again.IsOpen());
    // Flipping a bit changes the options whatever their default is, which setting a fixed value
    // would not guarantee.
    again.SetViewOptions(again.GetViewOptions() ^ 0x1);
    again.CloseDocument();
    EXPECT_TRUE(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptView"));
    // Row 0 of "Dict" under its registry name, whose number is one above the index. The test
    // itself sets no such row.
    EXPECT_TRUE(RegistryText(HKEY_CURRENT_USER, kDefaultKey, u"Dict1").has_value());
}

// ---- The open set ----

TEST_F(DocumentTest, TheSetsPicturesAreReadableByUrlWhileTheSetIsOpen)
{
    CKvDirMBXLoader loader(m_program.WideFile("skin/").c_str(), u"");
    m_script.SetSkinLoader(&loader);
    // Gives the number of bytes read, or a negative number when the address cannot be read. The
    // buffer of 65536 bytes has to hold the whole picture or sound, since the sizes are compared
    // below.
    const auto read = [](const char16_t* text) {
        std::vector<BYTE> buffer(1 << 16);
        CKvURL url(text);
        ContentType type;
        return ReadURL(&url, buffer.data(), INT(buffer.size()), &type);
    };
    // Read once before any set is open, so that the success further down can only come from the
    // open set.
    EXPECT_LT(read(u"mbx://en-de-sample/1"), 0);
    SoundsInDataFolder();
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    EXPECT_EQ(read(u"mbx://en-de-sample/1"), INT(SamplePicture().size()));
    EXPECT_EQ(read(u"wbx://en-de-sample/1"), INT(SampleSound().size()));
    document.CloseDocument();
    EXPECT_LT(read(u"mbx://en-de-sample/1"), 0);
    EXPECT_LT(read(u"wbx://en-de-sample/1"), 0);
    // The loader is a local of this test while the script belongs to the fixture, so it must be
    // detached before it goes out of scope.
    m_script.SetSkinLoader(nullptr);
}

TEST_F(DocumentTest, PicturesAreDecodedWholeAndATruncatedOneIsRefused)
{
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    // Set by hand because this test shows no entry in a window. The second document below needs it
    // set again.
    document.GetOptions().context.currentEntry = Find(u"house");
    ASSERT_NE(document.GetOptions().context.currentEntry, 0u);
    const std::vector<std::uint8_t> picture = SamplePicture();
    for (const auto& [kind, name] : {std::pair {6, u"1"}, std::pair {5, u"1"}}) {
        SCOPED_TRACE(kind);
        const auto image = document.GetEntryImage(nullptr, kind, name, 0);
        ASSERT_TRUE(image);
        EXPECT_NE(image->GetBitmap(), nullptr);
        EXPECT_GT(image->GetWidth(), 0);
    }
    // Names that read nothing, and kinds outside 2-6.
    EXPECT_FALSE(document.GetEntryImage(nullptr, 6, u"2", 0));
    EXPECT_FALSE(document.GetEntryImage(nullptr, 6, u"x", 0));
    EXPECT_FALSE(document.GetEntryImage(nullptr, 5, u"", 0));
    EXPECT_FALSE(document.GetEntryImage(nullptr, 5, nullptr, 0));
    EXPECT_FALSE(document.GetEntryImage(nullptr, 1, u"1", 0));
    EXPECT_FALSE(document.GetEntryImage(nullptr, 7, u"1", 0));
    document.CloseDocument();

    // The same picture cut short in its container: refused, not drawn half.
    const std::vector<std::uint8_t> cut(picture.begin(), picture.begin() + picture.size() / 2);
    // Stored under the same name "1" in the set's own container file, so that the lookup still
    // succeeds and only the decoding can fail. The document was closed before the file is
    // replaced.
    const auto container = BuildMediaContainer({"1"}, cut, 31);
    ASSERT_TRUE(container);
    WriteBytes(DataFolder() + "en-de-sample.mbx", *container);
    SIZE size {};
    const char* reason = nullptr;
    // Asking the decoder directly shows that the cut bytes themselves are refused, so the empty
    // image below is not just a failed lookup.
    EXPECT_EQ(CKvBmpCache::DecodePicture(cut, -1, -1, &size, &reason), nullptr);
    DestroyBmpCache(); // nothing decoded before is found by its key
    CKvKelvorDocument& again = Start();
    ASSERT_TRUE(again.IsOpen());
    again.GetOptions().context.currentEntry = Find(u"house");
    EXPECT_FALSE(again.GetEntryImage(nullptr, 6, u"1", 0));
}

TEST_F(DocumentTest, AlphabeticalStepsStopAtTheEndsAndAfterSixtyFourSteps)
{
    // A dictionary of 100 entries, "w000" to "w099", beside the sample.
    std::string entries = "@title entr Steps\n\n";
    for (int n = 0; n < 100; ++n) {
        // Padded to three digits, 7 becoming "w007", so that alphabetical order equals numeric
        // order. Unpadded, "w10" would sort before "w2".
        const std::string digits = std::to_string(n);
        entries
            += "entry w" + std::string(3 - digits.size(), '0') + digits + "\nsense\ntrans t\n\n";
    }
    auto parsed = ParseSampleDictionary(entries);
    ASSERT_TRUE(parsed) << parsed.error();
    auto bytes = BuildEntryDictionary(parsed->title, parsed->entries, LdBuildOptions {});
    ASSERT_TRUE(bytes);
    WriteBytes(DataFolder() + "xx-yy-steps.lld", *bytes);
    WriteBytes(DataFolder() + "steps.ddf",
        WriteDescriptionFile(ParseSampleDescription(
            "Group: xy\nlang1: xx\nlang2: yy\n\nTitle: xx-yy-steps\nt_en: Steps\nvlist: plain\n"
            "vfull: plain\n\nView: plain\nhead: %entr\n#item\nentr: %s\n")));
    // "Dict1" is row 0 of "Dict" and "ActDict" selects that row, so Start() opens this set and not
    // the sample. The name "xx-yy-steps" has to be the same here, in the description's title and
    // in the file name.
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"Dict1", u"T:xx:yy:*xx-yy-steps:::");
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"ActDict", u"0");
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    CKvEntryWnd* window = MakeWindow();
    ASSERT_TRUE(window);
    const EntryId first = Find(u"w000");
    ASSERT_NE(first, 0u);
    // Entry numbers start at 1, so the last one is the count less one. It is taken from the
    // dictionary to keep the end cases right if the number of entries changes.
    const std::uint32_t count
        = EntryIdSlot(DictGetSet(document.GetSlotTableIndex()), first)->entryCount;
    const auto number = [&] { return window->GetEntryIndex() & kEntryNumberMask; };
    // Keeps the dictionary part of the id of "w000" and replaces only the entry number, so any
    // entry can be shown without looking up its word.
    const auto show = [&](std::uint32_t entry) {
        document.ShowEntry((first & ~kEntryNumberMask) | entry, 8, 30, window);
    };

    struct Case {
        std::uint32_t start;
        int step; // -1 back, 1 forward
        int times;
        std::uint32_t end;
    };
    const std::uint32_t last = count - 1;
    // From 2, 64 calls forward reach 66 and the 65th changes nothing. From 90, both 65 and 70
    // calls back end at 26, which is 64 entries lower.
    const Case cases[] = {
        {2, -1, 1, 1},
        {1, -1, 1, 1}, // the first entry has none before it
        {last - 1, 1, 1, last},
        {last, 1, 3, last}, // nor the last one after it
        {2, 1, 64, 66}, // 64 steps forward
        {2, 1, 65, 66}, // and no more
        {90, -1, 65, 26}, // 65 back (the counter goes from 0 down to -64)
        {90, -1, 70, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.step << " x" << c.times);
        // Showing the start entry also clears the step count left by the case before, so the cases
        // do not depend on their order.
        show(c.start);
        for (int i = 0; i < c.times; ++i)
            c.step < 0 ? document.AlphaPrev(window) : document.AlphaNext(window);
        EXPECT_EQ(number(), c.end);
    }
    // Any other entry shown starts the count anew.
    show(2);
    // More calls than the limit, so the count is used up at 66. The single step after the next
    // show() then gets from 2 to 3 only if showing an entry has cleared it.
    for (int i = 0; i < 70; ++i)
        document.AlphaNext(window);
    show(2);
    document.AlphaNext(window);
    EXPECT_EQ(number(), 3u);
    // Nothing without a window, for the dictionary itself and for a special entry.
    document.AlphaNext(nullptr);
    // The special number fills the entry bits of the id, so number() gives exactly that value as
    // long as the step back did nothing.
    document.ShowEntry(first | kEntryDictionaryItself, 8, 30, window);
    document.AlphaPrev(window);
    EXPECT_EQ(number(), kEntryDictionaryItself);
}

TEST_F(DocumentTest, CopyPutsTheWindowsEntryOnTheClipboardAndWithoutOneAsksTheSkin)
{
    RecordAppEvents(u"onAppCopy|onAppPaste");
    // The variable exists only while the event runs, so the recorder has to take its value during
    // the call; afterwards the script no longer has it.
    m_recorder.watched = {u"clipboard"};
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    CKvEntryWnd* window = MakeWindow();
    ASSERT_TRUE(window);
    const EntryId house = Find(u"house");
    // The whole entry is copied only from a dictionary that allows it.
    EntryIdSlot(DictGetSet(document.GetSlotTableIndex()), house)->headerFlags |= kDataHeaderFlagged;
    document.ShowEntry(house, 8, 30, window);
    document.Copy(window);
    WCHAR* fromAnsi = nullptr;
    WCHAR* wide = nullptr;
    GetClipboardText(&fromAnsi, &wide);
    // Both texts are handed over before the next assertion, because a failed ASSERT leaves the
    // function at once.
    const KvWideText ansiText(fromAnsi);
    const KvWideText wideText(wide);
    ASSERT_TRUE(wide);
    const std::u16string copied(wide);
    EXPECT_NE(copied.find(u"house"), std::u16string::npos);
    EXPECT_LE(copied.size(), std::size_t(CKvKelvorDocument::kCopyMax));
    ASSERT_TRUE(fromAnsi);
    EXPECT_NE(std::u16string(fromAnsi).find(u"house"), std::u16string::npos);
    // With a window given, the document copies the entry itself and the skin gets no event.
    EXPECT_TRUE(m_recorder.calls.empty());

    // Ctrl+C and Ctrl+V of a frame reach the document through the shell hooks.
    ASSERT_TRUE(GetShellHooks().copyDocument);
    // The hook names no window, so this time the copy is passed on to the skin as an event.
    GetShellHooks().copyDocument();
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    // The two texts differ, so the recorded value tells which was used: the wide one if there is
    // one, otherwise the plain one, as the second paste shows.
    SetClipboardText("plain", u"wide \u010d", -1);
    GetShellHooks().pasteDocument();
    ASSERT_EQ(m_recorder.calls.size(), 2u);
    EXPECT_EQ(m_recorder.calls[1].variables[u"clipboard"], u"wide \u010d");
    EXPECT_EQ(m_script.GetVariable(u"clipboard"), nullptr);
    SetClipboardText("plain", nullptr, -1);
    GetShellHooks().pasteDocument();
    ASSERT_EQ(m_recorder.calls.size(), 3u);
    EXPECT_EQ(m_recorder.calls[2].variables[u"clipboard"], u"plain");

    // The hooks go with the document.
    m_document.reset();
    // Hooks left behind would let a key press reach a document that no longer exists.
    EXPECT_FALSE(GetShellHooks().copyDocument);
    EXPECT_FALSE(GetShellHooks().pasteDocument);
    EXPECT_EQ(CKvDictDocumentI::GetCurrent(), nullptr);
}

TEST_F(DocumentTest, AnEntrysSoundPlaysAndItsEndReachesTheSkinOnce)
{
    RecordAppEvents(u"onPlayingFinished");
    SoundsInDataFolder();
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    CKvEntryWnd* window = MakeWindow();
    ASSERT_TRUE(window);
    const EntryId house = Find(u"house");
    document.ShowEntry(house, 8, 30, window);
    // With -1 the entry comes from the window, which is why the last sound entry is the one shown
    // above.
    document.PlayEntrySound(window, -1, 0);
    EXPECT_TRUE(document.IsPlaying());
    EXPECT_EQ(document.GetLastSoundEntry(), house);
    EXPECT_EQ(document.GetSoundLength(), SampleSound().size());
    // Moves the clock on past the end of the sample. The end is reported to the skin during this
    // call, so the event can be counted right after it.
    headless::Advance(10000);
    EXPECT_FALSE(document.IsPlaying());
    EXPECT_EQ(m_recorder.calls.size(), 1u);

    // An entry without a sound plays nothing; nor does a call without a window.
    document.PlayEntrySound(window, INT(Find(u"home")), 0);
    // The same entry has just played from the window, so here only the missing window can be the
    // reason for silence.
    document.PlayEntrySound(nullptr, INT(house), 0);
    EXPECT_FALSE(document.IsPlaying());
    headless::Advance(10000);
    // Still 1: a sound that never started brings no end event, and the earlier end is not reported
    // again.
    EXPECT_EQ(m_recorder.calls.size(), 1u);

    // With "P" of "OptAuto" showing an entry with flag 8 plays it.
    document.SetAutoOptions(CKvKelvorDocument::kAutoPlaySound);
    document.ShowEntry(house, 8, 30, window);
    EXPECT_TRUE(document.IsPlaying());
    // A document deleted while its sound plays is never called back.
    m_document.reset();
    // Lets the time pass at which the sound would have ended. A callback still registered would
    // run on the deleted document or bring the count to 2.
    headless::Advance(10000);
    EXPECT_EQ(m_recorder.calls.size(), 1u);
}

} // namespace
} // namespace doctest
