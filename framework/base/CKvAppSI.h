#pragma once
// The application's script interface: one object per program, reached through one process-wide
// pointer. The framework reads its two folders and its script variables; the script engine and
// the application complete it from above (they derive from it and install their object).

#include "framework/base/CKvActionClutch.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/KvAlloc.h"
#include "platform/win/WinUserTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CKvAction;
class CKvContainer;
class CKvFont;
class CKvLoader;

// An object that follows the application's named fonts and language: the components of the
// toolkit register themselves in the application's lists and are told through these.
class CKvSkinClientI {
public:
    virtual ~CKvSkinClientI() = default;
    // The named font changed; the client takes it for every look state that names it.
    virtual void NamedFontChanged(const WCHAR* name, CKvFont* font, bool repaint) = 0;
    // The user-interface language changed.
    virtual void LanguageChanged(bool repaint) = 0;
    // The skin's images were loaded again.
    virtual void ImagesReloaded() = 0;
    // What the application asks of a component: its window, whether it is shown together with
    // its ancestors up to its frame, and its help id. A client without a window has none.
    virtual HWND GetClientWindow() const { return nullptr; }
    virtual bool IsShownUpToFrame() const { return false; }
    virtual const WCHAR* GetClientHelpId() const { return nullptr; }
};

// The toolkit's component seen as a client; the toolkit registers it with its first component.
using KvComponentClientOf = CKvSkinClientI* (*)(CKvContainer* component);

// A script operation: takes the action's parameter map (CKvActionParam by name) and the run
// context (whose first byte is the firing loop's stop flag); returns a new UTF-16 text or nullptr,
// which the caller frees with KvFree.
using KvActionHandler = WCHAR* (*)(CKvMapStringToPtr* params, void* context);

// The script variable store: variable name to an owned UTF-16 copy of its value, and the script
// context (a pointer-sized number, 0 at first).
class CKvExprEvaluator {
public:
    static constexpr INT kVariableBuckets = 100;

    CKvExprEvaluator();
    ~CKvExprEvaluator();
    CKvExprEvaluator(const CKvExprEvaluator&) = delete;
    CKvExprEvaluator& operator=(const CKvExprEvaluator&) = delete;

    // The value, owned by the store; nullptr when the name is nullptr or not a variable.
    const WCHAR* GetVariable(const WCHAR* name) const;
    // Stores a copy of value, freeing the one before; a nullptr value changes nothing.
    void SetVariable(const WCHAR* name, const WCHAR* value);
    // Appends a copy of value to the variable (an unset one starts empty); the copy is taken
    // before the old text goes, so value may be the stored text itself.
    void AppendVariable(const WCHAR* name, const WCHAR* value);
    void FreeVariable(const WCHAR* name);
    void Clear();
    INT_PTR GetScriptContext() const { return m_scriptContext; }
    void SetScriptContext(INT_PTR value) { m_scriptContext = value; }

private:
    CKvMapStringToPtr m_variables;
    INT_PTR m_scriptContext = 0;
};

class CKvAppSI : public CKvActionClutch {
public:
    CKvAppSI();
    ~CKvAppSI() override;
    CKvAppSI(const CKvAppSI&) = delete;
    CKvAppSI& operator=(const CKvAppSI&) = delete;

    // The program's interface, or nullptr before one is installed. Installing does not pass
    // ownership; the owner uninstalls (Set(nullptr)) before it destroys the object.
    static CKvAppSI* Get();
    static void Set(CKvAppSI* script);

    // The variable's value, owned by the variable store; nullptr without a store, for a nullptr
    // name or an unknown variable.
    virtual const WCHAR* GetVariable(const WCHAR* name) const;
    void SetVariable(const WCHAR* name, const WCHAR* value) override;
    // Sets the variable to the decimal text of value.
    void SetVariableInt(const WCHAR* name, INT value) override;
    // Appends value to the variable's text; value may be the variable's own text.
    void AppendVariable(const WCHAR* name, const WCHAR* value);
    void FreeVariable(const WCHAR* name) override;
    // Frees every variable.
    void ClearVariables() override;

    // Registers a script operation; a second registration of a name replaces the first.
    void RegisterAction(const WCHAR* name, KvActionHandler handler);
    // The handler of a name; nullptr for a nullptr, empty or unknown name.
    KvActionHandler GetActionHandler(const WCHAR* name) const;
    // The value of an action parameter as a new text (KvFree), or nullptr when it has neither a
    // nested action nor a value: a nested action is run, "$name" gives a copy of the variable,
    // "?expression" the evaluated expression, any other text itself.
    virtual WCHAR* EvaluateParam(const CKvActionParam* param, void* context);
    // The script engine's parts: running a nested action (RunAction by default) and evaluating
    // an expression (nullptr without a script engine).
    virtual WCHAR* RunNestedAction(const CKvActionParam* param, void* context);
    virtual WCHAR* EvaluateExpression(const WCHAR* expression, void* context);
    INT_PTR GetScriptContext() const override { return m_variables.GetScriptContext(); }
    void SetScriptContext(INT_PTR value) override { m_variables.SetScriptContext(value); }

    // Runs the action: its condition first (nothing runs when it evaluates below 1), then the
    // handler registered under its name, with its parameters and the context (whose first byte
    // is the stop byte of the firing event). Answers the handler's text (KvFree) or nullptr.
    virtual WCHAR* RunAction(const CKvAction* action, void* context);
    // The value of a condition. Until a script engine evaluates expressions, a decimal integer
    // or a "$name" variable holding one counts; anything else is 0.
    virtual INT EvaluateCondition(const WCHAR* condition, void* context);

    // The application's fonts by name (owned by the font cache). Setting one tells every
    // client of the font list.
    CKvFont* GetNamedFont(const WCHAR* name) const;
    void SetNamedFont(const WCHAR* name, CKvFont* font);
    // The three client lists: named fonts, language, images. Adding is done once per list;
    // RemoveClient takes a client out of all three, the component registry and the window list;
    // it is then neither the active component nor the main object.
    void AddFontClient(CKvSkinClientI* client);
    void AddLanguageClient(CKvSkinClientI* client);
    void AddImageClient(CKvSkinClientI* client);
    void RemoveClient(CKvSkinClientI* client);
    // Tells every client of the language list.
    void RelocalizeAll();
    bool HasFontClient(CKvSkinClientI* client) const;
    bool HasLanguageClient(CKvSkinClientI* client) const;
    bool HasImageClient(CKvSkinClientI* client) const;
    // The component registry: components by name (borrowed); a later registration of a name
    // replaces the earlier one. FindComponent answers nullptr for an absent or nullptr name.
    void RegisterComponent(const WCHAR* name, CKvSkinClientI* component);
    CKvSkinClientI* FindComponent(const WCHAR* name) const;
    // The top-level windows that take part in the application's window handling (borrowed),
    // each held once.
    void AddWindow(CKvSkinClientI* window);
    const std::vector<CKvSkinClientI*>& GetWindows() const { return m_windows; }
    // The skin container's loader: the one OpenSkinContainer made (owned), or one lent with
    // SetSkinLoader, which replaces (and frees) an owned one.
    CKvLoader* GetSkinLoader() const { return m_skinLoader; }
    void SetSkinLoader(CKvLoader* loader);
    // Opens the skin container: the container is the program folder text and "Pandrik" with
    // the extension of its last part replaced by ".mbx", the folder the program folder text and
    // the skin name with a trailing backslash. Makes and keeps the loader; true.
    virtual bool OpenSkinContainer();
    // The skin's name ("skin" until the skin names itself), the program's path and folder texts.
    const std::u16string& GetSkinName() const { return m_skinName; }
    void SetSkinName(const WCHAR* name) { m_skinName = name ? name : u""; }
    const std::u16string& GetProgramPath() const { return m_exePath; }
    void SetProgramPath(const WCHAR* path) { m_exePath = path ? path : u""; }
    const std::u16string& GetProgramFolder() const { return m_exeFolder; }
    void SetProgramFolder(const WCHAR* folder) { m_exeFolder = folder ? folder : u""; }
    // True when the program path text holds "_patched".
    bool IsPatchedSkin() const;

    // Resolves a configuration macro into buffer (size units, terminator included, cut to fit):
    // "CONF_" and a key give the key's value in the configuration section "strings", else in
    // "application" (nothing is written when neither holds it); "App_Registry" gives the
    // program's registry key (the value "reg_key" of "application"); any other text is copied.
    virtual void ResolveConfMacro(const WCHAR* name, WCHAR* buffer, INT size);
    // The same for 8-bit text (the system code page), buffer of size bytes; never cuts a character.
    void ResolveConfMacroA(const char* name, char* buffer, INT size);
    // The main frame, set by the application at start-up (borrowed); the application also makes
    // it the windowing application's main window.
    virtual void SetMainObject(CKvContainer* main) { m_mainObject = main; }
    CKvContainer* GetMainObject() const { return m_mainObject; }
    static void SetComponentClientOf(KvComponentClientOf convert);

    // The application's active component (a frame): nothing for nullptr or the active one; a
    // component hidden up to its frame does not replace one that is set. The new one's window
    // takes the focus. A component that leaves the client lists is no longer active.
    void SetActiveComponent(CKvContainer* component);
    CKvContainer* GetActiveComponent() const { return m_activeComponent; }
    // The closing step: the closing flag, "onAppClose", and the application's events quiet for
    // good.
    virtual void OnClose();
    void SetClosing(bool closing) { m_closing = closing; }
    bool IsClosing() const { return m_closing; }
    // The close request: the closing flag, then SC_CLOSE posted to the main frame's window.
    virtual void Quit();
    // A word another program sent with WM_COPYDATA to the frame of that id; the application
    // takes it. Answers whether it was taken.
    virtual bool OnCopyData(INT frameId, CKvContainer* frame, COPYDATASTRUCT* data);
    // Context help: while tracking, the next left release over a component fires "onHelpTracking"
    // on it; when no action takes that, the component's help id goes to "onHelpCSH" of the
    // application and tracking ends. Tracking needs a main frame, which holds the capture.
    void StartHelpTracking();
    void EndHelpTracking();
    bool IsHelpTracking() const { return m_helpTracking; }

    // The working folder always ends with a separator ('\\' is added unless it ends in '/' or
    // '\\'); an empty folder stays empty. With change it also becomes the process's current
    // folder.
    void SetWorkingFolder(const WCHAR* folder, bool change = false);

    std::u16string m_exeFolder; // the folder of the program's executable
    std::u16string m_exePath; // the program's path
    std::u16string m_workingFolder; // set through SetWorkingFolder
    std::u16string m_skinName = u"skin";

private:
    CKvExprEvaluator m_variables;
    std::map<std::u16string, KvActionHandler> m_actions;
    std::map<std::u16string, CKvFont*> m_namedFonts; // borrowed from the font cache
    std::vector<CKvSkinClientI*> m_fontClients;
    std::vector<CKvSkinClientI*> m_languageClients;
    std::vector<CKvSkinClientI*> m_imageClients;
    std::map<std::u16string, CKvSkinClientI*> m_components;
    std::vector<CKvSkinClientI*> m_windows;
    CKvLoader* m_skinLoader = nullptr; // borrowed, or m_ownedLoader
    std::unique_ptr<CKvLoader> m_ownedLoader;
    CKvContainer* m_mainObject = nullptr; // borrowed
    CKvContainer* m_activeComponent = nullptr; // borrowed
    bool m_closing = false;
    bool m_helpTracking = false;
};

// The parameter name of params evaluated (CKvAppSI::EvaluateParam) as a new text; nullptr without
// an installed interface, without a map, without such a parameter, or when it evaluates to nothing.
KvWideText EvaluateActionParam(CKvMapStringToPtr* params, const WCHAR* name, void* context);
// The parameter name of params evaluated and read as a decimal integer; the default without a
// map, without such a parameter, or when it evaluates to nothing. A value that holds no digit
// after its blanks and sign is read as 0 and one beyond 32 bits is clamped; each is reported to
// the installed diagnostic sink (subject 'parameter "<name>" value "<value>"'). The empty text
// and a number with letters behind it are read without a report.
INT GetActionParamInt(
    INT defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context);
// Where GetActionParamInt reports a value that is no integer (subject, reason); nullptr: nowhere.
// The script layer installs its diagnostic channel here.
using KvParamDiagnosticSink = void (*)(const std::string& subject, const std::string& reason);
void SetActionParamDiagnosticSink(KvParamDiagnosticSink sink);

// True when the evaluated parameter is "1", "true", "yes", "ok" or "y" in any case; otherwise
// as GetActionParamInt.
bool GetActionParamBool(
    bool defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context);
// Stores the user-interface language code as the engine setting "ActLang" (engine text, at most
// 509 bytes).
void SetActLangSetting(const WCHAR* code);
