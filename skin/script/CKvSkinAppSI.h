#pragma once
// The script interface of the skin layer: the framework's CKvAppSI completed with the expression
// language, the run-depth guard, named fonts loaded from the configuration, the user-interface
// language, the splash screen, the frame factory and the program's start-up and shut-down steps.
// It is also every listener of the toolkit (each operation empty), so the application, which
// derives from it, can listen to any component. Installing it stays CKvAppSI::Set.

#include "framework/base/CKvAppSI.h"
#include "skin/script/CKvFrameFactoryI.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/controls/CKvChangeListener.h"
#include "toolkit/controls/CKvCheckBoxListener.h"
#include "toolkit/controls/CKvSlideBarListener.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvFocusListener.h"
#include "toolkit/core/CKvKeyListener.h"
#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/lists/CKvComboBoxListener.h"
#include "toolkit/lists/CKvListListener.h"
#include "toolkit/lists/CKvTreeListener.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKvDictDocumentI;
class CKvFrame;
class CKvSplashScreen;
class CKvUILocalization;

class CKvSkinAppSI : public CKvAppSI,
                     public CKvCheckBoxListener,
                     public CKvSlideBarListener,
                     public CKvComboBoxListener,
                     public CKvButtonListener,
                     public CKvMouseListener,
                     public CKvKeyListener,
                     public CKvListListener,
                     public CKvTreeListener,
                     public CKvChangeListener,
                     public CKvFocusListener,
                     public CKvContainerListener {
public:
    // Nested runs of RunAction beyond this answer nullptr (a skin that fires its own event).
    static constexpr INT kMaxRunDepth = 64;
    // Limits of the texts of a font description in the "fonts" section, terminator included.
    static constexpr std::size_t kFaceUnits = 32;
    static constexpr std::size_t kSourceUnits = 260;

    // Registers the skin layer's operations (RegisterSkinActions).
    CKvSkinAppSI();
    ~CKvSkinAppSI() override;
    CKvSkinAppSI(const CKvSkinAppSI&) = delete;
    CKvSkinAppSI& operator=(const CKvSkinAppSI&) = delete;

    // The installed interface when it is a CKvSkinAppSI, else nullptr.
    static CKvSkinAppSI* Get();

    // The toolkit's listeners: nothing here; the application overrides what it listens to.
    void CheckBoxSelected(INT) override { }
    void CheckBoxDeselected(INT) override { }
    void SlideBarValueChanged(INT, INT) override { }
    void Changed(INT, INT, INT) override { }

    // Expressions of the skin language; a malformed one is 0 and reported once.
    INT EvaluateCondition(const WCHAR* condition, void* context) override;
    // The decimal text of the expression's value (KvFree).
    WCHAR* EvaluateExpression(const WCHAR* expression, void* context) override;
    // The base's run inside the depth guard; an unknown operation name is reported once.
    WCHAR* RunAction(const CKvAction* action, void* context) override;
    INT GetRunDepth() const { return m_runDepth; }

    // Named fonts from the configuration section "fonts": each direct child key is a font name.
    // The first load adds "source" files to the system's fonts; a reload recomputes heights
    // from "fontHeight" unless "resize" says otherwise.
    virtual void LoadFonts(bool reload);
    virtual void ReloadFonts() { LoadFonts(true); }

    // Switches the user-interface language and tells the language list, then fires
    // "onAppLocalization" with "locale" (or "localeIndex") set. -1 without a localisation object.
    virtual INT SetLocalization(const WCHAR* locale);
    virtual INT SetLocalizationByIndex(INT index);
    CKvUILocalization* GetLocalization() const { return m_localization.get(); }
    // Replaces the localisation object (nullptr: none), for the application and tests.
    void SetLocalizationObject(std::unique_ptr<CKvUILocalization> localization);

    // Quit, then starts the program path text with the arguments in the program folder.
    virtual void QuitAndRun(const WCHAR* arguments);

    // The frame factory: SetFrameFactory lends one (not owned) and answers the one before,
    // nullptr when that one was owned (it is deleted). GetFrameFactory makes the owned one on
    // first use through the registered creator; nullptr without a creator.
    virtual CKvFrameFactoryI* SetFrameFactory(CKvFrameFactoryI* factory);
    virtual CKvFrameFactoryI* GetFrameFactory();
    static void SetFrameFactoryCreator(KvFrameFactoryCreator creator);

    // Whether the operation registered under a name with that handler takes the parameter; the
    // action library sets it, and RunAction reports each parameter it denies once (the action
    // still runs). nullptr: no check.
    using ActionParamCheck = bool (*)(
        std::u16string_view action, KvActionHandler handler, std::u16string_view param);
    static void SetActionParamCheck(ActionParamCheck check);

    // The splash screen, shown for seconds (-1: its last duration), and hidden.
    virtual void ShowSplash(INT seconds = -1);
    virtual void HideSplash();
    CKvSplashScreen* GetSplash() const { return m_splash; }

    // The start-up and shut-down steps, in the order the application calls them; each answers
    // true here. The extensions are told in InitApp, InitAfterSkin, PostInit and ExitApp.
    virtual bool InitApp();
    // The application's document (the application makes it; nullptr here). DestroyDocument
    // uninstalls it when it is the current one and deletes it.
    virtual CKvDictDocumentI* CreateDocument();
    virtual bool InitAfterSkin();
    virtual bool PostInit();
    virtual bool ExitApp();
    virtual bool DestroyDocument(CKvDictDocumentI* document);

    // What the application completes: the error box of a skin that did not load, parsing the
    // skin, the font defaults (a face, then height, character set, weight, width and italic, -1
    // keeping a value) and its main window.
    virtual void ReportSkinLoadError(const WCHAR* text, const WCHAR* detail);
    virtual bool loadSkinDocument();
    virtual void SetFontDefaults(
        const WCHAR* face, INT height, INT charset, INT weight, INT width, INT italic);
    virtual CKvFrame* GetMainWindow() const;

private:
    INT Evaluate(const WCHAR* expression, const WCHAR* use);

    INT m_runDepth = 0;
    CKvFrameFactoryI* m_frameFactory = nullptr;
    std::unique_ptr<CKvFrameFactoryI> m_ownedFactory;
    std::unique_ptr<CKvUILocalization> m_localization;
    CKvSplashScreen* m_splash = nullptr; // the process-wide splash screen
};
