/*
 * Turns starts and ends of skin elements, from parsed text or from stored trees, into frames and
 * components. StartElement tests the conditions, pushes an element record and passes the element
 * to a listener, to the recorder or to a handler from the start table; EndElement mirrors this and
 * pops the record. Elements inside "components" are stored as node trees, which Walk later replays
 * through the same two methods for extern and for BuildFrame. Handlers share the current
 * container, the element stack and the component stack, so starts and ends must come in nested
 * pairs.
 */
#include "skin/loader/CKvSkinBuilder.h"

#include "framework/base/CKvAction.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvLoader.h"
#include "framework/base/CKvXMLNode.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/SkinAttributes.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/ScreenResolution.h"
#include "skin/loader/CKvSkinListener.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/loader/SkinElementTables.h"
#include "skin/script/CKvSkinAppSI.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// The builder constructed last, or null once that one is destroyed. Not owned.
CKvSkinBuilder* g_builder = nullptr;

// Names are cut both when pushed and when compared at the end, so an overlong name still matches
// its own record.
std::u16string_view CutName(std::u16string_view name)
{
    return name.substr(0, std::min(name.size(), CKvSkinBuilder::kElementNameUnits));
}

// A list separated by '|' holds the word.
bool ListHolds(std::u16string_view list, std::u16string_view word)
{
    // Compares whole words, case included and without trimming: in "Linux|Windows" the first pass
    // tests "Linux", the second "Windows". At the last word find gives npos, and substr then takes
    // the whole rest.
    while (true) {
        const std::size_t bar = list.find(u'|');
        if (list.substr(0, bar) == word)
            return true;
        if (bar == std::u16string_view::npos)
            return false;
        list.remove_prefix(bar + 1);
    }
}

// A file name as includes compare it: separators unified, "." and ".." parts resolved, ASCII
// letters in lower case.
std::u16string NormalizedFile(std::u16string_view name)
{
    // For "Skin\..\Base/./Main.XML" the parts go: skin added, then removed by "..", base added,
    // "." dropped, main.xml added. The result is "base/main.xml".
    std::vector<std::u16string> parts;
    std::u16string part;
    auto flush = [&] {
        if (part == u"..") {
            // With nothing left to remove, ".." is dropped, so "../a.xml" and "a.xml" compare as
            // equal.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            // Empty parts are dropped, so doubled and leading separators make no difference.
            parts.push_back(part);
        }
        part.clear();
    };
    for (WCHAR unit : name) {
        if (unit == u'\\' || unit == u'/') {
            flush();
            continue;
        }
        part += unit >= u'A' && unit <= u'Z' ? static_cast<WCHAR>(unit + (u'a' - u'A')) : unit;
    }
    // The last part has no separator after it and would be lost without this call.
    flush();
    std::u16string joined;
    for (const std::u16string& each : parts)
        joined += (joined.empty() ? u"" : u"/") + each;
    return joined;
}

// Gives the path for a report, outermost first: names a and b with last a become "a > b > a".
std::string Chain(const std::vector<std::u16string>& names, const std::u16string& last)
{
    std::string chain;
    for (const std::u16string& name : names)
        chain += DiagnosticText(name) + " > ";
    return chain + DiagnosticText(last);
}

// Exact and case-sensitive; a null value matches nothing.
bool IsNamed(const WCHAR* value, std::u16string_view word)
{
    return value && std::u16string_view(value) == word;
}

bool EqualsNoCase(const WCHAR* value, std::u16string_view word)
{
    if (!value)
        return false;
    const std::u16string_view text(value);
    // Equal lengths are checked first, so the loop can index both texts with one counter.
    if (text.size() != word.size())
        return false;
    // Folds ASCII letters only; other characters must be identical.
    for (std::size_t at = 0; at < text.size(); ++at) {
        WCHAR a = text[at];
        WCHAR b = word[at];
        if (a >= u'A' && a <= u'Z')
            a = static_cast<WCHAR>(a + (u'a' - u'A'));
        if (b >= u'A' && b <= u'Z')
            b = static_cast<WCHAR>(b + (u'a' - u'A'));
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

CKvSkinBuilder::CKvSkinBuilder()
    : m_config(GetConfigFile())
{
    // A newer builder takes the place of an older one for Get.
    g_builder = this;
    // Rows without a handler are left out, so StartElement treats such a name like one it does not
    // know: pushed, but with no effect.
    for (const KvSkinStartRow& row : SkinStartTable())
        if (row.handler)
            m_startHandlers.emplace(row.name, row.handler);
    for (const KvSkinEndRow& row : SkinEndTable())
        if (row.handler)
            m_endHandlers.emplace(row.name, row.handler);
}

CKvSkinBuilder::~CKvSkinBuilder()
{
    // Clears the pointer only if it is still this builder, so destroying an older one does not
    // hide a newer one.
    if (g_builder == this)
        g_builder = nullptr;
    ReleaseImage();
    SetSkinLoaded(false);
}

CKvSkinBuilder* CKvSkinBuilder::Get()
{
    return g_builder;
}

const WCHAR* CKvSkinBuilder::Attribute(const CKvMapStringToString* attributes, const WCHAR* name)
{
    return attributes ? attributes->GetText(name) : nullptr;
}

INT CKvSkinBuilder::ScaledInt(
    const CKvMapStringToString* attributes, const WCHAR* name, INT fallback)
{
    // A fallback of -1 means "absent" to callers and must come back unscaled: at a scale of 2 it
    // would turn into -2 and their test for -1 would fail. Other fallbacks are scaled like given
    // values, so 5 becomes 10.
    if (!Attribute(attributes, name) && fallback == -1)
        return -1;
    // Multiplied in 64 bits, so a large attribute value cannot overflow before it is clamped to
    // the range of INT.
    const std::int64_t scaled
        = static_cast<std::int64_t>(GetIntAttribute(attributes, name, fallback)) * GetScreenScale();
    return static_cast<INT>(std::clamp<std::int64_t>(scaled, INT_MIN, INT_MAX));
}

// One listener per name: a new one replaces the old, and null removes it. The pointer is not
// owned, so a listener must be removed before it is destroyed.
void CKvSkinBuilder::SetElementListener(const WCHAR* name, CKvSkinElementListener* listener)
{
    if (!name)
        return;
    if (listener)
        m_elementListeners[name] = listener;
    else
        m_elementListeners.erase(name);
}

void CKvSkinBuilder::PushElement(const WCHAR* name)
{
    ElementRecord record;
    record.name = CutName(name);
    m_elements.push_back(std::move(record));
}

// Counts from the top: 0 is the element being handled, 1 the one around it. With three records,
// level 1 is index 1. Do not keep the pointer across a push or pop.
CKvSkinBuilder::ElementRecord* CKvSkinBuilder::ElementAt(INT levels)
{
    if (levels < 0 || static_cast<std::size_t>(levels) >= m_elements.size())
        return nullptr;
    return &m_elements[m_elements.size() - 1 - static_cast<std::size_t>(levels)];
}

std::u16string_view CKvSkinBuilder::EnclosingImageTransparency() const
{
    // Goes from the innermost element outwards, starting with the current one, so the nearest
    // setting wins.
    for (auto record = m_elements.rbegin(); record != m_elements.rend(); ++record)
        if (!record->imageTransparency.empty())
            return record->imageTransparency;
    return {};
}

std::u16string_view CKvSkinBuilder::ElementNameAt(INT levels) const
{
    // Too few levels give an empty name, so callers can compare the result without a check of
    // their own.
    if (levels < 0 || static_cast<std::size_t>(levels) >= m_elements.size())
        return {};
    return m_elements[m_elements.size() - 1 - static_cast<std::size_t>(levels)].name;
}

void CKvSkinBuilder::PushComponent(CKvLayoutManager* layout)
{
    ComponentRecord record;
    record.layout = layout;
    m_components.push_back(record);
    // The mark ties the component record to the element that pushed it; PopComponent and
    // CloseElementsAbove remove a record only for a marked element.
    if (ElementRecord* element = ElementAt(0))
        element->pushedComponent = true;
}

void CKvSkinBuilder::PopComponent()
{
    ElementRecord* element = ElementAt(0);
    // An element whose start failed before pushing has no mark, so its end cannot remove the
    // record of an outer component.
    if (!element || !element->pushedComponent || m_components.empty())
        return;
    // Clearing the mark makes a second call for the same element do nothing.
    element->pushedComponent = false;
    m_components.pop_back();
}

CKvSkinBuilder::ComponentRecord* CKvSkinBuilder::TopComponent()
{
    return m_components.empty() ? nullptr : &m_components.back();
}

const CKvXMLNode* CKvSkinBuilder::FindRecord(const WCHAR* name) const
{
    if (!name)
        return nullptr;
    const auto found = m_records.find(name);
    return found == m_records.end() ? nullptr : found->second.get();
}

// ---- Dispatch ----

bool CKvSkinBuilder::HandleConditions(const WCHAR* name, const CKvMapStringToString* attributes)
{
    if (const WCHAR* os = Attribute(attributes, u"os")) {
        const std::u16string list(os);
        if (!ListHolds(list, u"Windows") && !ListHolds(list, u"All")) {
            // The count includes this element, which is never pushed. A child's start makes it 2,
            // the child's end 1, and this element's own end 0, after which handling resumes.
            m_skipDepth = 1;
            return true;
        }
    }
    // While recording, extern is stored like other attributes and resolved when the record is
    // walked, so a record may refer to one defined after it.
    if (const WCHAR* externName = Attribute(attributes, u"extern"); externName && !m_recording) {
        const std::u16string record(externName);
        const auto found = m_records.find(record);
        if (found != m_records.end()) {
            // Stops a cycle: record a that refers to b, which refers to a, would otherwise be
            // walked without end.
            if (std::ranges::find(m_externs, record) != m_externs.end()) {
                ReportScriptDiagnostic(
                    "extern \"" + DiagnosticText(record) + "\" in \"" + DiagnosticText(name) + "\"",
                    "refers to a record already being walked (" + Chain(m_externs, record)
                        + "), skipped");
            } else if (static_cast<INT>(m_externs.size()) >= kMaxExternDepth) {
                ReportScriptDiagnostic("extern \"" + DiagnosticText(record) + "\"",
                    "nested more than " + std::to_string(kMaxExternDepth) + " deep, skipped");
            } else {
                // The name stays on the list just for the walk, so the same record can be used
                // again later or side by side.
                m_externs.push_back(record);
                Walk(found->second.get());
                m_externs.pop_back();
            }
        }
        // Set after the walk, because StartElement ignores elements while the count is above 0.
        // The referring element's own children are skipped, and so is an element whose extern
        // names no record.
        m_skipDepth = 1;
        return true;
    }
    // The file is parsed before this element is pushed, so its elements come ahead of this one at
    // the same level. The element itself is then handled as usual.
    if (const WCHAR* file = Attribute(attributes, u"include"))
        Include(file);
    return false;
}

void CKvSkinBuilder::Include(const std::u16string& file)
{
    const std::u16string normalized = NormalizedFile(file);
    const std::string subject = "include \"" + DiagnosticText(file) + "\"";
    // Only files still open in the chain count, so including one file twice in a row is allowed.
    // The normalized name serves this comparison; the loader gets the name as written.
    if (std::ranges::find(m_includes, normalized) != m_includes.end()) {
        ReportScriptDiagnostic(subject,
            "file is already being included (" + Chain(m_includes, normalized) + "), skipped");
        return;
    }
    if (static_cast<INT>(m_includes.size()) >= kMaxIncludeDepth) {
        ReportScriptDiagnostic(subject,
            "includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep ("
                + Chain(m_includes, normalized) + "), skipped");
        return;
    }
    CKvAppSI* script = CKvAppSI::Get();
    CKvLoader* loader = script ? script->GetSkinLoader() : nullptr;
    if (!loader) {
        ReportScriptDiagnostic(subject, "no skin container is open, nothing included");
        return;
    }
    // One byte more than allowed: a file that fills it is too large, never cut and parsed half.
    std::vector<BYTE> buffer(static_cast<std::size_t>(kMaxIncludeBytes) + 1);
    INT size = 0;
    // An empty file is treated like an unreadable one.
    if (!loader->ReadFile(
            file.c_str(), nullptr, buffer.data(), &size, static_cast<INT>(buffer.size()))
        || size <= 0) {
        ReportScriptDiagnostic(subject, "cannot be read, nothing included");
        return;
    }
    if (size > kMaxIncludeBytes) {
        ReportScriptDiagnostic(
            subject, "larger than " + std::to_string(kMaxIncludeBytes) + " bytes, not included");
        return;
    }
    m_includes.push_back(normalized);
    // The nested loader feeds this same builder, so the included elements join the open stacks
    // and, while recording, the current record.
    CKvSkinLoaderLBL nested(this);
    nested.ParseBytes(std::string_view(reinterpret_cast<const char*>(buffer.data()),
                          static_cast<std::size_t>(size)),
        m_encoding == 1 ? kEncodingEngine : kEncodingAnsi, file);
    m_includes.pop_back();
}

// Adds a node below m_recordNode and makes it the new m_recordNode; EndElement moves back up. A
// null m_recordNode means the node starts a record of its own.
void CKvSkinBuilder::Record(const WCHAR* name, CKvMapStringToString** attributes)
{
    auto node = std::make_unique<CKvXMLNode>(m_recordNode, nullptr, name);
    CKvMapStringToString* map = attributes ? *attributes : nullptr;
    if (map && map->GetCount() > 0) {
        if (m_walkDepth > 0) {
            // A walked tree keeps its own maps: the new record gets a copy.
            node->SetAttributeMap(static_cast<CKvMapStringToString*>(map->Clone()));
        } else {
            node->SetAttributeMap(map);
            *attributes = nullptr;
        }
    }
    CKvXMLNode* added = node.get();
    if (m_recordNode) {
        m_recordNode->AppendChild(node.release());
    } else {
        // Keyed by the "name" attribute, or by the element's name when it has none. A later record
        // with the same key replaces the earlier one.
        const WCHAR* key = added->GetAttribute(u"name", false);
        const std::u16string recordName(key ? key : name);
        auto& slot = m_records[recordName];
        if (slot && m_walkDepth > 0)
            m_retired.push_back(std::move(slot)); // a walk may be inside it
        slot = std::move(node);
    }
    m_recordNode = added;
}

// Takes a pointer to the map pointer so that Record can keep the map. Handlers just get the map
// for the call.
void CKvSkinBuilder::StartElement(const WCHAR* name, CKvMapStringToString** attributes)
{
    if (!name)
        return;
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    CKvMapStringToString* map = attributes ? *attributes : nullptr;
    // Nothing has been pushed at this point; the skip count set by HandleConditions absorbs the
    // matching end.
    if (HandleConditions(name, map))
        return;
    // Pushed before listeners and handlers run, so level 0 is the element itself. Names without a
    // handler are pushed too, which keeps the levels right for elements inside them.
    PushElement(name);
    // A non-zero result takes the element over completely: it is neither recorded nor given to a
    // handler.
    if (const auto found = m_elementListeners.find(name); found != m_elementListeners.end()
        && found->second && found->second->StartElement(name, map) != 0)
        return;
    if (m_recording) {
        Record(name, attributes);
        return;
    }
    const auto handler = m_startHandlers.find(std::u16string_view(name));
    if (handler == m_startHandlers.end())
        return;
    // Handlers can rely on a map being there. This one lives only until the call returns, so its
    // address must not be kept.
    CKvMapStringToString empty(1);
    handler->second(*this, name, map ? map : &empty);
}

// The handler runs before the element record is popped, so it still finds what the start stored
// there.
void CKvSkinBuilder::EndElement(const WCHAR* name)
{
    if (!name)
        return;
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    bool handled = false;
    if (const auto found = m_elementListeners.find(name);
        found != m_elementListeners.end() && found->second)
        handled = found->second->EndElement(name) != 0;
    const std::u16string_view view(name);
    // Switched off before the dispatch below; otherwise the end of "components" would be taken for
    // the end of a recorded node and its handler would not run. This also holds when a listener
    // handles the end.
    if (view == u"components")
        m_recording = false;
    if (!handled) {
        if (m_recording) {
            // Steps out to the parent, so the next start is recorded beside the node just closed.
            if (m_recordNode)
                m_recordNode = m_recordNode->AncestorAt(1);
        } else {
            if (const auto handler = m_endHandlers.find(view); handler != m_endHandlers.end())
                handler->second(*this, name);
            if (view == u"iconImage")
                skinlooks::EndIconImage(*this);
        }
    }
    // An end that does not match the innermost element pops nothing; EndParse then reports the
    // element left open.
    if (!m_elements.empty() && m_elements.back().name == CutName(view))
        m_elements.pop_back();
}

void CKvSkinBuilder::BeginParse()
{
    ++m_parseDepth;
}

// Pairs with BeginParse. Only the outermost text is checked for balance, because an included file
// ends while elements of the outer text are rightly open.
bool CKvSkinBuilder::EndParse(const std::u16string& subject)
{
    if (m_parseDepth > 0)
        --m_parseDepth;
    bool balanced = m_elements.empty() && m_skipDepth == 0;
    if (m_parseDepth > 0)
        return true; // an included file: its balance is the outer text's
    if (!balanced) {
        // Skipped elements have no record, so there is no name to report for them.
        const std::u16string open
            = m_elements.empty() ? u"(skipped element)" : m_elements.back().name;
        ReportScriptDiagnostic("text \"" + DiagnosticText(subject) + "\"",
            "ends with element \"" + DiagnosticText(open) + "\" still open");
        // Leftover records would shift the levels that the next text's handlers look at.
        ClearStacks();
    }
    SetSkinLoaded(true);
    return balanced;
}

// Unwinds to a given depth without calling end handlers or listeners, removing the component
// records that the dropped elements had pushed.
void CKvSkinBuilder::CloseElementsAbove(std::size_t depth)
{
    while (m_elements.size() > depth) {
        if (m_elements.back().pushedComponent && !m_components.empty())
            m_components.pop_back();
        m_elements.pop_back();
    }
    m_skipDepth = 0;
}

// Returns to the state before a text. The stored records, listeners, frames and current container
// stay.
void CKvSkinBuilder::ClearStacks()
{
    m_elements.clear();
    m_components.clear();
    m_skipDepth = 0;
    m_recording = false;
    m_recordNode = nullptr;
    m_currentAction = nullptr;
    m_heldActions.clear();
    m_sectionPath.reset();
    m_pendingParam.reset();
    m_border = nullptr;
    ReleaseImage();
}

// Takes ownership: the action is deleted by FreeHeldAction, by ClearStacks or with the builder.
void CKvSkinBuilder::HoldAction(CKvAction* action)
{
    if (action)
        m_heldActions.emplace_back(action);
}

void CKvSkinBuilder::FreeHeldAction(CKvAction* action)
{
    // Compares addresses, so an action that is not held is left alone.
    std::erase_if(m_heldActions, [action](const auto& held) { return held.get() == action; });
}

void CKvSkinBuilder::SetImage(CKvImageIcon* image, bool owned)
{
    // Setting the same image again must not delete it, since the pointer is about to be stored
    // once more; only the ownership flag changes.
    if (image != m_image)
        ReleaseImage(); // the same image only changes hands
    m_image = image;
    // A null image is never marked as owned.
    m_imageOwned = image && owned;
}

void CKvSkinBuilder::ReleaseImage()
{
    if (m_imageOwned)
        delete m_image;
    m_image = nullptr;
    m_imageOwned = false;
}

// ---- Frames and components ----

void CKvSkinBuilder::Walk(CKvXMLNode* root)
{
    if (!root)
        return;
    // While this is above 0, Record copies maps instead of taking them and keeps replaced records
    // alive.
    ++m_walkDepth;
    // Each entry: a node whose start was dispatched and the next child to walk.
    std::vector<std::pair<CKvXMLNode*, CKvXMLNode*>> stack;
    auto start = [&](CKvXMLNode* node) {
        CKvMapStringToString* map = node->GetAttributeMap();
        StartElement(node->GetName(), &map);
        stack.emplace_back(node, node->FirstChild());
    };
    start(root);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next) {
            CKvXMLNode* child = next;
            // Advanced before start is called, because start adds to the stack and may move it,
            // which would leave both references dangling.
            next = child->NextSibling();
            start(child);
            continue;
        }
        const WCHAR* name = node->GetName();
        // Copied because node refers into the stack entry removed on the next line.
        const std::u16string ended(name ? name : u"");
        stack.pop_back();
        EndElement(ended.c_str());
    }
    // A nested walk may end while an outer one is still inside a replaced record, so these are
    // freed only when the last walk ends.
    if (--m_walkDepth == 0)
        m_retired.clear();
}

CKvFrame* CKvSkinBuilder::BuildFrame(const WCHAR* name)
{
    // Cleared first, so a frame found after the walk was made by it and is not an earlier one.
    m_currentContainer = nullptr;
    if (!name)
        return nullptr;
    const auto found = m_records.find(name);
    // The record must come from a "frame" element; the name alone is not enough.
    if (found == m_records.end() || !IsNamed(found->second->GetName(), u"frame"))
        return nullptr;
    Walk(found->second.get());
    // The frame is read back from the current container, so handlers inside it must restore the
    // container at their ends. If StartFrame made no frame, the result is null.
    auto* frame = dynamic_cast<CKvFrame*>(m_currentContainer);
    if (!frame)
        return nullptr;
    // Fired after the walk, when the elements inside the frame have been handled.
    frame->FireEvent(u"onFrameCreated", frame, false);
    return frame;
}

CKvFrame* CKvSkinBuilder::GetFrame(const WCHAR* name)
{
    // An existing frame is reused; a missing one is built from its record on demand.
    if (auto* frame = dynamic_cast<CKvFrame*>(FindComponent(name)))
        return frame;
    return BuildFrame(name);
}

void CKvSkinBuilder::RegisterComponent(const WCHAR* name, CKvContainer* component)
{
    if (CKvAppSI* script = CKvAppSI::Get(); script && name && *name && component)
        script->RegisterComponent(name, component);
}

CKvContainer* CKvSkinBuilder::FindComponent(const WCHAR* name) const
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<CKvContainer*>(script->FindComponent(name)) : nullptr;
}

void CKvSkinBuilder::AddToParent(CKvWndSimple* component)
{
    if (!component)
        return;
    // The component's own element is level 0, so level 1 tells where it is being put.
    const std::u16string_view enclosing = ElementNameAt(1);
    if (enclosing == u"tabPanel") {
        // A tab panel's content is kept in the component record and not added as a child here.
        if (ComponentRecord* top = TopComponent())
            top->content = component;
        return;
    }
    // These parents are not given children this way; a combo box, for example, gets its edit from
    // StartEdit.
    if (enclosing == u"listWnd" || enclosing == u"comboBox" || enclosing == u"progressBar")
        return;
    // The second test keeps a component that is already current from being added to itself.
    if (!m_currentContainer || m_currentContainer == component)
        return;
    const ComponentRecord* top = TopComponent();
    // The constraint comes from the innermost component record, and is -1 without one.
    m_currentContainer->AddChild(component, top ? top->constraint : -1, true);
}

void CKvSkinBuilder::ApplyNameAttributes(
    const CKvMapStringToString* attributes, CKvContainer* component, bool keep)
{
    if (!component)
        return;
    if (const WCHAR* name = Attribute(attributes, u"name")) {
        // The component gets its own copy, because the attribute map may not outlive the element.
        component->SetName(KvDuplicateWide(name));
        RegisterComponent(name, component);
    }
    if (const WCHAR* helpId = Attribute(attributes, u"helpIDString"))
        component->SetHelpId(helpId);
    // Keeps the component for the element's end handler. StartFrame passes false, as EndFrame
    // works from the current container.
    if (ElementRecord* element = ElementAt(0); keep && element)
        element->component = component;
}

// ---- The handlers of "skin", "frame", "components" and "reference" ----

void CKvSkinBuilder::StartSkin(
    CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (const WCHAR* name = Attribute(attributes, u"name"))
        if (CKvAppSI* script = CKvAppSI::Get())
            script->SetSkinName(name);
    const WCHAR* codepage = Attribute(attributes, u"codepage");
    // Unknown or absent values leave the encoding as it was. Include uses it to choose how an
    // included file is decoded.
    if (EqualsNoCase(codepage, u"pdki"))
        builder.m_encoding = 1;
    else if (EqualsNoCase(codepage, u"system"))
        builder.m_encoding = 0;
    // Component records left from before would supply a stale layout or constraint to the first
    // components of this skin.
    builder.m_components.clear();
}

void CKvSkinBuilder::StartFrame(
    CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    CKvSkinAppSI* script = CKvSkinAppSI::Get();
    CKvFrameFactoryI* factory = script ? script->GetFrameFactory() : nullptr;
    const WCHAR* type = Attribute(attributes, u"type");
    CKvFrame* frame = factory ? factory->CreateFrame(type, attributes) : nullptr;
    // Without a script object, a factory or a frame, nothing is changed; BuildFrame then finds no
    // current container and returns null.
    if (!frame)
        return;
    if (const WCHAR* icon = Attribute(attributes, u"icon"))
        frame->SetIcon(icon);
    if (IsNamed(type, u"main")) {
        builder.m_mainFrame = frame;
        frame->SetClosesForReal(true);
    }
    // This can only switch real closing on, so destroyOnClose="false" does not undo it for the
    // main frame.
    if (GetBoolAttribute(attributes, u"destroyOnClose", false))
        frame->SetClosesForReal(true);
    builder.m_lastFrame = frame;
    builder.m_currentContainer = frame;
    frame->SetDoubleBuffered(GetBoolAttribute(attributes, u"doubleBuffering", false));
    frame->SetCloseOnEsc(GetBoolAttribute(attributes, u"escClose", false));
    if (GetBoolAttribute(attributes, u"tooltips", false)) {
        frame->EnableToolTip(true);
        CKvToolTip::GetInstance(true);
    }
    frame->SetDialog(GetBoolAttribute(attributes, u"modal", false));
    frame->SetFocusMarkWanted(GetBoolAttribute(attributes, u"drawFocus", false));
    // One number sets all four; four reach the frame as third, fourth, first, second.
    std::array<INT, 4> borders {};
    if (const WCHAR* text = Attribute(attributes, u"resizingBorder")) {
        const std::string narrow = DiagnosticText(text);
        std::array<int, 4> read {};
        // "1,2,3,4" fills the array in that order and reaches SetResizeBorders as 3, 4, 1, 2. "5"
        // matches one number only, so all four become 5.
        if (std::sscanf(narrow.c_str(), "%d,%d,%d,%d", &read[0], &read[1], &read[2], &read[3]) == 4)
            borders = {read[0], read[1], read[2], read[3]};
        else
            borders.fill(GetIntAttribute(attributes, u"resizingBorder", 0));
    }
    frame->SetResizeBorders(borders[2], borders[3], borders[0], borders[1]);
    // Opens a record for the frame's layout, constraint and content; EndFrame removes it.
    builder.PushComponent(nullptr);
    builder.ApplyNameAttributes(attributes, frame, false);
}

void CKvSkinBuilder::EndFrame(CKvSkinBuilder& builder, const WCHAR*)
{
    // The listener is told only when the main frame is the current container again, which means
    // that the elements inside it have restored it at their ends.
    if (builder.m_mainFrame && builder.m_currentContainer == builder.m_mainFrame
        && builder.m_skinListener)
        builder.m_skinListener->bindMainFrame();
    builder.PopComponent();
}

void CKvSkinBuilder::StartComponents(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString*)
{
    // A second "components" adds to the records made before.
    builder.m_recording = true;
    // Null makes the next element start a record of its own and not join an earlier one.
    builder.m_recordNode = nullptr;
}

void CKvSkinBuilder::EndComponents(CKvSkinBuilder& builder, const WCHAR*)
{
    builder.m_recording = false;
    builder.m_recordNode = nullptr;
}

void CKvSkinBuilder::StartReference(
    CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    // Places a component that already exists under the enclosing element by the usual rules of
    // AddToParent. An unknown name, or a component of another class, is ignored.
    if (auto* component
        = dynamic_cast<CKvWndSimple*>(builder.FindComponent(Attribute(attributes, u"name"))))
        builder.AddToParent(component);
}
