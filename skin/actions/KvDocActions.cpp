/*
 * Connects skin scripts to the current dictionary document, its entry windows, the font settings
 * and the mouse hook. Document handlers ask for the current document on each call and do nothing
 * when there is none; texts it writes into a local buffer are returned as new copies. The entry
 * window handlers work on the window directly. The hook actions share one pointer, which
 * CKvMouseHookI::Set must have filled before they have an effect. Three registrars publish the
 * tables separately.
 */
#include "skin/actions/KvDocActions.h"

#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/graphics/CKvFont.h"
#include "framework/system/CKvListFillI.h"
#include "framework/system/Messages.h"
#include "framework/system/SystemInfo.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"
#include "skin/actions/CKvMouseHookI.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvNumListDataItem.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace kvactions;

// Borrowed: nothing here deletes the object. It is null until Set is called, and the hook actions
// then do nothing.
CKvMouseHookI* g_mouseHook = nullptr;

// Buffer size with the closing zero, so at most 255 units of text come back.
constexpr INT kHeadwordUnits = 256;
constexpr INT kEntryUnits = 320000;
constexpr INT kEntryFormat = 2;
constexpr INT kEntryNumberMask = 0xFFFFFF;

// Fetched anew for each action and never kept, so a handler can't hold on to a document that has
// been replaced.
CKvDictDocumentI* Document()
{
    return CKvDictDocumentI::GetCurrent();
}

// Gives nullptr for an absent or wrong window. Handlers that work through the document pass that
// on and still make their call.
CKvBaseEntryWnd* EntryWnd(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvBaseEntryWnd>(params, u"entryWnd", context, action);
}

// "combobox", then "comboBox" when the first is absent.
CKvComboBox* ComboParam(Params* params, void* context, std::u16string_view action)
{
    // Only presence decides the spelling. A "combobox" that is present but names no component
    // isn't followed by a try with "comboBox".
    return Component<CKvComboBox>(
        params, Has(params, u"combobox") ? u"combobox" : u"comboBox", context, action);
}

WCHAR* DocCopy(Params* params, void* context)
{
    // The window is resolved before the document is looked up, so a wrong name is reported even
    // when no document is open.
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"DocCopy");
    if (CKvDictDocumentI* document = Document())
        document->Copy(window);
    return nullptr;
}

WCHAR* DocPaste(Params*, void*)
{
    if (CKvDictDocumentI* document = Document())
        document->Paste();
    return nullptr;
}

WCHAR* DocSave(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"DocSave");
    CKvContainer* parent = Component<CKvContainer>(params, u"parent", context, u"DocSave");
    if (CKvDictDocumentI* document = Document())
        document->Save(window, parent);
    return nullptr;
}

WCHAR* DocPrint(Params*, void*)
{
    return nullptr;
}

WCHAR* DocChangeLang(Params* params, void* context)
{
    // An absent langId is handed to the document as -1.
    const INT direction = Int(-1, params, u"langId", context);
    if (CKvDictDocumentI* document = Document())
        document->SetLookupDirection(direction);
    return nullptr;
}

WCHAR* DocGetEntryNum(Params* params, void* context)
{
    const INT index = Int(-1, params, u"index", context);
    // Only the low 24 bits stay: 0x01000005 gives 5. The unsigned cast makes the result
    // non-negative, so an absent index, -1, comes out as 16777215.
    return NewNumber(std::uint32_t(index) & kEntryNumberMask);
}

WCHAR* EntryWordRead(Params* params, void* context)
{
    const INT index = Int(-1, params, u"index", context);
    CKvDictDocumentI* document = Document();
    if (!document)
        return nullptr;
    // Zero-filled, so if the document writes nothing the text is empty and the action gives
    // nullptr.
    std::array<WCHAR, kHeadwordUnits> buffer {};
    document->GetHeadword(buffer.data(), kHeadwordUnits, index);
    // Closes the text even if the document filled the buffer to its last unit; the copy below
    // reads up to the first zero.
    buffer.back() = 0;
    return NewTextOrNone(buffer.data());
}

WCHAR* DocEntryHeadRead(Params* params, void* context)
{
    const INT index = Int(-1, params, u"index", context);
    CKvDictDocumentI* document = Document();
    if (!document)
        return nullptr;
    std::array<WCHAR, kHeadwordUnits> buffer {};
    document->GetEntryHead(buffer.data(), kHeadwordUnits, index);
    // Needed for the same reason as in EntryWordRead: NewTextOrNone takes its length from the
    // first zero.
    buffer.back() = 0;
    return NewTextOrNone(buffer.data());
}

WCHAR* DocEntryRead(Params* params, void* context)
{
    const INT index = Int(-1, params, u"index", context);
    const INT view = Int(-1, params, u"view", context);
    CKvDictDocumentI* document = Document();
    if (!document)
        return nullptr;
    // At 320000 units this is about 640 KB, so it is allocated on the heap and not placed on the
    // stack like the headword buffers. It is freed on return, after the text has been copied.
    std::vector<WCHAR> buffer(kEntryUnits, 0);
    document->GetEntryText(buffer.data(), kEntryUnits, EntryId(index), view, kEntryFormat);
    buffer.back() = 0;
    return NewTextOrNone(buffer.data());
}

WCHAR* EntryPlay(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"EntryPlay");
    // An absent soundId is passed as -1.
    const INT sound = Int(-1, params, u"soundId", context);
    if (CKvDictDocumentI* document = Document())
        document->PlayEntrySound(window, sound, 0);
    return nullptr;
}

WCHAR* EntryPlayStop(Params*, void*)
{
    if (CKvDictDocumentI* document = Document())
        document->StopEntrySound();
    return nullptr;
}

WCHAR* EntryRecord(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"EntryRecord");
    const INT command = Int(-1, params, u"command", context);
    // Defaults to 0, unlike the command, whose absence is passed on as -1.
    const INT index = Int(0, params, u"index", context);
    if (CKvDictDocumentI* document = Document())
        document->Record(window, command, index);
    return nullptr;
}

WCHAR* UseSearchParam(Params*, void*)
{
    if (CKvDictDocumentI* document = Document())
        document->LoadSearchOptions();
    return nullptr;
}

// Gives an empty string when there is no current font, so FillFontScriptCombo can use the result
// without a null test; GetFontName returns nullptr in that case.
std::u16string CurrentFontFace()
{
    CKvAppSI* script = CKvAppSI::Get();
    CKvFont* font = script ? script->GetNamedFont(u"current") : nullptr;
    return font ? std::u16string(font->GetLogFont().lfFaceName) : std::u16string();
}

WCHAR* GetFontName(Params*, void*)
{
    CKvAppSI* script = CKvAppSI::Get();
    CKvFont* font = script ? script->GetNamedFont(u"current") : nullptr;
    return font ? NewText(font->GetLogFont().lfFaceName) : nullptr;
}

WCHAR* SetFont(Params* params, void* context)
{
    const std::u16string face = Text(params, u"fontName", context);
    const INT charset = Int(-1, params, u"fontCharset", context);
    const INT height = Int(-1, params, u"fontHeight", context);
    const INT weight = Int(-1, params, u"fontWeight", context);
    const INT italic = Int(-1, params, u"fontItalic", context);
    // Only an absent fontName becomes a null face; one that is present but empty goes on as an
    // empty string. Numbers left out go on as -1, and so does the fixed argument before italic,
    // for which the action has no parameter.
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        script->SetFontDefaults(Has(params, u"fontName") ? face.c_str() : nullptr, height,
            charset, weight, -1, italic);
    return nullptr;
}

// The combo's rows as the font list fills them.
class ComboFill : public CKvListFillI {
public:
    explicit ComboFill(CKvComboBox& combo)
        : m_combo(combo)
    {
    }
    // Rows are added without item data, and the second argument is ignored. The fill only borrows
    // the combo, so it must not outlive it.
    INT AddItem(const WCHAR* text, void*) override { return m_combo.AddItem(text, nullptr, true); }

private:
    CKvComboBox& m_combo;
};

WCHAR* FillFontCombo(Params* params, void* context)
{
    CKvComboBox* combo = Component<CKvComboBox>(params, u"combo", context, u"FillFontCombo");
    // The value plays no part in the fill. Reading it still evaluates the parameter and reports
    // one that is no number.
    Int(0, params, u"max", context);
    if (!combo)
        return nullptr;
    ComboFill fill(*combo);
    FillFontList(combo->GetSafeHwnd(), &fill);
    const INT rows = combo->GetItemCount();
    // An empty combo has no row 0 to select.
    if (rows > 0)
        combo->SelectItem(0);
    // The drop-down never gets more rows than there are fonts: with 4 fonts and a count of 10 it
    // becomes 4.
    combo->SetVisibleItemCount(std::min(rows, combo->GetVisibleCount()));
    return nullptr;
}

// Two parallel lists: charsets[i] belongs to texts[i], so both must grow together.
struct ScriptRows {
    std::vector<std::u16string> texts;
    std::vector<INT> charsets;
};

// Called by Windows once for each font style and script found; data carries the ScriptRows address
// given to EnumFontFamiliesExW.
int CollectScripts(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    auto* rows = reinterpret_cast<ScriptRows*>(data);
    // Allowed because EnumFontFamiliesExW hands its callback the extended structure, whose first
    // member is the LOGFONTW.
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    std::u16string text = full->elfScript;
    // A font without a script name falls back to the name of its charset. If that is missing too,
    // the text stays empty and no row is made.
    if (text.empty()) {
        const WCHAR* name = GetCharsetName(font->lfCharSet);
        text = name ? name : u"";
    }
    // The same script comes up again for each style, such as regular and bold, so only its first
    // appearance is kept, with the charset it had then.
    if (!text.empty() && std::find(rows->texts.begin(), rows->texts.end(), text) == rows->texts.end()) {
        rows->texts.push_back(text);
        rows->charsets.push_back(font->lfCharSet);
    }
    // A nonzero result asks Windows to go on; 0 would end the enumeration at this font.
    return 1;
}

WCHAR* FillFontScriptCombo(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"FillFontScriptCombo");
    std::u16string face = Text(params, u"fontName", context);
    if (!combo)
        return nullptr;
    // Only an absent fontName means the current font. One that is present but empty stays empty,
    // and an empty face name makes Windows list all families.
    if (!Has(params, u"fontName"))
        face = CurrentFontFace();
    combo->RemoveAllItems(true);
    LOGFONTW request {};
    // DEFAULT_CHARSET asks for the face in each of its charsets, which is what yields one row per
    // script.
    request.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 units, 31 in Windows. The request was zeroed, so the name
    // stays terminated even when a longer one is cut.
    std::copy_n(face.c_str(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), request.lfFaceName);
    ScriptRows rows;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &request, CollectScripts, reinterpret_cast<LPARAM>(&rows), 0);
    ReleaseDC(nullptr, screen);
    INT selected = 0;
    // A font's charset is a byte, 0 to 255, so -1 matches no row when there is no current font.
    INT currentCharset = -1;
    if (CKvAppSI* script = CKvAppSI::Get())
        if (CKvFont* font = script->GetNamedFont(u"current"))
            currentCharset = font->GetLogFont().lfCharSet;
    for (std::size_t i = 0; i < rows.texts.size(); ++i) {
        // The row number is taken from AddItem and not from i, because the combo decides where a
        // row goes; a negative result is never selected.
        const INT row = combo->AddItem(rows.texts[i].c_str(), new CKvNumListDataItem(rows.charsets[i]), true);
        if (rows.charsets[i] == currentCharset && row >= 0 && selected == 0)
            selected = row;
    }
    // Without a row for the current charset, selected is still 0 and the first row is chosen.
    if (combo->GetItemCount() > 0)
        combo->SelectItem(selected);
    return nullptr;
}

WCHAR* InstallHook(Params* params, void* context)
{
    // The frame is resolved first, so it may be built from the skin even when no hook is set.
    CKvFrame* frame = FrameNamed(Text(params, u"frame", context), u"InstallHook");
    CKvMouseHookI* hook = g_mouseHook;
    CKvAppSI* script = CKvAppSI::Get();
    // The order matters: CreateHookComObjects runs only when both objects exist, and the hook is
    // installed only if it succeeds.
    if (!hook || !script || !hook->CreateHookComObjects())
        return nullptr;
    // The subfolder is appended without a separator, so the program folder must already end in
    // one.
    const std::u16string folder = script->GetProgramFolder() + u"syst\\";
    // A frame that can't be found doesn't stop the installation; the hook then gets a null window
    // handle.
    hook->InstallMouseHook(folder.c_str(), u"Trevane.dll", frame ? frame->GetSafeHwnd() : nullptr);
    return nullptr;
}

WCHAR* RemoveHook(Params*, void*)
{
    // The pointer stays set, so InstallHook can be used again afterwards.
    if (g_mouseHook)
        g_mouseHook->RemoveMouseHook();
    return nullptr;
}

WCHAR* SetHookAction(Params* params, void* context)
{
    const INT action = Int(0, params, u"action", context);
    if (g_mouseHook)
        g_mouseHook->CallHookSetAction(action);
    return nullptr;
}

WCHAR* EntryWndSetView(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"EntryWndSetView");
    const INT view = Int(0, params, u"view", context);
    if (!window)
        return nullptr;
    // The view is changed before the repaint, so that both parts of the window are drawn in the
    // new one.
    window->SetCurrentView(view);
    window->Repaint(CKvBaseEntryWnd::kBothParts, true);
    return nullptr;
}

WCHAR* EntryWndGetEntryIndex(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"EntryWndGetEntryIndex");
    // A missing window gives nullptr and not a number, so a script can tell it from an index of 0.
    return window ? NewNumber(INT(window->GetEntryIndex())) : nullptr;
}

WCHAR* EntryWndGetSelWord(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"EntryWndGetSelWord");
    // Each step passes a null on, so a missing window, body view or selection all end in nullptr,
    // as does an empty selection.
    CKvBaseEntryView* body = window ? window->GetBodyView() : nullptr;
    const WCHAR* selection = body ? body->GetSelectionText() : nullptr;
    return selection ? NewTextOrNone(selection) : nullptr;
}

WCHAR* HistoryPrev(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"HistoryPrev");
    if (CKvDictDocumentI* document = Document())
        document->HistoryPrev(window);
    return nullptr;
}

WCHAR* HistoryNext(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"HistoryNext");
    if (CKvDictDocumentI* document = Document())
        document->HistoryNext(window);
    return nullptr;
}

WCHAR* AlphaPrev(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"AlphaPrev");
    if (CKvDictDocumentI* document = Document())
        document->AlphaPrev(window);
    return nullptr;
}

WCHAR* AlphaNext(Params* params, void* context)
{
    CKvBaseEntryWnd* window = EntryWnd(params, context, u"AlphaNext");
    if (CKvDictDocumentI* document = Document())
        document->AlphaNext(window);
    return nullptr;
}

// A handler may stand under two names, as DocChangeLang does. Where it accepts either spelling of
// a parameter, both must be listed, or the check would refuse one of them.
constexpr ActionRow kDocEntryRows[] = {
    {u"DocCopy", DocCopy, u"entryWnd"},
    {u"DocPaste", DocPaste, u""},
    {u"DocSave", DocSave, u"entryWnd parent"},
    {u"DocPrint", DocPrint, u""},
    {u"ChangeLang", DocChangeLang, u"langId"},
    {u"DocChangeLang", DocChangeLang, u"langId"},
    {u"DocGetEntryNum", DocGetEntryNum, u"index"},
    {u"EntryWordRead", EntryWordRead, u"index"},
    {u"DocEntryHeadRead", DocEntryHeadRead, u"index"},
    {u"DocEntryRead", DocEntryRead, u"index view"},
    {u"EntryPlay", EntryPlay, u"entryWnd soundId"},
    {u"EntryPlayStop", EntryPlayStop, u""},
    {u"EntryRecord", EntryRecord, u"entryWnd command index"},
    {u"UseSearchParam", UseSearchParam, u""},
    {u"GetFontName", GetFontName, u""},
    {u"SetFont", SetFont, u"fontName fontCharset fontHeight fontWeight fontItalic"},
    {u"FillFontCombo", FillFontCombo, u"combo max"},
    {u"FillFontScriptCombo", FillFontScriptCombo, u"combobox comboBox fontName"},
    {u"InstallHook", InstallHook, u"frame"},
    {u"RemoveHook", RemoveHook, u""},
    {u"SetHookAction", SetHookAction, u"action"},
};

constexpr ActionRow kEntryWndRows[] = {
    {u"EntryWndSetView", EntryWndSetView, u"entryWnd view"},
    {u"EntryWndGetEntryIndex", EntryWndGetEntryIndex, u"entryWnd"},
    {u"EntryWndGetSelWord", EntryWndGetSelWord, u"entryWnd"},
};

// A table of its own, so that these four can be registered at another time than the rest.
constexpr ActionRow kHistoryAlphaRows[] = {
    {u"HistoryPrev", HistoryPrev, u"entryWnd"},
    {u"HistoryNext", HistoryNext, u"entryWnd"},
    {u"AlphaPrev", AlphaPrev, u"entryWnd"},
    {u"AlphaNext", AlphaNext, u"entryWnd"},
};

} // namespace

CKvMouseHookI* CKvMouseHookI::Get()
{
    return g_mouseHook;
}

// Only swaps the pointer: the former hook is neither removed nor deleted. Since the object is
// borrowed, its owner has to pass nullptr here before destroying it.
void CKvMouseHookI::Set(CKvMouseHookI* hook)
{
    g_mouseHook = hook;
}

void RegisterDocEntryActions(CKvAppSI& script)
{
    RegisterRows(script, kDocEntryRows);
}

void RegisterEntryWndActions(CKvAppSI& script)
{
    RegisterRows(script, kEntryWndRows);
}

void RegisterHistoryAlphaActions(CKvAppSI& script)
{
    RegisterRows(script, kHistoryAlphaRows);
}
