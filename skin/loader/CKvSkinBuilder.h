#pragma once
// The skin builder: receives the skin's element events, keeps the stacks of open elements and
// components, dispatches each element to its handler by name (two tables, SkinElementTables.h),
// stores the configuration sections at once, records everything inside "components" as XML node
// trees and builds a recorded frame the first time it is asked for by name. "os", "include" and
// "extern" choose and splice parts of the skin; neither loops: includes nest at most
// kMaxIncludeDepth deep and never re-enter a file being included, an extern never re-enters a
// record being walked.
//
// Handlers of the element families reach the state through the accessors below; a new element is
// a row of the tables. One builder per program, reached through Get().

#include "framework/base/CKvMapStringToString.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CKvAction;
class CKvBorderI;
class CKvConfigFile;
class CKvContainer;
class CKvFrame;
class CKvImageIcon;
class CKvLayoutManager;
class CKvSkinElementListener;
class CKvSkinListener;
class CKvSkinLoaderLBL;
class CKvWndSimple;
class CKvXMLNode;

class CKvSkinBuilder;
// A start handler: the element's name and its attributes (never nullptr while dispatched).
using KvSkinStartHandler
    = void (*)(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
using KvSkinEndHandler = void (*)(CKvSkinBuilder& builder, const WCHAR* name);

class CKvSkinBuilder {
public:
    // Element names are kept in the element stack to this many units.
    static constexpr std::size_t kElementNameUnits = 31;
    static constexpr INT kMaxIncludeDepth = 8;
    static constexpr INT kMaxIncludeBytes = 2048000;
    // Externs nested deeper than this are skipped (each name may be walked once in a chain).
    static constexpr INT kMaxExternDepth = 64;

    // One open container element: its layout (set by the layout elements), the constraint for
    // its next child (-1: none), the content component of a tab and a second word cleared with it.
    struct ComponentRecord {
        CKvLayoutManager* layout = nullptr;
        INT constraint = -1;
        CKvContainer* content = nullptr;
        INT_PTR second = 0;
    };
    // One open element: its name (cut to kElementNameUnits), the component built for it when
    // its handler keeps it, and what its start did that its end undoes.
    struct ElementRecord {
        std::u16string name;
        CKvContainer* component = nullptr;
        bool pushedComponent = false; // its start pushed a component record
        bool extendedSection = false; // a "define" that extended the section path
        CKvAction* action = nullptr; // the action an "action" element opened
        // The container its end makes current again (pop-up lists, scroll bars): kept with the
        // element, so an element that never ends (a damaged skin) leaves nothing behind.
        std::optional<CKvContainer*> returnTo;
        // The transparent colour (a colour text, or "XxY" for a pixel) that images made inside
        // the element take unless they name their own: a button's "transparentColor", a check
        // box's "picTransparentColor".
        std::u16string imageTransparency;
    };
    // The transparency of the nearest enclosing element that sets one; empty when none does.
    std::u16string_view EnclosingImageTransparency() const;

    // Takes the configuration store, becomes the program's builder and fills the handler maps.
    CKvSkinBuilder();
    ~CKvSkinBuilder();
    CKvSkinBuilder(const CKvSkinBuilder&) = delete;
    CKvSkinBuilder& operator=(const CKvSkinBuilder&) = delete;

    static CKvSkinBuilder* Get();

    // The dispatch of one element event (the loader's parser and the tree walk call them).
    // While recording the node takes *attributes over (it becomes nullptr).
    void StartElement(const WCHAR* name, CKvMapStringToString** attributes);
    void EndElement(const WCHAR* name);
    // A parse of a whole text begins and ends; EndParse answers whether every element closed
    // (else one diagnostic names subject and the innermost open element, and the stacks are
    // emptied). The end of the outermost parse marks the skin loaded for the toolkit.
    void BeginParse();
    bool EndParse(const std::u16string& subject);
    // Drops the element records above depth (and the component records they pushed): what an
    // included text left open.
    void CloseElementsAbove(std::size_t depth);
    bool IsSkipping() const { return m_skipDepth > 0; }

    // Components built from the skin, by skin name (the application's component registry).
    void RegisterComponent(const WCHAR* name, CKvContainer* component);
    CKvContainer* FindComponent(const WCHAR* name) const;
    // The frame of that name: the one built before, else BuildFrame.
    CKvFrame* GetFrame(const WCHAR* name);
    // Builds the recorded "frame" of that name and fires "onFrameCreated" on it; nullptr (and
    // nothing fired) for a name not recorded, a record that is not a frame, or no frame made.
    CKvFrame* BuildFrame(const WCHAR* name);
    // Adds a newly built component where its element stands: the content of an enclosing
    // "tabPanel"; nothing inside "listWnd", "comboBox" or "progressBar" (they take it over);
    // else a child of the current container with the current constraint, laid out again.
    void AddToParent(CKvWndSimple* component);
    bool HasMainFrame() const { return m_mainFrame != nullptr; }
    CKvFrame* GetMainFrame() const { return m_mainFrame; }
    CKvFrame* GetLastFrame() const { return m_lastFrame; }
    const CKvXMLNode* FindRecord(const WCHAR* name) const;

    void SetSkinListener(CKvSkinListener* listener) { m_skinListener = listener; }
    CKvSkinListener* GetSkinListener() const { return m_skinListener; }
    // A listener that sees the elements of that name first (nullptr removes it; not owned).
    void SetElementListener(const WCHAR* name, CKvSkinElementListener* listener);

    // ---- State for the element handlers ----
    CKvContainer* GetCurrentContainer() const { return m_currentContainer; }
    void SetCurrentContainer(CKvContainer* container) { m_currentContainer = container; }
    // Pushes a component record for the element being started (popped by PopComponent at its
    // end; an element that pushed nothing pops nothing).
    void PushComponent(CKvLayoutManager* layout);
    void PopComponent();
    ComponentRecord* TopComponent();
    std::vector<ComponentRecord>& ComponentStack() { return m_components; }
    // The record of the element levels up from the top (0: the element itself, 1: the
    // enclosing one); nullptr beyond the stack.
    ElementRecord* ElementAt(INT levels);
    // Its name, "" beyond the stack.
    std::u16string_view ElementNameAt(INT levels) const;
    const std::vector<ElementRecord>& ElementStack() const { return m_elements; }
    void SetMainFrame(CKvFrame* frame) { m_mainFrame = frame; }
    void SetLastFrame(CKvFrame* frame) { m_lastFrame = frame; }
    CKvAction* GetCurrentAction() const { return m_currentAction; }
    void SetCurrentAction(CKvAction* action) { m_currentAction = action; }
    // An action that no table or parameter took: the builder owns it until its element ends
    // (FreeHeldAction), so everything read into it is freed with it.
    void HoldAction(CKvAction* action);
    void FreeHeldAction(CKvAction* action);
    std::optional<std::u16string>& SectionPath() { return m_sectionPath; }
    std::optional<std::u16string>& PendingParamName() { return m_pendingParam; }
    CKvBorderI* GetBorder() const { return m_border; }
    void SetBorder(CKvBorderI* border) { m_border = border; }
    // The image under construction; owned by the builder (deleted when its element closes)
    // until a component takes it.
    CKvImageIcon* GetImage() const { return m_image; }
    void SetImage(CKvImageIcon* image, bool owned);
    void ReleaseImage(); // the image goes: deleted when owned, forgotten either way
    INT GetImageState() const { return m_imageState; }
    void SetImageState(INT state) { m_imageState = state; }
    // 1: the entry window's head, 2: its body (set by "entryHead" and "entryBody").
    INT GetEntryPart() const { return m_entryPart; }
    void SetEntryPart(INT part) { m_entryPart = part; }
    INT GetEncoding() const { return m_encoding; }
    void SetEncoding(INT encoding) { m_encoding = encoding; }
    bool IsRecording() const { return m_recording; }
    CKvConfigFile* GetConfig() const { return m_config; }

    // A size attribute in screen pixels: the value times the screen factor; an absent
    // attribute gives the default, scaled too unless it is -1.
    static INT ScaledInt(const CKvMapStringToString* attributes, const WCHAR* name, INT fallback);
    // The attribute's text, nullptr when absent (valid while the map is).
    static const WCHAR* Attribute(const CKvMapStringToString* attributes, const WCHAR* name);
    // Name ("name": registered with RegisterComponent) and help id ("helpIDString") of a
    // component; with keep, the element's record keeps the component.
    void ApplyNameAttributes(
        const CKvMapStringToString* attributes, CKvContainer* component, bool keep);

    // The start handlers of this family.
    static void StartSkin(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes);
    static void StartFrame(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes);
    static void EndFrame(CKvSkinBuilder& builder, const WCHAR*);
    static void StartComponents(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString*);
    static void EndComponents(CKvSkinBuilder& builder, const WCHAR*);
    static void StartReference(
        CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes);

private:
    bool HandleConditions(const WCHAR* name, const CKvMapStringToString* attributes);
    void Include(const std::u16string& file);
    void Walk(CKvXMLNode* root);
    void Record(const WCHAR* name, CKvMapStringToString** attributes);
    void PushElement(const WCHAR* name);
    void ClearStacks();

    CKvFrame* m_mainFrame = nullptr;
    CKvFrame* m_lastFrame = nullptr;
    CKvContainer* m_currentContainer = nullptr;
    CKvAction* m_currentAction = nullptr;
    std::vector<ComponentRecord> m_components;
    std::vector<ElementRecord> m_elements;
    INT m_skipDepth = 0;
    std::map<std::u16string, CKvSkinElementListener*> m_elementListeners;
    CKvSkinListener* m_skinListener = nullptr;
    std::map<std::u16string, std::unique_ptr<CKvXMLNode>> m_records;
    // Records replaced while a walk may still be in them; freed when no walk runs.
    std::vector<std::unique_ptr<CKvXMLNode>> m_retired;
    CKvConfigFile* m_config;
    bool m_recording = false;
    CKvXMLNode* m_recordNode = nullptr;
    INT m_encoding = 0;
    std::optional<std::u16string> m_sectionPath;
    std::optional<std::u16string> m_pendingParam;
    std::vector<std::unique_ptr<CKvAction>> m_heldActions;
    CKvBorderI* m_border = nullptr;
    CKvImageIcon* m_image = nullptr;
    bool m_imageOwned = false;
    INT m_imageState = 0;
    INT m_entryPart = 0;
    std::unordered_map<std::u16string_view, KvSkinStartHandler> m_startHandlers;
    std::unordered_map<std::u16string_view, KvSkinEndHandler> m_endHandlers;
    INT m_parseDepth = 0;
    INT m_walkDepth = 0;
    std::vector<std::u16string> m_includes; // normalised names of the files being included
    std::vector<std::u16string> m_externs; // records being walked by "extern"
};
