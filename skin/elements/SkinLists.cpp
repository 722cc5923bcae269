// Edits, combo boxes, pop-up lists, lists and trees. Models, renderers and editors are made by
// the names the skin gives; a name that makes nothing leaves the component's default and is
// reported once through the script diagnostics.

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "framework/base/SkinAttributes.h"
#include "framework/base/TextCopies.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/cells/CKvCellEditor.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/cells/CKvListCellRenderer.h"
#include "toolkit/cells/CKvTreeCellEditor.h"
#include "toolkit/cells/KvCellEditorFactory.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvMultiEdit.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeCellRenderer.h"
#include "toolkit/lists/KvTreeCellRendererFactory.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvTreeDataModel.h"
#include "toolkit/models/KvDataModelFactory.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <string>
#include <vector>

namespace skinelements {

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE;

// The containers that were current when pop-up lists opened, restored at their ends.
void ReportName(std::u16string_view element, const WCHAR* attribute, const WCHAR* value,
    std::string_view reason)
{
    // The value is quoted so that an empty or padded name shows in the report: element listExt,
    // attribute dataModel and value abc give listExt dataModel "abc".
    ReportElement(std::u16string(element) + u" " + attribute + u" \"" + value + u"\"", reason);
}

// "dataModelParam", or "initSize,step" (100 and 50) when it is absent.
std::u16string ModelParameter(const CKvMapStringToString* attributes)
{
    // A given dataModelParam is taken whole, so initSize and step are then not read.
    if (const WCHAR* given = CKvSkinBuilder::Attribute(attributes, u"dataModelParam"))
        return given;
    // Each number falls back by itself: initSize 20 without a step gives "20,50".
    const std::string made = std::to_string(GetIntAttribute(attributes, u"initSize", 100)) + ","
        + std::to_string(GetIntAttribute(attributes, u"step", 50));
    // The text holds just digits, a comma and perhaps a minus sign, all ASCII, so widening char by
    // char gives the right UTF-16.
    return std::u16string(made.begin(), made.end());
}

// Shared by both paths of StartListExt, the list a pop-up already has and a newly created one, so
// it works on a list that exists and neither creates nor places it.
void ConfigureList(CKvSkinBuilder&, const CKvMapStringToString* attributes, CKvListExt& list)
{
    if (const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"dataModel")) {
        const std::u16string parameter = ModelParameter(attributes);
        // The result has a list half and a tree half. A list can use the first only, so a name
        // that makes a tree model is reported just like an unknown one.
        KvDataModel model = CreateDataModel(name, parameter.c_str());
        if (model.list) {
            list.SetModel(model.list);
        } else {
            ReportName(
                u"listExt", u"dataModel", name, "no list model of that name; the default stays");
        }
        // A tree model made by that name has no taker here and is freed; for a null pointer the
        // delete does nothing.
        delete model.tree;
    }
    // Comes after the model is chosen, because the sorted flag is set on the model and not on the
    // list: set earlier, it would stay behind on the replaced default. Without the attribute the
    // model's own setting is left as it is.
    if (GetBoolAttribute(attributes, u"sort", false))
        list.GetModel()->SetSorted(true);
    if (const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"renderer")) {
        if (CKvListCellRenderer* renderer = CreateListCellRenderer(name))
            list.SetRenderer(renderer, true);
        else
            ReportName(u"listExt", u"renderer", name, "no list cell renderer of that name");
    }
    if (const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"editor")) {
        // The factory serves lists and trees alike, so the cast decides whether the editor fits. A
        // null result also fails the cast, which sends unknown names and tree editors down the
        // same branch.
        CKvCellEditor* editor = CreateCellEditor(name);
        if (auto* listEditor = dynamic_cast<CKvListCellEditor*>(editor)) {
            list.SetEditor(listEditor, true);
        } else {
            // An editor of the wrong kind was handed to nobody, so it must be freed here.
            delete editor;
            ReportName(u"listExt", u"editor", name, "no list cell editor of that name");
        }
    }
    list.SetExtraLineSpace(GetIntAttribute(attributes, u"extraLineSpace", 8));
    list.EnableToolTip(GetBoolAttribute(attributes, u"enableToolTip", false));
    list.SetMultiSelection(GetBoolAttribute(attributes, u"multiselection", false));
}

} // namespace

// Makes a single-line or multi-line edit, creates its window, and only then applies the settings
// and places it. On failure the current container is left as it was.
void StartEdit(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const INT id = GetIntAttribute(attributes, u"id", 0);
    const bool multiline = GetBoolAttribute(attributes, u"multiline", false);
    // The casts give both branches of the conditional one common type; the code below casts back
    // to the concrete class where the two differ.
    CKvBaseEdit* edit = multiline ? static_cast<CKvBaseEdit*>(new CKvMultiEdit(id, nullptr))
                                  : static_cast<CKvBaseEdit*>(new CKvEdit(id, nullptr));
    ApplySizeAttributes(attributes, *edit);
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", 0);
    const INT height = CKvSkinBuilder::ScaledInt(attributes, u"height", 0);
    bool created = false;
    if (auto* multi = dynamic_cast<CKvMultiEdit*>(edit)) {
        // Its own creation, which also makes the edit's scroll bar.
        CWnd* parent = CurrentParentWindow(builder);
        // Without a parent window nothing is created and the flag stays false, so this case ends
        // in the same clean-up as a failed creation. Negative sizes become 0: width -5 gives a
        // right edge of 0.
        created = parent
            && multi->Create(RECT {0, 0, std::max(width, 0), std::max(height, 0)}, parent, kChildStyle);
        if (created)
            if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
                multi->SetMouseListener(script);
    } else {
        created = CreateChildWindow(builder, *edit, width, height, CKvEdit::kTypeName, u"Edit", kChildStyle);
    }
    // Nothing refers to the edit yet: it is not registered, placed or current, so it can be
    // discarded alone.
    if (!created) {
        DiscardComponent(edit);
        return;
    }
    // The default is false: a skin must ask for an edit that can be typed in.
    edit->SetEditable(GetBoolAttribute(attributes, u"editable", false));
    // A multi-line edit has no password mode here, so the attribute is ignored for it.
    if (auto* single = dynamic_cast<CKvEdit*>(edit))
        single->SetPassword(GetBoolAttribute(attributes, u"password", false));
    // Level 0 is this edit's own record, so level 1 is the enclosing element. AddToParent adds no
    // child inside a comboBox, which makes this hand-over the way the combo gets its edit. A
    // multi-line edit is not handed over.
    if (builder.ElementNameAt(1) == u"comboBox") {
        if (auto* combo = dynamic_cast<CKvComboBox*>(builder.GetCurrentContainer()))
            if (auto* single = dynamic_cast<CKvEdit*>(edit))
                combo->SetEdit(single);
    }
    PlaceComponent(builder, attributes, *edit, true);
    ApplyTextAttribute(builder, attributes, *edit);
    // Elements nested in the edit now find it as their container.
    builder.SetCurrentContainer(edit);
}

// Creates a combo box in the current container's window. The nested edit and listWnd elements find
// it afterwards as the current container.
void StartComboBox(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (!builder.GetCurrentContainer())
        return;
    auto* combo = new CKvComboBox(
        GetIntAttribute(attributes, u"id", 0), GetBoolAttribute(attributes, u"editable", false));
    ApplySizeAttributes(attributes, *combo);
    combo->SetShift(GetIntAttribute(attributes, u"shift", 0));
    combo->SetSorted(GetBoolAttribute(attributes, u"sort", false));
    // Set only when given, so the combo otherwise keeps the locale it was constructed with.
    if (const WCHAR* locale = CKvSkinBuilder::Attribute(attributes, u"locale"))
        combo->SetSortLocale(locale);
    // Unlike the other switches here, this one is on when the attribute is absent.
    combo->SetOpenToScroll(GetBoolAttribute(attributes, u"openToScroll", true));
    combo->SetApplyColorsOnButton(GetBoolAttribute(attributes, u"applyColorsOnButton", false));
    combo->SetVisibleCount(GetIntAttribute(attributes, u"visibleCount", -1));
    CWnd* parent = CurrentParentWindow(builder);
    // The sizes are scaled to the screen first and then kept from going below 0, so a negative
    // width or height gives an empty rectangle and not an inverted one.
    const RECT rect {0, 0, std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"width", 0)),
        std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"height", 0))};
    if (!parent || !combo->Create(rect, parent, kChildStyle)) {
        DiscardComponent(combo);
        return;
    }
    // The listeners are attached after the window exists, so a combo discarded above never had
    // them. Without a script object the combo is still placed, just without listeners.
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get()) {
        combo->SetMouseListener(script);
        combo->AddKeyListener(script);
        combo->SetListener(script);
    }
    PlaceComponent(builder, attributes, *combo, true);
    // StartEdit and StartListWnd cast the current container to a combo box, so this must be set
    // before the nested elements start.
    builder.SetCurrentContainer(combo);
}

void EndComboBox(CKvSkinBuilder& builder, const WCHAR* name)
{
    EndControl(builder, name);
}

// Inside a comboBox this configures the drop-down the combo already has; elsewhere it creates a
// separate pop-up window. Both paths store the container that was current in the element's record,
// and EndListWnd puts it back.
void StartListWnd(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    // The pop-up starts hidden.
    if (attributes)
        SetMapString(attributes, u"visible", u"false");
    const INT visibleRows = GetIntAttribute(attributes, u"visibleItem", 4);
    const bool escClose = GetBoolAttribute(attributes, u"escClose", false);
    // Read before anything else happens, because BuildFrame below clears the current container and
    // leaves the built frame in its place.
    CKvContainer* previous = builder.GetCurrentContainer();
    if (builder.ElementNameAt(1) == u"comboBox") {
        auto* combo = dynamic_cast<CKvComboBox*>(previous);
        CKvListWnd* popup = combo ? combo->GetDropDown() : nullptr;
        // Leaving here stores neither component nor returnTo, so EndListWnd does nothing for this
        // element.
        if (!popup)
            return;
        combo->SetVisibleItemCount(visibleRows);
        // The attribute can switch closing by Esc on but not off: a drop-down that already closes
        // on Esc keeps doing so when escClose is false or absent.
        popup->SetCloseOnEsc(escClose || popup->IsCloseOnEsc());
        // The last argument keeps the pop-up in the element's record; EndListWnd needs it there to
        // see that the start succeeded.
        builder.ApplyNameAttributes(attributes, popup, true);
        if (CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0))
            element->returnTo = previous;
        builder.SetCurrentContainer(popup);
        return;
    }
    if (!previous)
        return; // outside a frame: no window, nothing added
    auto* popup = new CKvListWnd(3);
    ApplySizeAttributes(attributes, *popup);
    CWnd* host = nullptr;
    if (const WCHAR* parentName = CKvSkinBuilder::Attribute(attributes, u"parent")) {
        const std::u16string frameName(parentName);
        // A component already registered under the name is used if it is a frame. If it is
        // something else the host stays null and no frame is built, even when a record of that
        // name exists.
        if (CKvContainer* found = builder.FindComponent(frameName.c_str()))
            host = found->IsFrame() ? dynamic_cast<CWnd*>(found) : nullptr;
        else
            host = builder.BuildFrame(frameName.c_str());
        // Reported but not fatal: the pop-up is still created below with a null host, the same as
        // when no parent was named.
        if (!host)
            ReportElement(
                u"listWnd parent \"" + frameName + u"\"", "names no frame; the list has no host");
    }
    const RECT rect {0, 0, std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"width", 0)),
        std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"height", 0))};
    if (!popup->Create(rect, host)) {
        DiscardComponent(popup);
        return;
    }
    popup->SetVisibleRowCount(visibleRows);
    popup->SetCloseOnEsc(escClose);
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        popup->SetMouseListener(script);
    // A top-level pop-up: named and shown or hidden, never added to the container.
    builder.ApplyNameAttributes(attributes, popup, true);
    ApplyFocusAttributes(builder, attributes, *popup);
    // A separate pop-up brings its own list, so the sorted flag goes to that list's model. A
    // nested listExt may replace the model later and then has its own sort attribute.
    if (GetBoolAttribute(attributes, u"sort", false) && popup->GetList())
        popup->GetList()->GetModel()->SetSorted(true);
    // The record is looked up only now because BuildFrame may have pushed and popped elements on
    // the same stack, and a pointer taken before that could be stale.
    if (CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0))
        element->returnTo = previous;
    builder.SetCurrentContainer(popup);
}

// Runs while the listWnd record is still on top of the stack, since EndElement pops it after the
// handler.
void EndListWnd(CKvSkinBuilder& builder, const WCHAR*)
{
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    // Both values are set only by a start that got its pop-up. After one that gave up, the current
    // container was not switched to a pop-up and is left alone.
    if (!element || !element->component || !element->returnTo)
        return;
    CKvContainer* previous = *element->returnTo;
    // Directly under "skin" the container from before is just what an earlier frame left behind,
    // so it is cleared and later top-level elements do not land in that frame.
    builder.SetCurrentContainer(builder.ElementNameAt(1) == u"skin" ? nullptr : previous);
}

// Inside a listWnd the pop-up's own list is configured; elsewhere a new list is created and
// placed.
void StartListExt(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (builder.ElementNameAt(1) == u"listWnd") {
        auto* popup = dynamic_cast<CKvListWnd*>(builder.GetCurrentContainer());
        CKvListExt* list = popup ? popup->GetList() : nullptr;
        if (!list)
            return;
        ConfigureList(builder, attributes, *list);
        // The list already belongs to the pop-up, so it is named and remembered but not placed in
        // a container.
        builder.ApplyNameAttributes(attributes, list, true);
        builder.SetCurrentContainer(list);
        return;
    }
    auto* list = new CKvListExt(GetIntAttribute(attributes, u"id", 0),
        GetIntAttribute(attributes, u"vertPolicy", 3),
        GetIntAttribute(attributes, u"horzPolicy", 0));
    ApplySizeAttributes(attributes, *list);
    CWnd* parent = CurrentParentWindow(builder);
    const RECT rect {0, 0, std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"width", 0)),
        std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"height", 0))};
    if (!parent || !list->Create(rect, parent, kChildStyle)) {
        DiscardComponent(list);
        return;
    }
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get()) {
        list->SetMouseListener(script);
        list->AddListListener(script);
    }
    // Done before placement, so the list joins its container with its model, renderer and editor
    // already set.
    ConfigureList(builder, attributes, *list);
    PlaceComponent(builder, attributes, *list, true);
    builder.SetCurrentContainer(list);
}

// Follows the order of StartListExt: window, listeners, settings, placement. There is no pop-up
// case, so a tree is created anew each time.
void StartTree(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    auto* tree = new CKvTree(GetIntAttribute(attributes, u"id", 0),
        GetIntAttribute(attributes, u"vertPolicy", 3),
        GetIntAttribute(attributes, u"horzPolicy", 0));
    ApplySizeAttributes(attributes, *tree);
    CWnd* parent = CurrentParentWindow(builder);
    const RECT rect {0, 0, std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"width", 0)),
        std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"height", 0))};
    if (!parent || !tree->Create(rect, parent)) {
        DiscardComponent(tree);
        return;
    }
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get()) {
        tree->SetMouseListener(script);
        tree->AddTreeListener(script);
    }
    tree->EnableToolTip(GetBoolAttribute(attributes, u"enableToolTip", false));
    tree->SetMultiExpansion(GetBoolAttribute(attributes, u"multiExpansion", false));
    tree->SetMultiSelection(GetBoolAttribute(attributes, u"multiSelection", false));
    // The choice is an index into the word list: "single" is 0 and "double" is 1. Other results
    // fall back to 0.
    tree->SetExpansionMode(
        GetChoiceAttribute(attributes, u"expansion", u"single,double", 0) == 1 ? 1 : 0);
    tree->SetSelectionMode(GetChoiceAttribute(attributes, u"selection", u"mouse,checkbox", 0) == 1
            ? CKvTreeItems::kSelectByCheckBox
            : CKvTreeItems::kSelectByMouse);
    if (const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"dataModel")) {
        // Passed on as null when absent, unlike the list's parameter, which is made up as
        // "100,50".
        const WCHAR* parameter = CKvSkinBuilder::Attribute(attributes, u"dataModelParam");
        KvDataModel model = CreateDataModel(name, parameter);
        if (model.tree)
            tree->SetModel(model.tree);
        else
            ReportName(
                u"tree", u"dataModel", name, "no tree model of that name; the default stays");
        // The mirror of ConfigureList: here the list half has no taker and is freed.
        delete model.list;
    }
    if (const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"renderer")) {
        if (CKvTreeCellRenderer* renderer = CreateTreeCellRenderer(name))
            tree->SetRenderer(renderer, true);
        else
            ReportName(u"tree", u"renderer", name, "no tree cell renderer of that name");
    }
    if (const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"editor")) {
        // The same factory as for lists; an editor that is not for trees is freed and reported
        // below.
        CKvCellEditor* editor = CreateCellEditor(name);
        if (auto* treeEditor = dynamic_cast<CKvTreeCellEditor*>(editor)) {
            tree->SetEditor(treeEditor, true);
        } else {
            delete editor;
            ReportName(u"tree", u"editor", name, "no tree cell editor of that name");
        }
    }
    // -1 stands for absent and keeps the tree's own indent, while 0 is a real value and is set.
    if (const INT indent = GetIntAttribute(attributes, u"indent", -1); indent != -1)
        tree->SetIndent(indent);
    PlaceComponent(builder, attributes, *tree, true);
    builder.SetCurrentContainer(tree);
}

} // namespace skinelements
