/*
 * Runs a scrolling list built from a scroll panel, an inner view window that shows the rows, a
 * data model that holds the items and a renderer that measures and paints them. Mouse and key
 * input comes in from the view, moves the selected index or the top row, and goes out again as
 * listener calls and named events. The top row, the scroll bar's value and its range have to
 * agree, so the range is set before the top row is bounded by it. The view exists only after a
 * successful Create, and much of the code does nothing without it. Handlers that call out to
 * listeners check afterwards that the list is still alive.
 */
#include "toolkit/lists/CKvListExt.h"

#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/base/Random.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/mfc/Dc.h"
#include "toolkit/cells/CKvBasicListCellRenderer.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/cells/CKvListCellRenderer.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/lists/CKvListListener.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/models/CKvListDataItem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr INT kVertical = 1;
// Stands in for a row height of 0 in GetVisibleRows, which would otherwise divide by zero.
constexpr INT kRowHeightWhenZero = 20;
constexpr INT kCentreConstraint = 0;
constexpr UINT kEnter = 13;

// The item's text as painted and measured: at most 255 characters.
std::u16string PaintedText(CKvListDataModel* model, INT index)
{
    // Asking for more characters than there are is fine here: substr returns a shorter text whole.
    // The result is a copy, so it stays valid when the model changes.
    const std::u16string_view text = WideView(model->GetItemText(index, nullptr, 0));
    return std::u16string(text.substr(0, CKvListExt::kMaxPaintedLength));
}

// The text up to its first '^' and its first '*', as SelectString compares candidates.
std::u16string_view CandidateText(const WCHAR* text)
{
    const std::u16string_view view = WideView(text);
    // A marker that is missing yields npos, the largest value, so the smaller position is the
    // first marker present. "Kiev*2^a" gives min(6, 4) = 4 and so "Kiev"; without markers the
    // whole text stays.
    return view.substr(0, std::min(view.find(u'^'), view.find(u'*')));
}

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    const auto lower = [](char16_t unit) {
        // Folds A to Z only; other letters, such as accented ones, have to match exactly.
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
    };
    // The sizes are compared first because std::equal reads as many units from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](auto x, auto y) {
        return lower(x) == lower(y);
    });
}

} // namespace

// The starting row height follows the screen's resolution: 20 pixels at 96 dpi, 30 at 144, plus
// the extra line space. It holds until UpdateRowHeight or SetFont asks the renderer.
CKvListExt::CKvListExt(INT id, INT verticalPolicy, INT horizontalPolicy)
    : CKvScrollPanel(id, verticalPolicy, horizontalPolicy)
    , m_rowHeight(kDefaultExtraLineSpace
          + static_cast<INT>(std::lround(20.0 * GetScreenLogPixelsY() / 96.0)))
{
}

// The model belongs to the list whoever made it, while the renderer and the editor are deleted
// only when the list owns them. An editor that is not owned may outlive the list, so the list
// takes itself off its listeners first.
CKvListExt::~CKvListExt()
{
    if (m_editor)
        m_editor->RemoveEditorListener(this);
    if (m_model)
        m_model->RemoveClient(this);
    delete m_model;
    if (m_ownsRenderer)
        delete m_renderer;
    if (m_ownsEditor)
        delete m_editor;
}

// Makes a small placeholder rectangle; style 0 lets the other Create choose a visible child
// window.
BOOL CKvListExt::Create(CWnd* parent)
{
    return Create(RECT {0, 0, 10, 10}, parent, 0);
}

BOOL CKvListExt::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    if (!style)
        style = WS_CHILD | WS_VISIBLE;
    if (!CKvScrollPanel::Create(rect, parent, style, kTypeName))
        return FALSE;

    m_view = new CKvListExtView(this);
    m_view->SetDoubleBuffered(IsDoubleBuffered());
    if (!m_view->Create(RECT {0, 0, 10, 10}, this, CKvListExtView::kTypeName,
            CKvListExtView::kWindowName, WS_CHILD | WS_VISIBLE)) {
        // m_view goes back to null because the other methods test it to learn whether there is a
        // view to work with.
        delete m_view;
        m_view = nullptr;
        return FALSE;
    }
    m_view->EnableToolTip(IsToolTipEnabled());
    // The view is the window that holds the focus, so its keys and its loss of the focus are
    // routed to the list from here.
    m_view->AddKeyListener(this);
    m_view->SetFocusListener(this);
    if (CKvBorderI* border = GetBorder(false)) {
        INT left = 0;
        INT top = 0;
        INT right = 0;
        INT bottom = 0;
        border->GetImageSlices(&left, &top, &right, &bottom);
        // The view's border is touched only when the panel's border has a slice that is not zero.
        if (left || top || right || bottom)
            m_view->GetBorder(true)->SetImageSlices(left, top, right, bottom);
    }
    AddChild(m_view, kCentreConstraint, true);
    if (GetLayout())
        DoLayout();
    // The list listens to both bars, either of which may be absent; Scrolled later ignores the
    // horizontal one.
    for (const INT which : {1, 0})
        if (CKvScrollBar* bar = GetScrollBar(which))
            bar->AddScrollListener(this);

    // A renderer given through SetRenderer before Create is kept. Otherwise the service is
    // installed before the lookup, so that the defaults can supply one; that renderer is borrowed,
    // and the destructor must not delete it.
    if (!m_renderer) {
        if (!GetUIManager())
            CreateUIManager();
        InstallListCellRendererService();
        // The default the program put, else the one the UI defaults make.
        m_renderer = static_cast<CKvListCellRenderer*>(
            GetUIManager()->GetDefaults()->Get(u"list.cellRenderer.default").AsObject());
        m_ownsRenderer = false;
    }
    // Has to follow the choice of the renderer, which supplies the height.
    UpdateRowHeight();
    SetVerticalRange(0, 0, 0);
    return TRUE;
}

void CKvListExt::InvalidateWindow(bool erase)
{
    CKvScrollPanel::InvalidateWindow(erase);
    if (m_view)
        m_view->InvalidateWindow(erase);
}

// ---- Model ----

CKvListDataModel* CKvListExt::GetModel()
{
    // The model is made on first demand. Code that only reads tests m_model instead, so that a
    // mere question does not create one.
    if (!m_model) {
        m_model = new CKvBasicListDataModel(
            CKvBasicListDataModel::kDefaultCapacity, CKvBasicListDataModel::kDefaultGrowthStep);
        m_model->AddClient(this);
    }
    return m_model;
}

// Takes ownership of the model and deletes the previous one. Editing is cancelled first, while the
// model it refers to still exists.
void CKvListExt::SetModel(CKvListDataModel* model)
{
    CancelEditing();
    if (m_model) {
        m_model->RemoveClient(this);
        delete m_model;
    }
    m_model = model;
    if (m_model)
        m_model->AddClient(this);
}

void CKvListExt::ItemRemoving(CKvListDataModel*, INT index)
{
    // Whatever removes the item (this list, a script, the application), an editing of it or of
    // an item below it would write into the wrong place afterwards.
    if (m_editingIndex >= 0 && index <= m_editingIndex)
        CancelEditing();
}

void CKvListExt::ModelEmptying(CKvListDataModel*)
{
    CancelEditing();
}

// ---- Items ----

void CKvListExt::Measure(const WCHAR* text, CKvListDataItem* data, INT index)
{
    const HWND window = GetSafeHwnd();
    // Without a window there is no device context to measure with, so the item is left out of the
    // recorded sizes.
    if (!m_renderer || !text || !IsWindow(window))
        return;
    const HDC dc = ::GetDC(window);
    SIZE size {};
    m_renderer->MeasureItem(dc, this, text, data, index, &size);
    ::ReleaseDC(window, dc);
    // The recorded sizes only grow here. The width falls when the list is emptied or
    // ComputeMaxItemWidth runs, the height when ComputeMaxItemHeight runs.
    m_widestItem = std::max(m_widestItem, INT(size.cx));
    m_tallestItem = std::max(m_tallestItem, INT(size.cy));
}

INT CKvListExt::AddItem(const WCHAR* text, CKvListDataItem* data, bool measure)
{
    if (!m_view)
        return -1;
    // The -1 leaves the position to the model, so callers should use the returned index rather
    // than assume the item came last.
    const INT index = GetModel()->AddItem(text, data, -1);
    // Adding many items without measuring saves a device context and a range update for each one;
    // a last add with measuring then brings the scroll range up to date.
    if (measure) {
        Measure(text, data, index);
        UpdateScrollRanges();
    }
    return index;
}

INT CKvListExt::AddItem(const WCHAR* text, void* data)
{
    // The pointer must really be a CKvListDataItem: a static_cast from void* checks nothing.
    return AddItem(text, static_cast<CKvListDataItem*>(data), true);
}

INT CKvListExt::InsertItem(const WCHAR* text, CKvListDataItem* data, INT index)
{
    // Unlike AddItem this also works before Create: the item is stored, and measuring and the
    // scroll range are skipped.
    const INT result = GetModel()->AddItem(text, data, index);
    Measure(text, data, result);
    UpdateScrollRanges();
    return result;
}

void CKvListExt::RemoveItem(INT index)
{
    if (!m_model || index < 0 || index >= m_model->GetCount())
        return;
    m_model->RemoveItem(index);
    if (m_model->GetCount() == 0)
        m_widestItem = 0;
    if (m_view)
        m_view->InvalidateWindow(true);
    // Keeps the selection on the same item without any event. With row 4 selected, removing row 2
    // makes it 3, removing row 6 leaves it at 4, and removing row 4 itself leaves no selection.
    if (m_selectedIndex == index)
        m_selectedIndex = -1;
    else if (m_selectedIndex > index)
        --m_selectedIndex;
    // Only the selected item is measured again, and only growth is recorded, so removing the
    // widest item does not lower m_widestItem while other items remain.
    if (m_selectedIndex >= 0 && m_renderer) {
        const std::u16string text = PaintedText(m_model, m_selectedIndex);
        const HWND window = GetSafeHwnd();
        const HDC dc = IsWindow(window) ? ::GetDC(window) : nullptr;
        SIZE size {};
        m_renderer->MeasureText(dc, text.c_str(), INT(text.size()), FirstFont(), &size);
        if (dc)
            ::ReleaseDC(window, dc);
        m_widestItem = std::max(m_widestItem, INT(size.cx));
        m_tallestItem = std::max(m_tallestItem, INT(size.cy));
    }
    UpdateScrollRanges();
}

void CKvListExt::RemoveAllItems()
{
    if (!m_model)
        return;
    m_model->RemoveAll();
    m_widestItem = 0;
    if (m_view)
        m_view->InvalidateWindow(true);
    // The range is emptied before SetTopIndex(0) reads its bounds. The selection is dropped
    // directly, so no selection event fires.
    SetVerticalRange(0, 0, 1);
    m_selectedIndex = -1;
    SetBarPosition(0);
    SetTopIndex(0);
}

INT CKvListExt::GetItemText(INT index, WCHAR* buffer, INT size)
{
    if (!m_model)
        return -1;
    m_model->GetItemText(index, buffer, size);
    // With a buffer, the result is the number of characters that arrived in it, which may be fewer
    // than the item has. Without one it is the model's length for the item, with negative answers
    // turned into 0.
    return buffer && size > 0 ? INT(WideLength(buffer))
                              : std::max(m_model->GetItemTextLength(index), 0);
}

bool CKvListExt::SetItemText(INT index, const WCHAR* text)
{
    const bool stored = GetModel()->SetItemText(index, text);
    // The variables carry the event's arguments, so they are set before FireEvent and freed only
    // after it. The event fires even when the model did not store the text; the return value tells
    // that.
    SetVariableInt(u"nIndex", index);
    SetVariable(u"strText", text);
    FireEvent(u"itemSetText", this, false);
    FreeVariable(u"strText");
    FreeVariable(u"nIndex");
    return stored;
}

CKvFont* CKvListExt::FirstFont() const
{
    return GetFont(-1);
}

// ---- Scrolling ----

INT CKvListExt::GetVisibleRows() const
{
    if (!m_view)
        return 0;
    RECT client {};
    m_view->GetClientRect(&client);
    const INT rowHeight = m_rowHeight ? m_rowHeight : kRowHeightWhenZero;
    // The 2 added pixels let a last row that is cut by up to two pixels count as whole. With rows
    // of 20, a height of 158 gives 160 / 20 = 8 rows, and 157 gives 7.
    return (client.bottom - client.top + 2) / rowHeight;
}

void CKvListExt::SetVerticalRange(INT count, INT page, INT lineStep)
{
    if (!GetScrollBar(kVertical))
        return;
    // The range runs over item indexes, so 20 items give 0 .. 19. The page is not taken off here;
    // SetTopIndex does that.
    SetRange(kVertical, 0, count - 1, true);
    SetPage(kVertical, page, true);
    SetLineStep(kVertical, lineStep);
}

void CKvListExt::UpdateScrollRanges()
{
    if (!m_view)
        return;
    // The page is the number of whole rows that fit, so this has to run again whenever the count,
    // the row height or the view's height changes.
    SetVerticalRange(m_model ? m_model->GetCount() : 0, GetVisibleRows(), 1);
}

void CKvListExt::SetBarPosition(INT position)
{
    CKvScrollBar* bar = GetScrollBar(kVertical);
    // A bar that reports its new value leads back through Scrolled and SetTopIndex to this point;
    // the comparison ends that circle.
    if (bar && bar->GetValue() != position)
        bar->SetValue(position, true);
}

void CKvListExt::SetTopIndex(INT index)
{
    if (!m_view)
        return;
    const INT page = std::max(GetPage(kVertical), 0);
    INT minimum = 0;
    INT maximum = 0;
    GetRange(kVertical, &minimum, &maximum);
    // With 20 items and a page of 8 the last top row is 19 - 8 + 1 = 12, so asking for 15 gives 12
    // and rows 12 to 19 show. With 5 items the upper bound is 4 - 8 + 1 = -3; the minimum is
    // applied last and wins, giving 0. std::clamp would not allow such crossed bounds.
    index = std::max(std::min(index, maximum - page + 1), minimum);
    const bool changed = index != m_topIndex;
    // Stored before the bar moves, so a call that comes back from the bar finds the top row
    // already in place and changes nothing.
    m_topIndex = index;
    SetBarPosition(index);
    if (changed)
        m_view->InvalidateWindow(true);
}

void CKvListExt::Scrolled(UINT message, INT, INT position)
{
    if (message == WM_VSCROLL)
        SetTopIndex(position);
}

void CKvListExt::ScrolledTo(UINT message, INT, INT newPosition)
{
    if (message == WM_VSCROLL)
        Scrolled(WM_VSCROLL, SB_THUMBPOSITION, newPosition);
}

void CKvListExt::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvScrollPanel::OnSize(type, width, height, relayout);
    // The layout comes first because the visible rows are counted from the view's new client
    // height.
    DoLayout();
    UpdateScrollRanges();
    const INT count = m_model ? m_model->GetCount() : 0;
    const INT visible = GetVisibleRows();
    // Keeps a taller window filled. With 20 items and top row 12, growing from 8 to 11 visible
    // rows gives 20 - 11 = 9, which is less than 12, so the top row moves back to 9.
    if (count - visible < m_topIndex)
        SetTopIndex(std::max(count - visible, 0));
}

// ---- Row height and looks ----

void CKvListExt::UpdateRowHeight()
{
    if (m_renderer && FirstFont())
        m_rowHeight = m_renderer->GetRowHeight(this);
}

void CKvListExt::SetFont(CKvFont* font, bool repaint, INT state)
{
    // The panel takes the font before the renderer is asked for the row height, because the
    // renderer is handed the list and may read its font.
    CKvScrollPanel::SetFont(font, repaint, state);
    if (!m_view || !font)
        return;
    const INT fontHeight = m_renderer ? m_renderer->GetRowHeight(this)
                                      : CKvGUIUtils::PointsToPixels(font->GetPointSize());
    // A new row height changes how many rows fit, which is why the scroll ranges are updated at
    // the end.
    m_rowHeight = m_extraLineSpace + fontHeight;
    m_view->SetFont(font, repaint, 0);
    UpdateScrollRanges();
}

void CKvListExt::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    CKvScrollPanel::SetColor(state, foreground, background);
    if (!m_view)
        return;
    // The panel and the view share the same colour objects, so a reference is added for the view's
    // use of each one.
    if (foreground)
        foreground->AddRef();
    if (background)
        background->AddRef();
    m_view->SetColor(state, foreground, background);
}

void CKvListExt::SetDoubleBuffered(bool on)
{
    CKvScrollPanel::SetDoubleBuffered(on);
    if (m_view)
        m_view->SetDoubleBuffered(on);
}

void CKvListExt::EnableToolTip(bool on)
{
    CKvScrollPanel::EnableToolTip(on);
    if (m_view)
        m_view->EnableToolTip(on);
}

void CKvListExt::SetMouseListener(CKvMouseListener* listener)
{
    CKvScrollPanel::SetMouseListener(listener);
    if (m_view)
        m_view->SetMouseListener(listener);
}

bool CKvListExt::HasFocus() const
{
    // The view takes the focus on the list's behalf, so its answer counts for the whole list.
    return m_view ? m_view->HasFocus() : CKvScrollPanel::HasFocus();
}

void CKvListExt::OnDestroy()
{
    // The items go while the view and the scroll bar still exist: Windows destroys child windows
    // after their parent has received WM_DESTROY.
    RemoveAllItems();
    CKvScrollPanel::OnDestroy();
}

// Does nothing because the panel passes its focus on to the view in OnFocusGained; the loss that
// matters to others is the view's, reported by FocusLost.
void CKvListExt::OnFocusLost(CWnd*)
{
}

void CKvListExt::OnFocusGained(CWnd* losing)
{
    // The focus is moved only when the view does not have it yet.
    if (m_view && ::GetFocus() != m_view->GetSafeHwnd())
        ::SetFocus(m_view->GetSafeHwnd());
    CKvScrollPanel::OnFocusGained(losing);
}

void CKvListExt::FocusLost(CWnd* from, CWnd* to)
{
    // Outsiders know the list and not its inner view, so the view's loss is reported as the list's
    // own. A list that is its own focus listener is skipped, since the call would come straight
    // back here without end.
    if (CKvFocusListener* listener = GetFocusListener(); listener && listener != this)
        listener->FocusLost(from == m_view ? this : from, to);
}

void CKvListExt::SetRenderer(CKvListCellRenderer* renderer, bool owns)
{
    // Passing the current renderer again only changes who owns it; the object is not deleted.
    if (m_ownsRenderer && renderer != m_renderer)
        delete m_renderer;
    m_renderer = renderer;
    m_ownsRenderer = owns;
}

void CKvListExt::SetEditor(CKvListCellEditor* editor, bool owns)
{
    // Editing ends while the old editor is still attached and alive; only then is it unhooked and,
    // when owned, deleted.
    CancelEditing();
    if (m_editor)
        m_editor->RemoveEditorListener(this);
    if (m_ownsEditor && editor != m_editor)
        delete m_editor;
    m_editor = editor;
    m_ownsEditor = owns;
    if (m_editor)
        m_editor->AddEditorListener(this);
}

void CKvListExt::AddListListener(CKvListListener* listener)
{
    // Null and repeated listeners are ignored, so a listener added twice still hears each call
    // once.
    if (listener
        && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CKvListExt::RemoveListListener(CKvListListener* listener)
{
    std::erase(m_listeners, listener);
}

// ---- Selection ----

bool CKvListExt::IsSelected(INT index) const
{
    // In multi-selection the set decides, and m_selectedIndex is merely the row chosen last, which
    // may have been toggled off.
    if (m_multiSelection)
        return std::find(m_selectionSet.begin(), m_selectionSet.end(), index)
            != m_selectionSet.end();
    return index == m_selectedIndex;
}

// The second argument has no effect: any selection made is reported. Passing -1 drops
// m_selectedIndex and cancels editing without an event.
void CKvListExt::SetSelectedIndex(INT index, bool)
{
    if (index == -1) {
        m_selectedIndex = -1;
        CancelEditing();
        return;
    }
    if (!m_model)
        return;
    // Choosing a row in multi-selection toggles it: from {2, 5}, choosing 5 leaves {2}, and
    // choosing 7 gives {2, 5, 7}.
    if (m_multiSelection) {
        const auto member = std::find(m_selectionSet.begin(), m_selectionSet.end(), index);
        if (member != m_selectionSet.end())
            m_selectionSet.erase(member);
        else
            m_selectionSet.push_back(index);
    }
    const INT old = m_selectedIndex;
    const INT count = m_model->GetCount();
    // In multi-selection the same index has to pass as well, because toggling it changed the set
    // and the rows need repainting.
    if ((old != index || m_multiSelection) && count > 0) {
        // Bounded here too, so no policy lets an index outside the items reach the events.
        index = std::clamp(index, 0, count - 1);
        // Editing survives a repeated choice of the same row and ends when the selection moves to
        // another.
        if (old != index)
            CancelEditing();
        m_selectedIndex = index;
        if (GetVerticalPolicy() != kVerticalNever && GetScrollBar(kVertical)) {
            const INT position = GetScrollPosition(kVertical);
            const INT page = std::max(GetPage(kVertical), 0);
            INT minimum = 0;
            INT maximum = 0;
            GetRange(kVertical, &minimum, &maximum);
            // The scroll range bounds the top row only, never the selection: items added
            // without measuring leave the range behind the items until the next measure.
            INT top = -1;
            // Scrolls just far enough to show the row. With position 4 and page 8, rows 4 to 11
            // are in view: index 12 makes the top 12 - 8 + 1 = 5, index 2 makes it 2, and index 9
            // scrolls nothing.
            if (index >= position + page && index <= maximum)
                top = index - page + 1;
            else if (index < position && index >= minimum)
                top = index;
            if (top >= 0) {
                SetBarPosition(top);
                SetTopIndex(top);
            }
        }
        if (m_view)
            m_view->InvalidateWindow(true);
    }
    // Runs even when the index did not change, so choosing the selected row again is still
    // reported as selected, though not as changed.
    if (m_selectedIndex != -1)
        OnSelectionChanged(old, m_selectedIndex);
}

// Empties only the selection of the current mode, without events; in multi-selection
// m_selectedIndex keeps its value.
void CKvListExt::ClearSelection()
{
    if (m_multiSelection)
        m_selectionSet.clear();
    else
        m_selectedIndex = -1;
}

void CKvListExt::FireIndexEvent(const WCHAR* event, INT index, const WCHAR* second, INT secondValue)
{
    // Handlers read the arguments from these variables while FireEvent runs, so they must be set
    // before it and freed after it. A null second name means the event has one argument only.
    SetVariableInt(u"nIndex", index);
    if (second)
        SetVariableInt(second, secondValue);
    FireEvent(event, this, false);
    if (second)
        FreeVariable(second);
    FreeVariable(u"nIndex");
}

void CKvListExt::OnSelectionChanged(INT oldIndex, INT newIndex)
{
    // Being quiet silences the listeners only; the named events below still fire.
    if (!IsQuiet()) {
        for (CKvListListener* listener : Listeners()) {
            // A real change is announced before the selection. With 3 chosen again over 3,
            // listeners get only ListItemSelected and the sole event is "itemSelected".
            if (newIndex != oldIndex)
                listener->ListSelectionChanged(this, newIndex, oldIndex);
            listener->ListItemSelected(this, newIndex, oldIndex);
        }
    }
    if (newIndex != oldIndex)
        FireIndexEvent(u"itemChange", newIndex, nullptr, 0);
    FireIndexEvent(u"itemSelected", newIndex, u"nOldIndex", oldIndex);
}

void CKvListExt::OnItemClicked(INT oldIndex, bool doubleClick)
{
    // Reports the current selection, not the row under the mouse, so a click that selected nothing
    // new names the row that was already selected.
    const INT index = m_selectedIndex;
    if (index == -1)
        return;
    if (!IsQuiet()) {
        for (CKvListListener* listener : Listeners()) {
            if (doubleClick)
                listener->ListItemDoubleClicked(this, index);
            else
                listener->ListItemClicked(this, index, oldIndex);
        }
    }
    if (doubleClick)
        FireIndexEvent(u"itemDblClick", index, u"nOldIndex", index);
    else
        FireIndexEvent(u"itemClick", index, u"nOldIndex", oldIndex);
}

INT CKvListExt::SelectNext(bool random)
{
    const INT count = m_model ? m_model->GetCount() : 0;
    INT index = 0;
    // At least two items are needed, since the loop draws until it gets a row other than the
    // selected one; with a single item it might never end.
    if (random && count > 1) {
        do {
            // When NextRandom returns kRandomMax the product equals count, one past the last row:
            // with 5 items it is 5, which min brings back to 4.
            index = std::min(INT(NextRandom() / double(kRandomMax) * count), count - 1);
        } while (index == m_selectedIndex);
    } else {
        index = m_selectedIndex + 1;
        // Wraps from the last row to the first; with no selection, -1 + 1 starts at row 0.
        if (index >= count)
            index = 0;
    }
    SetSelectedIndex(index);
    return index;
}

INT CKvListExt::SelectString(INT startIndex, const WCHAR* text, bool centre)
{
    if (!m_view)
        return -1;
    INT equalCount = 0;
    const INT found = GetModel()->FindItem(startIndex, text, true, &equalCount);
    if (found == -1)
        return -1;
    INT result = found;
    // FindItem returns the first match and how many items match, and these are taken as one run
    // from that index on. A search text of one character settles for the first match.
    if (equalCount > 1 && WideLength(text) > 1) {
        const std::u16string_view wanted = WideView(text);
        INT caseless = -1;
        INT exact = -1;
        for (INT index = found; index < found + equalCount && exact == -1; ++index) {
            const std::u16string_view candidate
                = CandidateText(m_model->GetItemText(index, nullptr, 0));
            // An exact match ends the search, while a match in other case is only remembered.
            // Searching "Kiev" in "kiev", "Kiev*2", "KIEV" takes the second item; searching "KIeV"
            // takes the first. If neither kind turns up, the model's first match stands.
            if (candidate == wanted)
                exact = index;
            else if (caseless == -1 && EqualIgnoringAsciiCase(candidate, wanted))
                caseless = index;
        }
        result = exact != -1 ? exact : caseless != -1 ? caseless : found;
    }
    SetSelectedIndex(result);
    CKvScrollBar* bar = GetScrollBar(kVertical);
    if (centre && bar && bar->IsVisible()) {
        // Puts the row in the middle: row 20 with 9 visible rows gives 20 - 4 = 16, so rows 16 to
        // 24 show. Near the start the result is 0 or less, and the scrolling done by
        // SetSelectedIndex is kept.
        const INT top = result - GetVisibleRows() / 2;
        if (top > 0)
            SetTopIndex(top);
        m_view->InvalidateWindow(false);
    }
    return result;
}

INT CKvListExt::FindItemByData(const WCHAR* key)
{
    const INT count = m_model ? m_model->GetCount() : 0;
    // Items without data cannot match and are passed over; the first match wins.
    for (INT index = 0; index < count; ++index)
        if (CKvListDataItem* data = m_model->GetItemData(index); data && data->Matches(key))
            return index;
    return -1;
}

// ---- Measures ----

void CKvListExt::MeasureEveryItem(SIZE* largest, bool asItems)
{
    *largest = SIZE {0, 0};
    const INT count = m_model ? m_model->GetCount() : 0;
    const HWND window = GetSafeHwnd();
    // The size stays 0 by 0 when there is nothing to measure or nothing to measure with, and the
    // callers record that 0.
    if (!count || !m_renderer || !IsWindow(window))
        return;
    const HDC dc = ::GetDC(window);
    for (INT index = 0; index < count; ++index) {
        const std::u16string text = PaintedText(m_model, index);
        SIZE size {};
        // Either the renderer measures a whole item, or just the text is measured in the list's
        // font; the largest width and height may come from different items.
        if (asItems)
            m_renderer->MeasureItem(dc, this, text.c_str(), nullptr, 0, &size);
        else
            m_renderer->MeasureText(dc, text.c_str(), INT(text.size()), FirstFont(), &size);
        largest->cx = std::max(largest->cx, size.cx);
        largest->cy = std::max(largest->cy, size.cy);
    }
    ::ReleaseDC(window, dc);
}

INT CKvListExt::ComputeMaxItemWidth()
{
    SIZE largest {};
    MeasureEveryItem(&largest, true);
    // Replaces the recorded width instead of raising it, so this is how it shrinks after a wide
    // item has gone.
    m_widestItem = largest.cx;
    return m_widestItem;
}

INT CKvListExt::ComputeMaxItemHeight()
{
    SIZE largest {};
    // Heights come from the bare text, unlike the widths above, which come from the measured
    // items.
    MeasureEveryItem(&largest, false);
    m_tallestItem = largest.cy;
    return m_tallestItem;
}

// ---- Geometry ----

INT CKvListExt::IndexAtY(INT y)
{
    if (y < 0 || !m_model)
        return -1;
    const INT count = m_model->GetCount();
    INT top = 0;
    // Headers sit above their items as painted, so hits follow the painted rows.
    for (INT index = m_topIndex; index < count && top <= y; ++index) {
        // Called without settings, PaintItemHeader serves here for the height it returns.
        if (m_model->HasItemHeader(index) && m_renderer)
            top += m_renderer->PaintItemHeader(nullptr, this, 0, top, 0, top, index);
        // With rows of 20, no headers and top row 4, y = 45 passes rows 4 and 5 and hits row 6,
        // which spans 40 to 60. The lower edge is included, so y = 20 still belongs to row 4.
        if (y >= top && y <= top + m_rowHeight)
            return index;
        top += m_rowHeight;
    }
    // Reached for a point below the last row, and also for one on a header: the header moves top
    // past y, so its item is not hit and the loop ends.
    return -1;
}

INT CKvListExt::GetItemRect(INT index, RECT* rect)
{
    if (!m_view || !rect)
        return -1;
    INT top = 0;
    // Adds up the rows and headers from the top row down, as painting does, so an item's rectangle
    // matches where it is drawn.
    for (INT row = m_topIndex; row < index && m_model; ++row) {
        if (m_model->HasItemHeader(row) && m_renderer)
            top += m_renderer->PaintItemHeader(nullptr, this, 0, top, 0, top, row);
        top += m_rowHeight;
    }
    if (m_model && m_model->HasItemHeader(index) && m_renderer && index >= m_topIndex)
        top += m_renderer->PaintItemHeader(nullptr, this, 0, top, 0, top, index);
    // Rows scrolled off above get a negative position from the row height alone: index 2 with top
    // row 5 and rows of 20 gives -60.
    if (index < m_topIndex)
        top = (index - m_topIndex) * m_rowHeight;
    // Built in the view's coordinates and then mapped to the list's, so callers that need view or
    // screen coordinates have to map the result again.
    RECT client {};
    m_view->GetClientRect(&client);
    *rect = RECT {0, top, client.right, top + m_rowHeight};
    ::MapWindowPoints(m_view->GetSafeHwnd(), GetSafeHwnd(), reinterpret_cast<POINT*>(rect), 2);
    return 0;
}

// ---- Painting ----

void CKvListExt::GiveFallbackColours()
{
    // Runs with each paint; once state 0 has a background, from the program or from here, nothing
    // more is done.
    if (GetBackground(0))
        return;
    const auto fill = [this](INT state, int text, int back) {
        // A foreground that is already set is not replaced; the system colour is made only for a
        // state without one.
        CKvColor* foreground
            = GetForeground(state) ? nullptr : GetColorFromColorRef(GetSysColor(text));
        SetColor(state, foreground, GetColorFromColorRef(GetSysColor(back)));
    };
    fill(0, COLOR_WINDOWTEXT, COLOR_WINDOW);
    if (!GetBackground(CKvBasicListCellRenderer::kSelectedState))
        fill(CKvBasicListCellRenderer::kSelectedState, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT);
}

void CKvListExt::PaintRows(CDC* dc)
{
    GiveFallbackColours();
    CKvWndSettings* settings = GetSettings();
    CKvListDataModel* model = GetModel();
    if (!dc || !m_view || !m_view->GetSettings() || !settings || !m_renderer)
        return;
    const INT count = model->GetCount();
    RECT content {};
    m_view->GetContentRect(&content, 0, nullptr);
    // The settings hold this device context only for the length of the paint; it is taken out
    // again at the end because it does not outlive the call.
    settings->SetCurrentDC(dc->GetSafeHdc());
    m_renderer->BeginPaint(this);
    // One row more than fits whole, so that a partly visible last row is painted: with top row 4
    // and 8 visible rows, rows 4 to 12 are drawn.
    const INT end = m_topIndex + GetVisibleRows() + 1;
    INT y = content.top;
    for (INT row = m_topIndex; row < end && row < count; ++row) {
        // The header's height pushes the item down. IndexAtY and GetItemRect add it in the same
        // way, so the three have to change together.
        if (model->HasItemHeader(row))
            y += m_renderer->PaintItemHeader(
                settings, this, content.left, y, content.right, y + m_rowHeight, row);
        const std::u16string text = PaintedText(model, row);
        m_renderer->PaintCell(settings, this, content.left, y, content.right, y + m_rowHeight,
            text.c_str(), model->GetItemData(row), row, IsSelected(row));
        y += m_rowHeight;
    }
    m_renderer->EndPaint(this);
    settings->SetCurrentDC(nullptr);
}

void CKvListExt::EraseBelowRows(CDC* dc)
{
    GiveFallbackColours();
    CKvColor* background = GetBackground(0);
    if (!dc || !background)
        return;
    RECT clip {};
    ::GetClipBox(dc->GetSafeHdc(), &clip);
    const INT count = m_model ? m_model->GetCount() : 0;
    // The end of the last item relative to the top row: 10 items, top row 4 and rows of 20 give 6
    // * 20 = 120. An empty list gives 0, so the whole clip area is filled.
    const INT bottom = count ? (count - m_topIndex) * m_rowHeight : 0;
    if (bottom >= clip.bottom)
        return;
    // Starts no higher than the clip area, so only the part being repainted is filled.
    RECT below {clip.left, std::max(INT(clip.top), bottom), clip.right, clip.bottom};
    CKvGUIUtils::FillRect(dc, &below, background);
}

// ---- Mouse ----

void CKvListExt::ViewLButtonDown(UINT flags, POINT point)
{
    // The handle is kept because the calls below may destroy the window; IsWindow on the copy,
    // together with IsDeletePending, tells whether the list can still be used.
    const HWND window = GetSafeHwnd();
    BeginUse();
    m_view->BaseLButtonDown(flags, point);
    if (!IsDeletePending() && IsWindow(window)) {
        // Read before the selection moves, so that the click can report the row selected before
        // it.
        const INT old = m_selectedIndex;
        const INT row = IndexAtY(point.y);
        // A click on a disabled row, a header or the empty space leaves the selection alone, yet
        // is still reported by OnItemClicked.
        if (row >= 0 && IsEnabledItem(row))
            SetSelectedIndex(row);
        OnItemClicked(old, false);
        if (m_renderer && !IsDeletePending())
            m_renderer->OnMouseDown(this, m_selectedIndex, flags, point);
    }
    EndUse();
}

void CKvListExt::ViewLButtonDblClk(UINT flags, POINT point)
{
    const HWND window = GetSafeHwnd();
    BeginUse();
    m_view->BaseLButtonDblClk(flags, point);
    // Windows sends the first click as a normal button press, so the row has had its chance to be
    // selected by now.
    if (!IsDeletePending() && IsWindow(window))
        OnItemClicked(m_selectedIndex, true);
    EndUse();
}

// ---- Keys ----

bool CKvListExt::IsEnabledItem(INT index)
{
    // Any index may be passed: one outside the items counts as not enabled, which the key handling
    // relies on.
    return m_model && index >= 0 && index < m_model->GetCount() && m_model->GetItemFlag(index);
}

INT CKvListExt::PreviousEnabled(INT index)
{
    // An index past the end begins at the last item, and 0 or -1 finds nothing.
    for (INT candidate = std::min(index, m_model ? m_model->GetCount() : 0) - 1; candidate >= 0;
         --candidate)
        if (IsEnabledItem(candidate))
            return candidate;
    return -1;
}

INT CKvListExt::NextEnabled(INT index)
{
    const INT count = m_model ? m_model->GetCount() : 0;
    // An index of -1 begins the search at row 0, so a list without a selection finds its first
    // enabled row.
    for (INT candidate = std::max(index + 1, 0); candidate < count; ++candidate)
        if (IsEnabledItem(candidate))
            return candidate;
    return -1;
}

void CKvListExt::SelectIfOther(INT index)
{
    // Ignores -1 instead of clearing the selection, and the row already selected instead of
    // reporting it again.
    if (index >= 0 && index != m_selectedIndex)
        SetSelectedIndex(index);
}

void CKvListExt::KeyUp()
{
    const INT s = m_selectedIndex;
    const INT t = m_topIndex;
    const INT p = PreviousEnabled(s);
    // Moves to the next enabled row only when it is adjacent or at most one row above the view;
    // otherwise the list scrolls a row so that disabled rows can be seen. With s = 9, t = 6 and p
    // = 2, three presses bring the top to 3, and the fourth selects row 2.
    if ((p >= 0 && p == s - 1) || (p != -1 && p >= t - 1))
        SetSelectedIndex(p);
    else if (t > 0)
        SetTopIndex(t - 1);
}

void CKvListExt::KeyDown()
{
    const INT s = m_selectedIndex;
    const INT t = m_topIndex;
    const INT n = std::max(GetPage(kVertical), 0);
    const INT c = m_model ? m_model->GetCount() : 0;
    const INT q = NextEnabled(s);
    // The mirror of KeyUp, with the row just below the page as the limit. With t = 0, n = 8 and q
    // = 10, two presses scroll the top to 2, where 10 - 2 = 8 allows the selection.
    if ((q >= 0 && q == s + 1) || (q != -1 && q - t <= n))
        SetSelectedIndex(q);
    else if (t < c - n)
        SetTopIndex(t + 1);
}

void CKvListExt::KeyPageUp()
{
    const INT s = m_selectedIndex;
    const INT t = m_topIndex;
    const INT n = std::max(GetPage(kVertical), 0);
    // The first press goes to the top row, the next a page further up: with t = 20 and n = 8, s =
    // 25 gives 20 and s = 20 gives 12.
    INT target = std::max(s != t ? t : s - n, 0);
    if (!IsEnabledItem(target))
        target = PreviousEnabled(target);
    if (target >= 0) {
        // An enabled row within a page above the top is selected. If the search had to go further,
        // the nearest enabled row after it is taken and the view moves one page only.
        if (target >= t - n) {
            SelectIfOther(target);
        } else {
            SelectIfOther(NextEnabled(target));
            SetTopIndex(t - n);
        }
        return;
    }
    // No row at or above the target is enabled, so the first enabled one is the best left; it is
    // taken only if that moves the selection up.
    const INT first = IsEnabledItem(0) ? 0 : NextEnabled(0);
    if (first >= 0 && first < s)
        SetSelectedIndex(first);
    SetTopIndex(t - n);
}

void CKvListExt::KeyPageDown()
{
    const INT s = m_selectedIndex;
    const INT t = m_topIndex;
    const INT n = std::max(GetPage(kVertical), 0);
    const INT c = m_model ? m_model->GetCount() : 0;
    // The first press goes to the last row of the page, the next a page further: with t = 0 and n
    // = 8, s = 3 gives 7 and s = 7 gives 15. A selection already below the page is its own target.
    INT target = s < t + n - 1 ? t + n - 1 : s == t + n - 1 ? s + n : s;
    target = std::min(target, c - 1);
    if (!IsEnabledItem(target))
        target = NextEnabled(target);
    if (target >= 0) {
        // Rows up to the end of the next page are selected directly. Beyond that, the last enabled
        // row before the target is taken and the view moves one page.
        if (target < t + 2 * n) {
            SelectIfOther(target);
        } else {
            SelectIfOther(PreviousEnabled(target));
            SetTopIndex(t + n);
        }
        return;
    }
    // Nothing from the target on is enabled. In an empty list every search yields -1, so no row is
    // selected.
    const INT last = IsEnabledItem(c - 1) ? c - 1 : PreviousEnabled(c - 1);
    if (last > s)
        SetSelectedIndex(last);
    SetTopIndex(t + n);
}

void CKvListExt::KeyPressed(INT, UINT key, UINT, UINT)
{
    const HWND window = GetSafeHwnd();
    BeginUse();
    switch (key) {
    case VK_UP:
        KeyUp();
        break;
    case VK_DOWN:
        KeyDown();
        break;
    case VK_PRIOR:
        KeyPageUp();
        break;
    case VK_NEXT:
        KeyPageDown();
        break;
    default:
        break;
    }
    // Any key hides the tooltip and stops its timer, provided the selection's listeners did not
    // end the list. The timer record is cleared so that its id is not used again.
    if (!IsDeletePending() && IsWindow(window)) {
        KvToolTipTimer& timer = ToolTipTimer();
        if (timer.id && IsWindow(timer.window))
            ::KillTimer(timer.window, timer.id);
        timer = {};
        if (m_view)
            m_view->ShowToolTip(false);
    }
    EndUse();
}

void CKvListExt::KeyTyped(INT, UINT key, UINT, UINT)
{
    const HWND window = GetSafeHwnd();
    BeginUse();
    // Without a selection there is nothing to report as selected or clicked.
    if (key == kEnter && m_selectedIndex != -1) {
        // Enter confirms the row: equal old and new indexes report it as selected but not as
        // changed, and a click follows if the list survived.
        OnSelectionChanged(m_selectedIndex, m_selectedIndex);
        if (!IsDeletePending())
            OnItemClicked(m_selectedIndex, false);
    }
    // Enter is also passed on as "keyTyped", after its selection and click.
    if (!IsDeletePending() && IsWindow(window)) {
        SetVariableInt(u"nChar", INT(key));
        FireEvent(u"keyTyped", this, false);
        FreeVariable(u"nChar");
    }
    EndUse();
}

void CKvListExt::KeyReleased(INT, UINT, UINT, UINT)
{
}

// ---- Tooltip ----

void CKvListExt::ShowRowToolTip(bool show)
{
    CKvContainer* shared = GetSharedToolTip();
    if (!shared || !m_view)
        return;
    // Hiding comes before the other checks, so a tooltip can be hidden even when tooltips have
    // since been disabled or the model is gone.
    if (!show) {
        if (shared->IsVisible())
            shared->SetVisible(false, false, false);
        return;
    }
    auto* toolTip = dynamic_cast<CKvToolTip*>(shared);
    if (!toolTip || !m_view->IsToolTipEnabled() || !m_model)
        return;
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_view->GetSafeHwnd(), &cursor);
    // The row is found from where the cursor is now; over a header or below the items no tooltip
    // appears.
    const INT row = IndexAtY(cursor.y);
    if (row < 0)
        return;
    RECT rect {};
    GetItemRect(row, &rect);
    ::MapWindowPoints(GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    std::u16string text;
    // Text held in the item's data takes precedence over the row's own text.
    if (const CKvListDataItem* data = m_model->GetItemData(row); data && data->Block().Data()) {
        text = data->Block().Text();
    } else {
        text = WideView(m_model->GetItemText(row, nullptr, 0));
    }
    toolTip->SetFont(m_view->GetFont(0), false, 0);
    // Clicks on the tooltip go on to the rows beneath it; it sits on the row's top-left corner,
    // kept on the screen.
    CKvContainer* frame = GetFrame();
    toolTip->ShowFor(m_view->GetSafeHwnd(), text.c_str(), frame != nullptr,
        frame ? frame->GetWnd() : nullptr, POINT {rect.left, rect.top}, 0, 0);
}

// ---- Editing ----

void CKvListExt::StartEditing(INT index)
{
    if (index < 0 || !m_editor || !m_view)
        return;
    // Only one item is edited at a time, so an editing still open is dropped, not committed.
    CancelEditing();
    CKvContainer* edit = m_editor->StartEditing(this, m_view, GetModel(), index);
    CWnd* window = edit ? edit->GetWnd() : nullptr;
    if (!window || !IsWindow(window->GetSafeHwnd()))
        return;
    // Recorded only once the editor has delivered a real window, so a failed start leaves no
    // editing behind.
    m_editingIndex = index;
    RECT rect {};
    // GetItemRect answers in the list's coordinates, while the editor was started with the view as
    // its parent, hence the mapping that follows.
    GetItemRect(index, &rect);
    ::MapWindowPoints(GetSafeHwnd(), m_view->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(window->GetSafeHwnd(), nullptr, rect.left, rect.top,
        std::max(INT(rect.right - rect.left), 1), std::max(INT(rect.bottom - rect.top), 1),
        SWP_NOZORDER | SWP_SHOWWINDOW);
    edit->SetVisible(true, false, false);
    ::SetFocus(window->GetSafeHwnd());
}

void CKvListExt::CancelEditing()
{
    if (m_editingIndex < 0)
        return;
    // Cleared before the editor is told, so a cancel or commit that comes back during Cancel finds
    // no editing and does nothing.
    m_editingIndex = -1;
    if (m_editor)
        m_editor->Cancel();
}

void CKvListExt::EditingCommitted(const WCHAR* text)
{
    // The text belongs to the item whose editing started, wherever the selection went since.
    const INT index = m_editingIndex;
    // Cleared before the text is stored, because storing it fires an event whose handler may call
    // back into the list.
    m_editingIndex = -1;
    if (index < 0 || !m_model)
        return;
    SetItemText(index, text);
    // Only the listeners are silenced; "itemSetText" has already fired in SetItemText.
    if (IsQuiet())
        return;
    for (CKvListListener* listener : Listeners())
        listener->ListItemEdited(this, index);
}
