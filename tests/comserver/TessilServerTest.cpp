// The built server library as a host sees it: registered by the registration program into a
// sandbox, created by its ProgID, every member called by name with its types.

#include "tests/comserver/TessilFixture.h"

#include "platform/base/Utf.h"
#include "platform/com/Automation.h"
#include "platform/gdi/Gdi.h"
#include "platform/headless/Headless.h"
#include "platform/module/Module.h"
#include "platform/reg/Registry.h"
#include "platform/win/Cursors.h"
#include "platform/win/Resources.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessiltest::GuardedBuffer;
using tessiltest::TessilServer;

// A null name reads the key's default value. A missing key and a missing value give different
// markers, so a test can tell whether the key itself is gone or just the value in it.
std::u16string ReadText(HKEY root, const std::u16string& path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"<no key>";
    char16_t value[1024] = {};
    // The last unit is held back: at most 2046 of the 2048 bytes are filled, so the zeroed array
    // still ends in NUL even if the stored text has none.
    DWORD size = sizeof value - 2;
    DWORD type = 0;
    const LSTATUS status
        = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(value) : u"<no value>";
}

bool KeyExists(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A member's result as a number (-999 when there is none).
long Number(const VARIANT& value)
{
    // The members answer with shorts or longs, and both are accepted. The fallback -999 differs
    // from the -1 with which members report failure, so a missing result is not mistaken for one.
    if (value.vt == VT_I2)
        return value.iVal;
    if (value.vt == VT_I4)
        return value.lVal;
    return -999;
}

// Adds to the registered server one object and a client that calls its members by name. The engine
// is not opened here; each test calls InitData when it wants a set.
class TessilDispatch : public TessilServer {
protected:
    void SetUp() override
    {
        TessilServer::SetUp();
        // Registration has to come before creation, because the object is made through its ProgID.
        Register();
        m_object = Create();
        ASSERT_NE(m_object, nullptr);
        m_client = std::make_unique<DispatchClient>(m_object);
    }
    // Also runs when SetUp stopped at a failed assertion, so the object may be null; a test that
    // released it itself sets it to null as well. The client goes before the object it calls.
    void TearDown() override
    {
        m_client.reset();
        if (m_object)
            m_object->Release();
        TessilServer::TearDown();
    }
    // A status other than S_OK fails the test but the call still returns, giving -999 when the
    // member left no number.
    long Call(DispatchClient& client, std::u16string_view name,
        std::initializer_list<DispatchArgument> arguments)
    {
        VARIANT result {};
        const HRESULT status = client.Call(name, arguments, &result);
        EXPECT_EQ(status, S_OK) << WideToUtf8(name);
        // Read before VariantClear, which empties the VARIANT.
        const long number = Number(result);
        VariantClear(&result);
        return number;
    }
    long Call(std::u16string_view name, std::initializer_list<DispatchArgument> arguments)
    {
        return Call(*m_client, name, arguments);
    }
    // Returns the id that EntrFind writes through its reference; `found` receives the member's own
    // answer, 1 for a headword and 0 for the nearest one. The id starts at 0, so a call that
    // writes nothing is seen as 0.
    std::int32_t Find(DispatchClient& client, std::u16string_view word, long* found = nullptr)
    {
        std::int32_t index = 0;
        const long result
            = Call(client, u"EntrFind", {DispatchArgument(word), DispatchArgument::LongRef(&index)});
        if (found)
            *found = result;
        return index;
    }
    // Returns the text of the buffer even when the member failed, so callers can test that a
    // refused id leaves it empty; `result` tells the two apart.
    std::u16string Headword(DispatchClient& client, std::int32_t id, long* result = nullptr)
    {
        GuardedBuffer out(kHeadwordOutUnits);
        const long answer = Call(client, u"WordRead",
            {DispatchArgument::VariantRef(&out.Variant()), DispatchArgument(id)});
        if (result)
            *result = answer;
        return out.Text();
    }

    IDispatch* m_object = nullptr;
    std::unique_ptr<DispatchClient> m_client;
};

// ---- Registration ----

TEST_F(TessilServer, TheRegistrationProgramWritesTheThreeKeysAndUnregistrationRemovesThem)
{
    Register();
    const std::u16string classKey = kPdkWordClassKey;
    // The path compared is the one the registration program was given, so it shows that the
    // library registered its own location.
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, classKey + u"\\InprocServer32", nullptr),
        Utf8ToWide(PDK_TESSIL_LIBRARY));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, classKey + u"\\InprocServer32", u"ThreadingModel"),
        u"Apartment");
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, classKey + u"\\ProgID", nullptr), kPdkWordProgId);
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, u"Tessil.PdkWord\\CLSID", nullptr),
        u"{DA4A39DB-7940-4009-9829-99F9079CE3E9}");

    for (int round = 0; round < 2; ++round) { // the second time nothing is there: still S_OK
        const tessiltest::ProgramRun run = tessiltest::RunProgram("PDK_REGISTRY_DIR='" + m_registry.Path()
                + "'",
            std::string(PDK_REGSVR_PROGRAM) + " /u /s " PDK_TESSIL_LIBRARY);
        EXPECT_EQ(run.exitCode, 0) << "round " << round << ": " << run.errors;
        // The child process changed the registry folder, so the folder is set again before this
        // process looks at the keys.
        RegistrySetFolder(m_registry.Path());
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey));
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Tessil.PdkWord"));
    }
}

TEST_F(TessilServer, UnregistrationFromAReadOnlyClassesRootFailsAtOnce)
{
    Register();
    // The entry point is first called in this process, where the exact HRESULT can be seen; the
    // registration program below turns the failure into its exit code.
    const auto unregister = reinterpret_cast<HRESULT (*)()>(
        tessiltest::ServerEntry("DllUnregisterServer"));
    ASSERT_NE(unregister, nullptr);
    RegistrySetReadOnly(HKEY_CLASSES_ROOT, true);
    EXPECT_EQ(unregister(), SELFREG_E_CLASS);
    // Lifted again at once, so that later registry writes of this process are not refused too.
    RegistrySetReadOnly(HKEY_CLASSES_ROOT, false);

    // The same refusal in a child process, made read-only through its environment. The timeout
    // turns an endless retry into a failure.
    const tessiltest::ProgramRun run = tessiltest::RunProgram(
        "PDK_REGISTRY_DIR='" + m_registry.Path() + "' PDK_REGISTRY_READONLY=HKCR",
        "timeout 60 " + std::string(PDK_REGSVR_PROGRAM) + " /u /s " PDK_TESSIL_LIBRARY);
    EXPECT_EQ(run.exitCode, 5) << run.errors;
    RegistrySetFolder(m_registry.Path());
    // A failed unregistration leaves the class key in place, so the server stays usable.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kPdkWordClassKey));
}

// ---- The members and their types ----

TEST_F(TessilDispatch, EveryMemberAnswersByNameWithItsTypes)
{
    // Empty language codes leave the choice of the set to the server. The answer is negative when
    // no set is opened, so 0 counts as success here.
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    long found = 0;
    const std::int32_t house = Find(*m_client, u"house", &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Headword(*m_client, house), u"house");

    GuardedBuffer translations(kTranslationOutUnits);
    EXPECT_GT(Call(u"TranList", {DispatchArgument::VariantRef(&translations.Variant()),
                                    DispatchArgument(house), DispatchArgument(std::int16_t(0))}),
        0);
    EXPECT_NE(translations.Text().find(u"Haus"), std::u16string::npos);
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(1)), DispatchArgument(0)}), house);

    GuardedBuffer folder(600);
    VARIANT result {};
    // Called on the client directly, since DirPdk is tested by its status and its text and not by
    // a number.
    EXPECT_EQ(m_client->Call(u"DirPdk", {DispatchArgument::VariantRef(&folder.Variant())}, &result),
        S_OK);
    EXPECT_EQ(folder.Text(), Utf8ToWide(PDK_PROGRAM_FOLDER "/"));

    GuardedBuffer strings(600);
    // LangRsrc answers with the number of strings written, one for each of the two letters.
    EXPECT_EQ(Call(u"LangRsrc",
                  {DispatchArgument(u"QE"), DispatchArgument::VariantRef(&strings.Variant())}),
        2);

    // The views with a host window.
    WNDCLASSW hostClass {};
    hostClass.lpfnWndProc = &DefWindowProcW;
    hostClass.lpszClassName = u"TessilTestHost";
    RegisterClassW(&hostClass);
    const HWND host = CreateWindowExW(0, u"TessilTestHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
        100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(host);
    EXPECT_EQ(Call(u"InitView", {DispatchArgument(house), DispatchArgument(std::int16_t(0))}), 1);
    EXPECT_EQ(m_client->Call(u"UpdateView", {DispatchArgument(house), DispatchArgument(std::int16_t(0))}),
        S_OK);
    EXPECT_EQ(m_client->Call(u"MoveWindow", {DispatchArgument(std::int16_t(1))}), S_OK);
    EXPECT_EQ(m_client->Call(u"ShowWindow", {DispatchArgument(std::int16_t(SW_HIDE))}), S_OK);
    // Closed from the inside out: first the view, then the set it shows, and last the host window.
    EXPECT_EQ(m_client->Call(u"DoneView", {}), S_OK);
    EXPECT_EQ(m_client->Call(u"DoneData", {}), S_OK);
    DestroyWindow(host);
    // RunPandrik is exercised with a stub main program in the hand-over tests.
    EXPECT_EQ(m_client->IdOf(u"RunPandrik"), kRunPandrik);
}

TEST_F(TessilDispatch, TheLibraryKeepsItsImagesUnderItsOwnModule)
{
    // The library the object came from (already loaded: the same handle).
    const HMODULE library = LoadLibraryW(Utf8ToWide(PDK_TESSIL_LIBRARY).c_str());
    ASSERT_NE(library, nullptr);
    const struct {
        UINT id;
        LONG width;
        LONG height;
    } bitmaps[] = {{131, 22, 14}, {132, 14, 14}, {148, 14, 14}};
    // The ids are looked up in the library's module, not in the test program. The sizes tell the
    // right image from another one that happens to load.
    for (const auto& b : bitmaps) {
        const HBITMAP bitmap = LoadBitmapW(library, MAKEINTRESOURCEW(b.id));
        ASSERT_NE(bitmap, nullptr) << b.id;
        BITMAP info {};
        ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, b.width) << b.id;
        EXPECT_EQ(info.bmHeight, b.height) << b.id;
        // A loaded bitmap belongs to the caller and has to be deleted here.
        DeleteObject(bitmap);
    }
    const HCURSOR hand = LoadCursorW(library, MAKEINTRESOURCEW(130));
    EXPECT_NE(hand, nullptr);
    DestroyCursor(hand);
    // An id with no bitmap must give null; otherwise the successful loads above would prove
    // little.
    EXPECT_EQ(LoadBitmapW(library, MAKEINTRESOURCEW(133)), nullptr);
    // Gives back just the reference taken by LoadLibraryW above; the object still holds the
    // library.
    FreeLibrary(library);
}

TEST_F(TessilDispatch, AnArgumentOfTheWrongTypeIsRefusedBeforeTheMemberRuns)
{
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    // Remembered to show at the end that the refused call did not move the current entry.
    const std::int32_t current = Call(u"PosInfo", {DispatchArgument(std::int16_t(1)), DispatchArgument(0)});
    // A text where the direction code (a short) is expected: code 34 would set the direction.
    VARIANT result {};
    // Starts at a value no argument position here can have, so the 1 expected below must have been
    // written by the call.
    UINT argumentError = 99;
    EXPECT_EQ(m_client->Call(u"PosInfo", {DispatchArgument(u"thirty-four"), DispatchArgument(1)},
                  &result, &argumentError),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 1u); // DISPPARAMS order: the first parameter is the last one
    // Code 33 reads the direction. The refused call carried the value 1, so a 1 here would mean
    // that the member ran in spite of the bad type.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(33)), DispatchArgument(0)}), 0);
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(1)), DispatchArgument(0)}), current);
}

// ---- Out strings ----

TEST_F(TessilDispatch, OutStringsNeverPassTheCallersBuffer)
{
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    const std::int32_t house = Find(*m_client, u"house");
    struct Case {
        const char* what;
        int kind; // 0 a buffer of `units`, 1 an empty VARIANT, 2 a VT_I4, 3 a null bstrVal
        UINT units;
    };
    const Case cases[] = {
        {"buffer of the limit", 0, 257},
        {"buffer of 10 units", 0, 10},
        {"buffer of 0 units", 0, 0},
        {"empty variant", 1, 0},
        {"VT_I4", 2, 0},
        {"null bstrVal", 3, 0},
    };
    const std::u16string headword = u"house";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every member that writes a text is tried with every kind of target, because each one has
        // to check the caller's VARIANT for itself.
        for (const std::u16string_view member : {u"WordRead", u"TranList", u"LangRsrc", u"DirPdk"}) {
            SCOPED_TRACE(WideToUtf8(member));
            std::unique_ptr<GuardedBuffer> buffer;
            VARIANT other {};
            VARIANT* target = &other;
            if (c.kind == 0) {
                buffer = std::make_unique<GuardedBuffer>(c.units);
                target = &buffer->Variant();
            } else if (c.kind == 2) {
                other.vt = VT_I4;
                other.lVal = 7;
            } else if (c.kind == 3) {
                other.vt = VT_BSTR;
                other.bstrVal = nullptr;
            }
            VARIANT result {};
            HRESULT status = S_OK;
            if (member == u"WordRead")
                status = m_client->Call(member, {DispatchArgument::VariantRef(target), DispatchArgument(house)}, &result);
            else if (member == u"TranList")
                status = m_client->Call(member, {DispatchArgument::VariantRef(target), DispatchArgument(house), DispatchArgument(std::int16_t(0))}, &result);
            else if (member == u"LangRsrc")
                status = m_client->Call(member, {DispatchArgument(u"QFTYSCE"), DispatchArgument::VariantRef(target)}, &result);
            else
                status = m_client->Call(member, {DispatchArgument::VariantRef(target)}, &result);
            // A target that cannot be written is no failure of the call: the HRESULT stays S_OK
            // and the member's number reports it.
            EXPECT_EQ(status, S_OK);
            if (c.kind != 0) {
                if (member != u"DirPdk") {
                    EXPECT_EQ(Number(result), -1);
                }
                // The caller's VARIANT must keep its type. No string may be put into an empty one,
                // since the caller would not expect to own it.
                EXPECT_EQ(other.vt, c.kind == 1 ? VT_EMPTY : (c.kind == 2 ? VT_I4 : VT_BSTR));
                continue;
            }
            EXPECT_TRUE(buffer->GuardIntact());
            const std::u16string units = buffer->Units();
            // A buffer of 0 units has no room even for the terminator, so there is no last unit to
            // look at.
            if (c.units > 0) {
                EXPECT_EQ(units.back(), u'\0') << "terminated inside the buffer";
            }
            if (member == u"WordRead") {
                // One unit goes to the terminator. The length 0 is treated apart because 0 - 1 in
                // an unsigned type is a huge number, and the whole headword would then be
                // expected.
                EXPECT_EQ(buffer->Text(), headword.substr(0, c.units ? c.units - 1 : 0));
            }
            if (member == u"DirPdk" && c.units == 10) {
                EXPECT_EQ(buffer->Text(), u"") << "a path is never cut";
            }
            if (member == u"LangRsrc" && c.units == 10) {
                // Even the shorter of the two known strings, "Open Pandrik", has 12 characters and
                // does not fit into 10 units.
                EXPECT_EQ(Number(result), 0) << "no whole string fits";
            }
        }
    }
}

TEST_F(TessilDispatch, LanguageStringsAreWrittenWholeForTheKnownLetters)
{
    struct Case {
        std::u16string letters;
        UINT units;
        long count;
        std::u16string expected; // the multi-string with its final NUL
    };
    // The expected texts are built with single NUL characters, because a literal converted to a
    // string would end at its first NUL.
    const std::u16string q = u"Look up in Pandrik";
    const std::u16string e = u"Open Pandrik";
    // "Look up in Pandrik" takes 19 units with its NUL. Into 50 units go two of them and the final
    // NUL, 39 in all, while three would need 58. "Open Pandrik" takes 13 and needs a 14th for the
    // final NUL, so a buffer of 13 gets no string. Letters without a string, such as x or !, are
    // skipped and not counted.
    const Case cases[] = {
        {u"QE", 600, 2, q + u'\0' + e + u'\0' + u'\0'},
        {u"xQzE!", 600, 2, q + u'\0' + e + u'\0' + u'\0'},
        {u"QQQQ", 600, 4, q + u'\0' + q + u'\0' + q + u'\0' + q + u'\0' + u'\0'},
        {u"QQQQ", 50, 2, q + u'\0' + q + u'\0' + u'\0'},
        {u"E", 13, 0, std::u16string(1, u'\0')},
        {u"", 600, 0, std::u16string(1, u'\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.letters) + " into " + std::to_string(c.units));
        GuardedBuffer out(c.units);
        EXPECT_EQ(Call(u"LangRsrc",
                      {DispatchArgument(std::u16string_view(c.letters)),
                          DispatchArgument::VariantRef(&out.Variant())}),
            c.count);
        // Compares the raw units, since the text as such would end at the first NUL and hide the
        // strings after it.
        EXPECT_EQ(out.Units().substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(out.Units().find_first_not_of(u'\0', c.expected.size()), std::u16string::npos)
            << "the rest is zeroed";
        EXPECT_TRUE(out.GuardIntact());
    }
}

// ---- Objects sharing the engine, calls out of order ----

TEST_F(TessilDispatch, TwoObjectsShareTheOpenSetAndTheLastOneSavesTheSettings)
{
    IDispatch* second = Create();
    ASSERT_NE(second, nullptr);
    DispatchClient other(second);
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    ASSERT_GE(Call(other, u"InitData", {DispatchArgument(u"")}), 0);
    // Codes that would choose another set than the open one are refused.
    EXPECT_LT(Call(other, u"InitData", {DispatchArgument(u"xx")}), 0);
    // Opened again after the refusal, because the rest of the test needs this object to have its
    // set open.
    ASSERT_GE(Call(other, u"InitData", {DispatchArgument(u"")}), 0);

    // The second object still uses the set, so this must neither close it for that object nor
    // write the settings.
    Call(u"DoneData", {});
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kProductKey, u"Dict1"), u"<no value>")
        << "saved by the last one only";
    long found = 0;
    const std::int32_t house = Find(other, u"house", &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Headword(other, house), u"house");
    EXPECT_EQ(Find(*m_client, u"house"), 0) << "the first object's set is closed";

    // The last user is gone now, and this is the point where the settings are written.
    Call(other, u"DoneData", {});
    EXPECT_NE(ReadText(HKEY_CURRENT_USER, kProductKey, u"Dict1"), u"<no value>");
    second->Release();
}

// The same calls run in both states without an open set, before InitData and after DoneData, so a
// closed object has to behave like one that was never opened.
TEST_F(TessilDispatch, CallsOutOfOrderAnswerWithoutTouchingTheEngine)
{
    const auto everyMember = [&](const char* when) {
        SCOPED_TRACE(when);
        GuardedBuffer out(300);
        // Any value that is not 0 will do; the call must answer -1 whatever the caller's variable
        // holds.
        std::int32_t index = 5;
        EXPECT_EQ(Call(u"EntrFind", {DispatchArgument(u"house"), DispatchArgument::LongRef(&index)}), -1);
        EXPECT_EQ(Call(u"WordRead", {DispatchArgument::VariantRef(&out.Variant()), DispatchArgument(1)}), -1);
        EXPECT_EQ(out.Text(), u"");
        EXPECT_EQ(Call(u"TranList", {DispatchArgument::VariantRef(&out.Variant()), DispatchArgument(1), DispatchArgument(std::int16_t(0))}), -1);
        // Reading, setting and mask codes alike answer 0, even 53, which gives a mask other than 0
        // once a set is open.
        for (const std::int16_t code : {1, 2, 6, 33, 34, 53})
            EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(code), DispatchArgument(1)}), 0) << code;
        EXPECT_EQ(Call(u"InitView", {DispatchArgument(1), DispatchArgument(std::int16_t(0))}), -1);
        // These members have no number to report a failure with, so being called too early must
        // simply do nothing.
        EXPECT_EQ(m_client->Call(u"UpdateView", {DispatchArgument(1), DispatchArgument(std::int16_t(0))}), S_OK);
        EXPECT_EQ(m_client->Call(u"ShowWindow", {DispatchArgument(std::int16_t(SW_SHOW))}), S_OK);
        EXPECT_EQ(m_client->Call(u"MoveWindow", {DispatchArgument(std::int16_t(1))}), S_OK);
        EXPECT_EQ(m_client->Call(u"DoneView", {}), S_OK);
        EXPECT_EQ(m_client->Call(u"DoneData", {}), S_OK);
        EXPECT_EQ(FindWindowW(u"TessilEntryFrame", nullptr), nullptr) << "no window was made";
    };
    everyMember("before InitData");
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    // The second call comes without a DoneData in between, and one DoneData below must still be
    // enough to close the object's set.
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0) << "a second InitData opens anew";
    EXPECT_EQ(Find(*m_client, u"house") != 0, true);
    Call(u"DoneData", {});
    everyMember("after DoneData");
}

// Releases the object without DoneView or DoneData, as a host that ends carelessly would, and
// expects the release to do the work of both.
TEST_F(TessilDispatch, AnObjectReleasedWithItsWindowAndSetOpenLeavesNothingBehind)
{
    const auto canUnload = reinterpret_cast<HRESULT (*)()>(tessiltest::ServerEntry("DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    WNDCLASSW hostClass {};
    hostClass.lpfnWndProc = &DefWindowProcW;
    hostClass.lpszClassName = u"TessilTestHost";
    RegisterClassW(&hostClass);
    const HWND host = CreateWindowExW(0, u"TessilTestHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
        100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(host);
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    const std::int32_t house = Find(*m_client, u"house");
    ASSERT_EQ(Call(u"InitView", {DispatchArgument(house), DispatchArgument(std::int16_t(0))}), 1);
    EXPECT_NE(FindWindowW(u"TessilEntryFrame", nullptr), nullptr);
    // While the object lives the library must refuse to be unloaded, or its code would vanish
    // under the host.
    EXPECT_EQ(canUnload(), S_FALSE);

    m_client.reset();
    m_object->Release();
    // Set to null so that TearDown does not release the object a second time.
    m_object = nullptr;
    // Looked for while the host window still exists, so the entry window must have been closed by
    // the object and not by the end of the host.
    EXPECT_EQ(FindWindowW(u"TessilEntryFrame", nullptr), nullptr)
        << "the entry window went with the object";
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_NE(ReadText(HKEY_CURRENT_USER, kProductKey, u"Dict1"), u"<no value>")
        << "the settings were saved";
    DestroyWindow(host);
}

// ---- Ids from the host ----

TEST_F(TessilDispatch, BadIdsFromTheHostReadNothing)
{
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    const std::int32_t house = Find(*m_client, u"house");
    // The top byte of an id holds the dictionary's slot, and the bits below it the entry. Keeping
    // the byte of a real id makes cases that differ from a valid id in the entry part alone.
    const std::uint32_t slotBits = std::uint32_t(house) & 0xFF000000u;
    // Code 6 gives a count that is one above the highest entry number, so the count itself is the
    // smallest number out of range.
    const std::int32_t count = Call(u"PosInfo", {DispatchArgument(std::int16_t(6)), DispatchArgument(house)});
    ASSERT_GT(count, 2);
    struct Case {
        const char* what;
        std::uint32_t id;
    };
    // The ids fail at different places: the slot, the entry number, or the group of a hit id,
    // which is marked by 0x800000. The entry number at the count catches a comparison that is off
    // by one.
    const Case cases[] = {
        {"slot not loaded", 0x05000001u},
        {"slot beyond the table", 0x7F000001u},
        {"entry number at the count", slotBits | std::uint32_t(count)},
        {"entry number beyond the count", slotBits | 0x7FFFF0u},
        {"the dictionary's own id", slotBits | 0x7FFFFFu},
        {"0", 0},
        {"a hit id beyond the hit groups", slotBits | 0x800000u | (3u << 8) | 1u},
    };
    WNDCLASSW hostClass {};
    hostClass.lpfnWndProc = &DefWindowProcW;
    hostClass.lpszClassName = u"TessilTestHost";
    RegisterClassW(&hostClass);
    const HWND host = CreateWindowExW(0, u"TessilTestHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
        100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(host);
    // A view is opened first, so that UpdateView below meets the bad ids with a live window and
    // does not return early for want of one.
    ASSERT_EQ(Call(u"InitView", {DispatchArgument(house), DispatchArgument(std::int16_t(0))}), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto id = std::int32_t(c.id);
        // The dictionary's own id still names its slot (codes 36 to 39 answer for the slot).
        for (const std::int16_t code : {2, 3, 5, 6, 8, 36, 38, 39}) {
            // PosInfo reads 0 as the current entry.
            if (c.id != 0 && (c.id != (slotBits | 0x7FFFFFu) || code < 36)) {
                EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(code), DispatchArgument(id)}), 0) << code;
            }
        }
        long result = 0;
        // The headword of the dictionary's own id is not tested, but TranList below must refuse
        // that id like the others.
        if (c.id != (slotBits | 0x7FFFFFu)) { // the dictionary's own id has a name
            EXPECT_EQ(Headword(*m_client, id, &result), u"");
            EXPECT_EQ(result, -1);
        }
        GuardedBuffer out(kTranslationOutUnits);
        // Unlike PosInfo, TranList does not take 0 for the current entry, so -1 is expected for
        // every case without exception.
        EXPECT_EQ(Call(u"TranList", {DispatchArgument::VariantRef(&out.Variant()), DispatchArgument(id),
                                        DispatchArgument(std::int16_t(0))}),
            -1);
        EXPECT_EQ(out.Text(), u"");
        EXPECT_EQ(m_client->Call(u"UpdateView", {DispatchArgument(id), DispatchArgument(std::int16_t(0))}), S_OK);
    }
    Call(u"DoneView", {});
    DestroyWindow(host);
}

TEST_F(TessilDispatch, AWordThatIsNoHeadwordFindsTheNearestOne)
{
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    const std::int32_t house = Find(*m_client, u"house");
    const std::int32_t count
        = Call(u"PosInfo", {DispatchArgument(std::int16_t(6)), DispatchArgument(house)});
    // Worked out from the count and not from a search, so the last check of the test compares two
    // independent ways to the same entry.
    const auto last = std::int32_t((std::uint32_t(house) & 0xFF000000u) | std::uint32_t(count - 1));
    // The sample's English headwords begin with no "j" and end with "yellow".
    struct Case {
        std::u16string_view word;
        std::u16string_view nearest;
    };
    const Case cases[] = {
        {u"hous", u"house"}, {u"yz", u"year"},
        {u"jjj", u"key"}, // the first headword of the next first letter there is
        {u"zzz", u"yellow"}, // past the last headword: the last, not the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::u16string(c.word)));
        // Starts at -1, so the 0 expected below must come from the call.
        long found = -1;
        const std::int32_t id = Find(*m_client, c.word, &found);
        EXPECT_EQ(found, 0) << "not a headword";
        EXPECT_EQ(Headword(*m_client, id), c.nearest);
        // The nearest headword also becomes the current entry, just as an exact match does.
        EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(1)), DispatchArgument(0)}), id);
    }
    EXPECT_EQ(Find(*m_client, u"zzz"), last);
}

TEST_F(TessilDispatch, PosInfoAnswersEachCodeOnTheFirstAMiddleAndTheLastEntry)
{
    ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
    const std::int32_t house = Find(*m_client, u"house");
    const std::uint32_t slotBits = std::uint32_t(house) & 0xFF000000u;
    const std::int32_t count = Call(u"PosInfo", {DispatchArgument(std::int16_t(6)), DispatchArgument(house)});
    // More than 3 makes the three entries differ: with a count of 4 they are 1, 2 and 3, while a
    // count of 3 would make the middle one, 3 / 2 = 1, the same as the first.
    ASSERT_GT(count, 3);
    const auto first = std::int32_t(slotBits | 1u);
    const auto last = std::int32_t(slotBits | std::uint32_t(count - 1));
    const auto middle = std::int32_t(slotBits | std::uint32_t(count / 2));
    // The highest entry number stands for the dictionary itself and not for an entry, so it has no
    // neighbours.
    const auto itself = std::int32_t(slotBits | 0x7FFFFFu);
    struct Case {
        std::int16_t code;
        std::int32_t id;
        std::int32_t expected;
    };
    // Codes 3 and 5 answer with the id of the entry before and after, and with 0 at the ends
    // instead of wrapping round. Code 2 is 1 where an entry comes before, and code 7 is 1 for the
    // dictionary's own id. The last row of codes has no answer for an ordinary entry, including
    // numbers outside the range such as 99 and -1.
    const Case cases[] = {
        {2, first, 0}, {2, middle, 1}, {2, last, 1}, {2, itself, 0},
        {3, first, 0}, {3, middle, middle - 1}, {3, last, last - 1}, {3, itself, 0},
        {4, middle, 0},
        {5, first, first + 1}, {5, middle, middle + 1}, {5, last, 0}, {5, itself, 0},
        {6, first, count}, {6, last, count}, {6, itself, 0},
        {7, middle, 0}, {7, itself, 1},
        {50, middle, 0},
        {12, middle, 0}, {47, middle, 0}, {99, middle, 0}, {-1, middle, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(c.code), DispatchArgument(c.id)}), c.expected)
            << "code " << c.code << " on " << std::hex << c.id;
    // The current entry is the last one found; 0 stands for it.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(1)), DispatchArgument(0)}), house);
    // The same count as for the id of "house", since 0 is replaced by the current entry before its
    // slot is read.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(6)), DispatchArgument(0)}), count);
    // The direction: read, set, and toggled when the set has two languages.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(34)), DispatchArgument(1)}), 1);
    // Code 34 has set the direction to 1 above, 33 reads it back, and 35 turns it to 0 again,
    // which also restores the direction for the calls that follow.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(33)), DispatchArgument(0)}), 1);
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(35)), DispatchArgument(0)}), 0);
    // The slot mask: the set's slots of the current direction with the value's bits.
    EXPECT_NE(Call(u"PosInfo", {DispatchArgument(std::int16_t(53)), DispatchArgument(0)}), 0);
    // The slot bits depend on the set, so the answer is masked down to the one bit passed in.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(53)), DispatchArgument(0x40000000)})
            & 0x40000000,
        0x40000000);
    // Special entries answer only the codes above 48.
    const auto hit = std::int32_t(slotBits | 0x800000u | 1u);
    // The low bits of this id are those of the first entry. If the 0x800000 mark were ignored,
    // code 6 would answer with the count instead of 0.
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(6)), DispatchArgument(hit)}), 0);
    EXPECT_EQ(Call(u"PosInfo", {DispatchArgument(std::int16_t(7)), DispatchArgument(hit)}), 0);
}

} // namespace
