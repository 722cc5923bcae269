// The word capture's binding: the hook library, the hook, the word-capture object and the window
// attached to it, every failure undone with its box, and the rules that turn it on and off with
// the main window's activation and visibility.

#include "app/shell/AppListeners.h"
#include "app/shell/MouseHookBinding.h"

#include "platform/base/Utf.h"
#include "platform/com/Com.h"
#include "platform/com/LookupRelay.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/win/WinUser.h"
#include "tests/app/shell/IntegrationFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace integtest {
namespace {

struct Box {
    std::u16string title;
    UINT style = 0;
};

// A word-capture object in place of the real one: records its calls, refuses on demand, counts
// its objects.
struct RelayDouble {
    static inline std::vector<std::string> calls;
    static inline bool failAttach = false;
    static inline bool failDetach = false;
    static inline int alive = 0;
};

class DoubleRelay final : public ILookupRelay {
public:
    DoubleRelay() { ++RelayDouble::alive; }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_ILookupRelay) {
            *object = static_cast<ILookupRelay*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        if (--m_count == 0) {
            --RelayDouble::alive;
            delete this;
            return 0;
        }
        return m_count;
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT LookupText(const WCHAR*, LONG, LONG, LONG) override { return S_FALSE; }
    HRESULT AttachWindow(HWND, LONG) override
    {
        RelayDouble::calls.push_back("attach");
        return RelayDouble::failAttach ? E_FAIL : S_OK;
    }
    HRESULT DetachWindow(HWND) override
    {
        RelayDouble::calls.push_back("detach");
        return RelayDouble::failDetach ? E_FAIL : S_OK;
    }

private:
    ~DoubleRelay() = default;
    ULONG m_count = 1;
};

class DoubleFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        auto* relay = new DoubleRelay;
        const HRESULT result = relay->QueryInterface(iid, object);
        relay->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT DoubleClassObject(REFIID iid, void** object)
{
    static DoubleFactory factory;
    return factory.QueryInterface(iid, object);
}

HHOOK FailingSetter(int, HOOKPROC, HINSTANCE, DWORD)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

class MouseHookBinding : public IntegrationTest {
protected:
    MouseHookBinding()
    {
        RelayDouble::calls.clear();
        RelayDouble::failAttach = false;
        RelayDouble::failDetach = false;
        RelayDouble::alive = 0;
    }
    ~MouseHookBinding() override
    {
        End();
        CoSetBuiltinClass(CLSID_LookupRelay, &LookupRelayClassObject);
    }
    void RecordBoxes()
    {
        headless::SetMessageBoxHandler(
            [this](HWND, const std::u16string&, const std::u16string& title, UINT style) {
                m_boxes.push_back({title, style});
                return IDOK;
            });
    }
    bool Install()
    {
        return InstallMouseHook(u"syst\\Trevane.dll", m_app->GetProgramFolder().c_str(), MainWindow());
    }
    // The build's own library (a loaded library stays loaded under its path, so each path here
    // holds one library for the whole run).
    bool InstallBuilt()
    {
        const std::u16string folder
            = Utf8ToWide(std::filesystem::path(PDK_TREVANE_LIBRARY).parent_path().string());
        return InstallMouseHook(u"Trevane.dll", folder.c_str(), MainWindow());
    }
    static bool HookSet() { return headless::Backend().watchingPointer; }

    std::vector<Box> m_boxes;
};

TEST_F(MouseHookBinding, EachFailureShowsItsBoxAndLeavesNothingBehind)
{
    struct Case {
        const char* what;
        const char* library; // nullptr: none in syst/
        bool failHook;
        bool removeRelay;
        bool doubleFailsAttach;
        const char16_t* box; // nullptr: no box
    };
    const Case cases[] = {
        {"no library", nullptr, false, false, false, kHookBoxLibrary},
        {"no export 1", PDK_TEST_ORDINAL_LIBRARY, false, false, false, kHookBoxProcedure},
        {"the hook cannot be set", nullptr, true, false, false, kHookBoxSetHook},
        {"no word-capture class", nullptr, false, true, false, nullptr},
        {"the window is refused", nullptr, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutHookLibrary(c.library);
        WriteSkinText(IntegrationSkin());
        CreateIntegration();
        ASSERT_TRUE(Start());
        RecordBoxes();
        ResetMouseHookLibrary();
        SetMouseHookSetter(c.failHook ? &FailingSetter : nullptr);
        if (c.removeRelay)
            CoSetBuiltinClass(CLSID_LookupRelay, nullptr);
        if (c.doubleFailsAttach) {
            CoSetBuiltinClass(CLSID_LookupRelay, &DoubleClassObject);
            RelayDouble::failAttach = true;
        }
        const bool built = c.failHook || c.removeRelay || c.doubleFailsAttach;
        EXPECT_FALSE(built ? InstallBuilt() : Install());
        EXPECT_FALSE(IsMouseHookInstalled());
        EXPECT_FALSE(HookSet());
        EXPECT_EQ(MouseHookWindow(), nullptr);
        EXPECT_EQ(RelayDouble::alive, 0); // the refusing object was released
        if (c.box) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].title, c.box);
            EXPECT_TRUE(m_boxes[0].style & MB_ICONINFORMATION);
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
        // Nothing stuck: the next try with everything in place installs.
        SetMouseHookSetter(nullptr);
        CoSetBuiltinClass(CLSID_LookupRelay, &LookupRelayClassObject);
        ResetMouseHookLibrary();
        EXPECT_TRUE(InstallBuilt());
        EXPECT_TRUE(HookSet());
        End();
        m_boxes.clear();
        EXPECT_FALSE(IsMouseHookInstalled()); // the exit removed it
        EXPECT_FALSE(HookSet());
    }
}

TEST_F(MouseHookBinding, InstallAttachesTheWindowOnceAndRemoveDetachesAndReleases)
{
    PutHookLibrary(PDK_TREVANE_LIBRARY);
    StartIntegration();
    CoSetBuiltinClass(CLSID_LookupRelay, &DoubleClassObject);
    ASSERT_TRUE(Install());
    EXPECT_TRUE(IsMouseHookInstalled());
    EXPECT_EQ(MouseHookWindow(), MainWindow());
    EXPECT_TRUE(Install()); // the callers' flag: never a second hook or attachment
    EXPECT_EQ(RelayDouble::calls, (std::vector<std::string> {"attach"}));
    EXPECT_EQ(RelayDouble::alive, 1);
    // A refused detach still releases the object.
    RelayDouble::failDetach = true;
    RemoveMouseHook();
    EXPECT_EQ(RelayDouble::calls, (std::vector<std::string> {"attach", "detach"}));
    EXPECT_EQ(RelayDouble::alive, 0);
    EXPECT_FALSE(IsMouseHookInstalled());
    EXPECT_FALSE(HookSet());
    RemoveMouseHook(); // nothing installed: only the flag
    EXPECT_EQ(RelayDouble::calls.size(), 2u);

    // With the real object the window is the attached one.
    CoSetBuiltinClass(CLSID_LookupRelay, &LookupRelayClassObject);
    ASSERT_TRUE(Install());
    EXPECT_EQ(LookupRelayAttachedWindow(), MainWindow());
    RemoveMouseHook();
    EXPECT_EQ(LookupRelayAttachedWindow(), nullptr);
}

TEST_F(MouseHookBinding, ActivationRemovesAndDeactivationInstallsWhileEasyGetIsSet)
{
    PutHookLibrary(PDK_TREVANE_LIBRARY);
    IntegrationApp& app = StartIntegration();
    ASSERT_EQ(app.GetActiveComponent(), app.GetAppMainFrame());
    // "EasyGet" off and no mini window: the hook stays off whatever happens.
    headless::ActivateApp(false);
    PumpWaitingMessages();
    EXPECT_FALSE(IsMouseHookInstalled());

    SetAutoOptions(kOptionEasyGet);
    headless::ActivateApp(true, MainWindow());
    PumpWaitingMessages();
    EXPECT_FALSE(IsMouseHookInstalled());
    // The user goes to another program: the hook serves there.
    headless::ActivateApp(false);
    PumpWaitingMessages();
    EXPECT_TRUE(IsMouseHookInstalled());
    EXPECT_EQ(MouseHookWindow(), MainWindow());
    // Back in the dictionary: removed.
    headless::ActivateApp(true, MainWindow());
    PumpWaitingMessages();
    EXPECT_FALSE(IsMouseHookInstalled());

    // Visibility: shown installs, hidden removes.
    CKvFrame* main = app.GetAppMainFrame();
    main->SetVisible(false, false, false);
    EXPECT_FALSE(IsMouseHookInstalled());
    main->SetVisible(true, false, false);
    EXPECT_TRUE(IsMouseHookInstalled());
    main->SetVisible(false, false, false);
    EXPECT_FALSE(IsMouseHookInstalled());

    // The mini window in use installs without "EasyGet".
    SetAutoOptions(0);
    app.SetMiniMode(true);
    main->SetVisible(true, false, false);
    EXPECT_TRUE(IsMouseHookInstalled());
}

TEST_F(MouseHookBinding, EasyGetSetAtStartInstallsForTheMainWindow)
{
    PutHookLibrary(PDK_TREVANE_LIBRARY);
    WriteSkinText(IntegrationSkin());
    CreateIntegration();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\ShellTest", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const std::u16string letters = u"E";
    RegSetValueExW(key, u"OptAuto", 0, REG_SZ, reinterpret_cast<const BYTE*>(letters.c_str()),
        DWORD((letters.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(CPdkDoc::GetCurrentPdkDoc()->GetAutoOptions() & kOptionEasyGet);
    // The start binds it; the main window's activation then takes it off until the user leaves.
    headless::ActivateApp(false);
    PumpWaitingMessages();
    EXPECT_TRUE(IsMouseHookInstalled());
    EXPECT_EQ(MouseHookWindow(), MainWindow());
}

TEST_F(MouseHookBinding, HookActionAndObjectsComeFromTheSameLibrary)
{
    StartIntegration();
    const std::u16string syst = m_app->GetProgramFolder() + u"syst\\";
    // No library: 0, nothing shown.
    RecordBoxes();
    EXPECT_EQ(CallHookSetAction(syst.c_str(), 0), 0);
    EXPECT_TRUE(m_boxes.empty());
    PutHookLibrary(PDK_TREVANE_LIBRARY);
    ResetMouseHookLibrary();
    // The action answers the previous mode; capture starts enabled.
    EXPECT_EQ(CallHookSetAction(syst.c_str(), 0), 1);
    EXPECT_EQ(CallHookSetAction(syst.c_str(), 5), 0);
    EXPECT_EQ(CallHookSetAction(syst.c_str(), 1), 5);
    // A folder far longer than any fixed buffer is no danger.
    ResetMouseHookLibrary();
    const std::u16string deep = m_temp.WideFile("prog/") + std::u16string(300, u'd') + u"/";
    EXPECT_EQ(CallHookSetAction(deep.c_str(), 1), 0);

    EXPECT_EQ(CreateHookComObjects(), kHookMadeRelay | kHookMadeAux);
    CoSetBuiltinClass(CLSID_LookupRelay, nullptr);
    EXPECT_EQ(CreateHookComObjects(), kHookMadeAux);
    CoSetBuiltinClass(CLSID_LookupRelay, &DoubleClassObject);
    EXPECT_EQ(CreateHookComObjects(), kHookMadeRelay | kHookMadeAux);
    EXPECT_EQ(RelayDouble::alive, 0); // made and released
}

} // namespace
} // namespace integtest
