#include "skin/ops/KvCoreOperations.h"

#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvLoader.h"
#include "framework/base/CKvURL.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/PathText.h"
#include "framework/base/TextEncoding.h"
#include "framework/base/TextMarkup.h"
#include "framework/base/TextRewriting.h"
#include "framework/base/TextValues.h"
#include "framework/graphics/LocalizedStrings.h"
#include "framework/system/FolderAliases.h"
#include "framework/system/ShellOps.h"
#include "platform/base/Random.h"
#include "platform/win/WinUser.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Params = CKvMapStringToPtr;

// ---- Parameter and result helpers -----------------------------------------------------------

std::u16string ParamText(Params* params, const WCHAR* name, void* context)
{
    const KvWideText text = EvaluateActionParam(params, name, context);
    return text ? std::u16string(text.get()) : std::u16string();
}

bool HasParam(Params* params, const WCHAR* name)
{
    void* value = nullptr;
    return params && params->Lookup(name, &value) && value;
}

WCHAR* NewText(std::u16string_view text)
{
    return KvDuplicateWide(text);
}

WCHAR* NewNumber(long long value)
{
    const std::string digits = std::to_string(value);
    return NewText(std::u16string(digits.begin(), digits.end()));
}

// A component of the skin by name, as a toolkit component; nullptr for an unknown name or an
// entry that is not one.
CKvContainer* FindComponentByName(const std::u16string& name)
{
    CKvAppSI* script = CKvAppSI::Get();
    if (!script || name.empty())
        return nullptr;
    return dynamic_cast<CKvContainer*>(script->FindComponent(name.c_str()));
}

void CutAt(std::u16string& text, WCHAR mark)
{
    const std::size_t at = text.find(mark);
    if (at != std::u16string::npos)
        text.resize(at);
}

// ---- Engine settings ------------------------------------------------------------------------

// UTF-16 to engine text of at most kConfigTextBytes - 1 bytes, cut before the first character
// that no longer fits whole.
std::string ToEngineText(std::u16string_view text)
{
    std::string result;
    std::array<char, 16> one {};
    for (const char16_t ch : text) {
        const char* end = TextEncodeChar(one.data(), ch, one.data() + one.size());
        const std::size_t length = std::size_t(end - one.data());
        if (result.size() + length > kConfigTextBytes - 1)
            break;
        result.append(one.data(), length);
    }
    return result;
}

std::u16string FromEngineText(const char* text)
{
    std::u16string result;
    if (!text)
        return result;
    std::vector<char16_t> wide(std::strlen(text) + 1);
    TextToWide(text, wide.data(), wide.data() + wide.size(), 0);
    return std::u16string(wide.data());
}

// A setting's value as a decimal integer: leading blanks and a sign, digits up to the first
// other character; 0 when absent or without digits.
std::int32_t ParseSettingInt(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<long long>(value * 10 + (*text - '0'), 1LL << 32);
    value = negative ? -value : value;
    return std::int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The setting named by "param", converted; empty when the parameter is missing or empty.
std::string SettingName(Params* params, void* context)
{
    return ToEngineText(ParamText(params, u"param", context));
}

std::int32_t ReadSettingInt(const std::string& name)
{
    return ParseSettingInt(DocConfigGet(name.c_str(), 0));
}

std::string ReadSettingText(const std::string& name)
{
    const char* value = DocConfigGet(name.c_str(), 0);
    return value ? std::string(value) : std::string();
}

// ---- Variables, results, events, expressions ------------------------------------------------

WCHAR* OpSetVariable(Params* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    const KvWideText name = EvaluateActionParam(params, u"name", context);
    if (!script || !name || !*name)
        return nullptr;
    const KvWideText value = EvaluateActionParam(params, u"value", context);
    const WCHAR* text = value ? value.get() : u"";
    if (GetActionParamBool(false, params, u"append", context))
        script->AppendVariable(name.get(), text);
    else
        script->SetVariable(name.get(), text);
    return nullptr;
}

WCHAR* OpIsVariableEqual(Params* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    const KvWideText name = EvaluateActionParam(params, u"name", context);
    const KvWideText value = EvaluateActionParam(params, u"value", context);
    const WCHAR* current = script && name ? script->GetVariable(name.get()) : nullptr;
    const bool equal = current && value && std::u16string_view(current) == value.get();
    return NewText(equal ? u"1" : u"0");
}

WCHAR* OpFreeVariable(Params* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    const KvWideText name = EvaluateActionParam(params, u"name", context);
    if (script && name && *name)
        script->FreeVariable(name.get());
    return nullptr;
}

WCHAR* OpSetResult(Params* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    const INT number = GetActionParamInt(0, params, u"number", context);
    if (script)
        script->SetScriptContext(number);
    // The string is evaluated for what a nested action in it does; its text is dropped.
    EvaluateActionParam(params, u"string", context);
    return nullptr;
}

WCHAR* OpFireAction(Params* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    const std::u16string event = ParamText(params, u"action", context);
    const std::u16string componentName = ParamText(params, u"onComponent", context);
    const bool sendResult = GetActionParamBool(false, params, u"sendResult", context);
    if (!script || event.empty())
        return nullptr;
    CKvContainer* component = FindComponentByName(componentName);
    CKvActionClutch* target = component ? static_cast<CKvActionClutch*>(component) : script;

    // Every attribute becomes a variable of the target, the three of the operation included.
    std::vector<std::u16string> names;
    if (params) {
        params->Reset();
        while (params->HasMoreElements()) {
            const WCHAR* key = nullptr;
            void* value = nullptr;
            params->NextElement(&key, &value);
            if (key)
                names.emplace_back(key);
        }
    }
    for (const std::u16string& name : names) {
        const KvWideText value = EvaluateActionParam(params, name.c_str(), context);
        target->SetVariable(name.c_str(), value ? value.get() : u"");
    }

    if (component)
        component->BeginUse();
    target->FireEvent(event.c_str(), component, sendResult);
    WCHAR* result = nullptr;
    if (sendResult) {
        if (const WCHAR* answer = script->GetVariable(u"this_result")) {
            result = NewText(answer);
            script->FreeVariable(u"this_result");
        }
    }
    for (const std::u16string& name : names)
        target->FreeVariable(name.c_str());
    if (component)
        component->EndUse();
    return result;
}

WCHAR* OpEvaluate(Params* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    void* stored = nullptr;
    if (!script || !params || !params->Lookup(u"expression", &stored) || !stored)
        return NewText(u"-1");
    // The attribute's own text is the expression: no "$" or "?" reading before.
    const auto* param = static_cast<const CKvActionParam*>(stored);
    if (!param->GetValue())
        return NewText(u"-1");
    WCHAR* value = script->EvaluateExpression(param->GetValue(), context);
    return value ? value : NewText(u"0");
}

// ---- Programs -------------------------------------------------------------------------------

// A program or folder name as the skin writes it, made a full path: absolute names stay,
// "#alias#" names are expanded, any other is taken under the program folder.
std::u16string ResolveProgramPath(const std::u16string& name)
{
    if (name.empty() || IsAbsolutePath(name.c_str()))
        return name;
    if (name.front() == u'#') {
        std::vector<WCHAR> buffer(1024, 0);
        if (name.size() >= buffer.size())
            return {};
        std::copy(name.begin(), name.end(), buffer.begin());
        ExpandPath(INT(buffer.size()), buffer.data());
        return std::u16string(buffer.data());
    }
    CKvAppSI* script = CKvAppSI::Get();
    std::u16string folder = script ? script->m_exeFolder : std::u16string();
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/')
        folder += u'\\';
    return folder + name;
}

WCHAR* OpRun(Params* params, void* context)
{
    const std::u16string execute = ParamText(params, u"execute", context);
    const std::u16string arguments = ParamText(params, u"arguments", context);
    const std::u16string workingDir = ParamText(params, u"workingDir", context);
    const bool show = GetActionParamBool(true, params, u"show", context);
    const bool wait = GetActionParamBool(false, params, u"wait", context);
    if (execute.empty())
        return nullptr;
    const std::u16string program = ResolveProgramPath(execute);
    const std::u16string folder = ResolveProgramPath(workingDir);
    if (program.empty())
        return nullptr;
    RunProcessAndWait(folder.c_str(), arguments.empty() ? nullptr : arguments.c_str(),
        program.c_str(), show, wait);
    return nullptr;
}

// ---- Lookup and entries ---------------------------------------------------------------------

WCHAR* OpTranslate(Params* params, void* context)
{
    std::u16string word = ParamText(params, u"word", context);
    const std::u16string outputName = ParamText(params, u"output", context);
    const std::u16string listName = ParamText(params, u"list", context);
    const INT indexToShow = GetActionParamInt(-1, params, u"indexToShow", context);
    const INT fromDict = GetActionParamInt(-1, params, u"fromDict", context);
    const INT toDict = GetActionParamInt(-1, params, u"toDict", context);
    const INT langId = GetActionParamInt(-1, params, u"langId", context);
    const bool normalize = GetActionParamBool(false, params, u"normalize", context);
    const bool both = GetActionParamBool(false, params, u"both", context);
    INT homograph = GetActionParamInt(0, params, u"homographic", context);
    // The list and output components are the document's to fill; either may be absent.
    CKvContainer* output = outputName.empty() ? nullptr : FindComponentByName(outputName);
    CKvContainer* list = listName.empty() ? nullptr : FindComponentByName(listName);

    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    if (!document)
        return nullptr;
    if (langId == 0 || langId == 1)
        document->SetLookupDirection(langId);
    if (normalize) {
        CutAt(word, u'*');
        const std::size_t caret = word.find(u'^');
        if (caret != std::u16string::npos) {
            std::u16string digits;
            for (std::size_t at = caret + 1; at < word.size() && word[at] != u'#'; ++at)
                if (word[at] >= u'0' && word[at] <= u'9')
                    digits += word[at];
                else
                    break;
            homograph = digits.empty()
                ? 0
                : INT(std::min<long long>(
                    std::stoll(std::string(digits.begin(), digits.end())), INT_MAX));
            word.resize(caret);
        }
    }
    if (indexToShow > 0 && homograph == 0)
        homograph = -indexToShow;

    std::uint32_t oldFind = 0;
    if (both) {
        oldFind = OptGetFlags("OptFind", kAlphabetFind);
        OptSetFlags("OptFind", kAlphabetFind, oldFind | 1u);
    }
    document->SetSearchFlag(0);
    document->TranslateWord(
        word.c_str(), list, output, fromDict, toDict, indexToShow, langId, homograph);
    document->SetSearchFlag(1);
    if (both)
        OptSetFlags("OptFind", kAlphabetFind, oldFind);
    return nullptr;
}

WCHAR* OpDrawEntry(Params* params, void* context)
{
    const INT index = GetActionParamInt(-1, params, u"indx", context);
    const INT dictionary = GetActionParamInt(-1, params, u"dictionary", context);
    const bool reverse = GetActionParamBool(false, params, u"reverse", context);
    const bool addHistory = GetActionParamBool(true, params, u"addHistory", context);
    const std::u16string windowName = ParamText(params, u"entryWnd", context);
    const bool noPlay = GetActionParamBool(false, params, u"noPlay", context);
    const INT view = GetActionParamInt(-1, params, u"view", context);

    std::uint32_t id = std::uint32_t(index);
    if (dictionary != -1) {
        id = (id & 0x00ffffffu) | (std::uint32_t(dictionary & 0x7f) << 24)
            | (reverse ? 0x80000000u : 0u);
    }
    if (windowName.empty() || INT(id) == -1)
        return nullptr;
    // Only an entry window can show an entry; a component of another kind is left alone.
    auto* window = dynamic_cast<CKvBaseEntryWnd*>(FindComponentByName(windowName));
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    if (window && document)
        document->DrawEntry(id, window, view, addHistory, noPlay);
    return nullptr;
}

// ---- Component texts ------------------------------------------------------------------------

// "#digits;rest" gives the language string of that number when it exists and is not empty, else
// the rest; "#name;rest" the rest; a text without "#" the language string 0 when that exists.
std::u16string LocalizeText(const std::u16string& text)
{
    const auto languageString = [](INT number) {
        std::array<WCHAR, 1024> buffer {};
        GetLanguageString(number, GetCurrentLanguageTable(), buffer.data(), INT(buffer.size()));
        return std::u16string(buffer.data());
    };
    if (text.empty() || text.front() != u'#') {
        const std::u16string zero = languageString(0);
        return zero.empty() ? text : zero;
    }
    const std::size_t semicolon = text.find(u';');
    if (semicolon == std::u16string::npos)
        return text;
    const std::u16string reference = text.substr(1, semicolon - 1);
    const std::u16string rest = text.substr(semicolon + 1);
    const bool digits = !reference.empty()
        && std::all_of(
            reference.begin(), reference.end(), [](WCHAR c) { return c >= u'0' && c <= u'9'; });
    if (!digits || reference.size() > 9)
        return rest;
    const std::u16string localized
        = languageString(INT(std::stol(std::string(reference.begin(), reference.end()))));
    return localized.empty() ? rest : localized;
}

WCHAR* OpSetText(Params* params, void* context)
{
    const std::u16string where = ParamText(params, u"where", context);
    CKvContainer* component = FindComponentByName(where);
    CKvTextDataModel* model = component ? component->AsTextDataModel() : nullptr;
    if (!model)
        return nullptr;
    const KvWideText given = EvaluateActionParam(params, u"text", context);
    std::u16string text = given ? std::u16string(given.get()) : std::u16string();
    if (given) {
        if (GetActionParamBool(false, params, u"localize", context))
            text = LocalizeText(text);
        if (GetActionParamBool(false, params, u"doubleslash", context)) {
            WCHAR* doubled = DoubleBackslashes(text.c_str());
            text = doubled ? doubled : u"";
            KvFree(doubled);
        }
        if (GetActionParamBool(false, params, u"removeFreq", context))
            CutAt(text, u'#');
        if (GetActionParamBool(false, params, u"removePOS", context))
            CutAt(text, u'*');
        if (GetActionParamBool(false, params, u"normalize", context))
            CutAt(text, u'^');
        if (GetActionParamBool(false, params, u"replaceH", context))
            TranslateChars(text.data(), u"\x0002\x0005", u"<>");
    }
    const bool updateSize = GetActionParamBool(false, params, u"updateSize", context);
    const bool redraw = GetActionParamBool(false, params, u"redraw", context);
    component->BeginUse();
    model->SetText(text.c_str(), true);
    if (updateSize)
        component->UpdatePreferredSize(-1, -1, true, true);
    const HWND window = component->GetClientWindow();
    if (redraw && window)
        UpdateWindow(window);
    if (window && GetParent(window))
        InvalidateRect(GetParent(window), nullptr, TRUE);
    else if (window)
        InvalidateRect(window, nullptr, TRUE);
    component->EndUse();
    return nullptr;
}

WCHAR* OpGetText(Params* params, void* context)
{
    CKvContainer* component = FindComponentByName(ParamText(params, u"from", context));
    CKvTextDataModel* model = component ? component->AsTextDataModel() : nullptr;
    if (!model)
        return nullptr;
    WCHAR* text = model->GetTextAlloc(nullptr, -1);
    if (text && GetActionParamBool(false, params, u"remdoubleslash", context))
        UndoubleBackslashes(text);
    return text;
}

WCHAR* OpSetRandomText(Params* params, void* context)
{
    CKvContainer* component = FindComponentByName(ParamText(params, u"where", context));
    CKvTextDataModel* model = component ? component->AsTextDataModel() : nullptr;
    if (!model)
        return nullptr;
    const INT count = GetActionParamInt(-1, params, u"count", context);
    const bool normalize = GetActionParamBool(false, params, u"normalize", context);
    std::u16string chosen;
    if (count > 0) {
        std::vector<std::u16string> texts;
        for (INT number = 1; number <= count && number <= 100000; ++number) {
            const std::string name = "text" + std::to_string(number);
            texts.push_back(
                ParamText(params, std::u16string(name.begin(), name.end()).c_str(), context));
        }
        chosen = texts[std::size_t(NextRandom() % count)];
        CutAt(chosen, u'#');
        CutAt(chosen, u'*');
        if (normalize)
            CutAt(chosen, u'^');
    }
    model->SetText(chosen.c_str(), true);
    return nullptr;
}

WCHAR* OpSelectText(Params* params, void* context)
{
    auto* edit
        = dynamic_cast<CKvBaseEdit*>(FindComponentByName(ParamText(params, u"edit", context)));
    const INT start = GetActionParamInt(-1, params, u"start", context);
    const INT end = GetActionParamInt(-1, params, u"end", context);
    if (edit)
        edit->SetSelection(start, end);
    return nullptr;
}

WCHAR* OpUpdateFont(Params*, void*)
{
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        script->ReloadFonts();
    return nullptr;
}

// ---- Engine settings ------------------------------------------------------------------------

WCHAR* OpSetConfigInt(Params* params, void* context)
{
    const std::string name = SettingName(params, context);
    const INT value = GetActionParamInt(-1, params, u"value", context);
    if (!name.empty() && value != -1)
        DocConfigSetInt(name.c_str(), value);
    return nullptr;
}

WCHAR* OpGetConfigInt(Params* params, void* context)
{
    if (!HasParam(params, u"param"))
        return nullptr;
    const std::string name = SettingName(params, context);
    return NewNumber(name.empty() ? 0 : ReadSettingInt(name));
}

WCHAR* OpAddConfigInt(Params* params, void* context)
{
    const std::string name = SettingName(params, context);
    const INT value = GetActionParamInt(-1, params, u"value", context);
    if (!name.empty() && value != -1)
        DocConfigSetInt(name.c_str(), ReadSettingInt(name) | value);
    return nullptr;
}

WCHAR* OpRemoveConfigInt(Params* params, void* context)
{
    const std::string name = SettingName(params, context);
    const INT value = GetActionParamInt(-1, params, u"value", context);
    if (!name.empty() && value != -1)
        DocConfigSetInt(name.c_str(), ReadSettingInt(name) & ~value);
    return nullptr;
}

WCHAR* OpIsInConfigInt(Params* params, void* context)
{
    const INT value = GetActionParamInt(-1, params, u"value", context);
    if (!HasParam(params, u"param") || value == -1)
        return nullptr;
    const std::string name = SettingName(params, context);
    const std::int32_t setting = name.empty() ? 0 : ReadSettingInt(name);
    return NewText((setting & value) == value ? u"1" : u"0");
}

WCHAR* OpAddConfigStr(Params* params, void* context)
{
    const std::string name = SettingName(params, context);
    const std::string value = ToEngineText(ParamText(params, u"value", context));
    if (name.empty() || value.empty())
        return nullptr;
    const std::string current = ReadSettingText(name);
    if (current.find(value) != std::string::npos)
        return nullptr;
    std::string joined = current + value;
    if (joined.size() > kConfigTextBytes - 1)
        return nullptr; // it would not fit whole; a cut value would name something else
    DocConfigSet(name.c_str(), 0, joined.c_str());
    return nullptr;
}

WCHAR* OpRemoveConfigStr(Params* params, void* context)
{
    const std::string name = SettingName(params, context);
    const std::string value = ToEngineText(ParamText(params, u"value", context));
    if (name.empty() || value.empty())
        return nullptr;
    std::string current = ReadSettingText(name);
    const std::size_t at = current.find(value);
    if (at == std::string::npos)
        return nullptr;
    current.erase(at, value.size());
    DocConfigSet(name.c_str(), 0, current.c_str());
    return nullptr;
}

WCHAR* OpIsInConfigStr(Params* params, void* context)
{
    if (!HasParam(params, u"param") || !HasParam(params, u"value"))
        return nullptr;
    const std::string name = SettingName(params, context);
    const std::string value = ToEngineText(ParamText(params, u"value", context));
    const std::string current = name.empty() ? std::string() : ReadSettingText(name);
    return NewText(current.find(value) != std::string::npos ? u"1" : u"0");
}

WCHAR* OpGetConfigStr(Params* params, void* context)
{
    if (!HasParam(params, u"param"))
        return nullptr;
    const std::string name = SettingName(params, context);
    return NewText(FromEngineText(name.empty() ? nullptr : DocConfigGet(name.c_str(), 0)));
}

WCHAR* OpSetConfigStr(Params* params, void* context)
{
    const std::string name = SettingName(params, context);
    if (name.empty())
        return nullptr;
    const std::string value = ToEngineText(ParamText(params, u"value", context));
    DocConfigSet(name.c_str(), 0, value.c_str());
    return nullptr;
}

// ---- Sound volume ---------------------------------------------------------------------------

WCHAR* VolumeBound(bool upper)
{
    INT low = 0;
    INT high = 0;
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    if (!document || !document->GetVolumeRange(&low, &high))
        low = high = 0;
    return NewNumber(upper ? high : low);
}

WCHAR* OpGetVolumeMin(Params*, void*)
{
    return VolumeBound(false);
}

WCHAR* OpGetVolumeMax(Params*, void*)
{
    return VolumeBound(true);
}

WCHAR* OpGetVolumeOut(Params*, void*)
{
    INT volume = 0;
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    if (!document || !document->GetVolumeOut(&volume))
        volume = 0;
    return NewNumber(volume);
}

WCHAR* OpSetVolumeOut(Params* params, void* context)
{
    const INT volume = GetActionParamInt(-1, params, u"volume", context);
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    if (document && volume != -1)
        document->SetVolumeOut(volume);
    return nullptr;
}

// ---- Texts from the skin and from URLs ------------------------------------------------------

INT TextFormat(const std::u16string& name)
{
    if (name.empty())
        return 0;
    return std::max(0, FindListWord(name.c_str(), u"TEXT,PDK,HTML,PDKHTML,LIC", u',', 0));
}

WCHAR* ConvertFormats(const std::u16string& text, INT input, INT output)
{
    const std::size_t size = text.size() * 4 + 4096;
    WCHAR* buffer = KvAllocWide(size);
    if (!buffer)
        return nullptr;
    buffer[0] = 0;
    ConvertTextFormat(text.c_str(), buffer, INT(size), input, output);
    return buffer;
}

WCHAR* OpLoadFromSkin(Params* params, void* context)
{
    const std::u16string name = ParamText(params, u"name", context);
    const INT input = TextFormat(ParamText(params, u"inputFormat", context));
    const INT output = TextFormat(ParamText(params, u"outputFormat", context));
    CKvAppSI* script = CKvAppSI::Get();
    CKvLoader* loader = script ? script->GetSkinLoader() : nullptr;
    std::string bytes;
    if (loader && !name.empty()) {
        // The loader refuses an entry larger than the buffer, so the file is read whole and only
        // its first kSkinTextBytes bytes are converted, by their count.
        std::vector<BYTE> buffer(static_cast<std::size_t>(kMaxResourceBytes));
        INT size = 0;
        BYTE typeCode = 0;
        if (loader->ReadFromAny(
                nullptr, name.c_str(), &typeCode, buffer.data(), &size, INT(buffer.size()))
            && size > 0)
            bytes.assign(reinterpret_cast<const char*>(buffer.data()),
                std::size_t(std::min(size, kSkinTextBytes)));
    }
    if (input == output) {
        std::vector<WCHAR> wide(bytes.size() + 1, 0);
        NarrowToWide(bytes.c_str(), wide.data(), INT(wide.size()), 0);
        return NewText(wide.data());
    }
    std::vector<char16_t> wide(bytes.size() + 1, 0);
    TextRangeToWide(bytes.data(), bytes.size(), wide.data(), wide.data() + wide.size());
    return ConvertFormats(std::u16string(wide.data()), input, output);
}

WCHAR* OpLoadFromURL(Params* params, void* context)
{
    const std::u16string codepage = ParamText(params, u"codepage", context);
    const INT encoding = FindListWord(codepage.c_str(), u"pdki", u',', -1) == 0 ? 1 : 0;
    const std::u16string address = ParamText(params, u"url", context);
    const INT input = TextFormat(ParamText(params, u"inputFormat", context));
    const INT output = TextFormat(ParamText(params, u"outputFormat", context));
    const bool unicode = GetActionParamBool(false, params, u"unicode", context);
    if (address.empty())
        return nullptr;
    CKvURL url(address.c_str());
    std::vector<BYTE> buffer(static_cast<std::size_t>(kMaxResourceBytes));
    const INT read = ReadURL(&url, buffer.data(), INT(buffer.size()), nullptr);
    if (read <= 0 || input == output || !unicode)
        return nullptr;
    const std::string bytes(reinterpret_cast<const char*>(buffer.data()), std::size_t(read));
    WCHAR* wide = nullptr;
    NarrowToWideAlloc(bytes.c_str(), &wide, encoding);
    const std::u16string text(wide ? wide : u"");
    KvFree(wide);
    return ConvertFormats(text, input, output);
}

// ---- Mouse and application ------------------------------------------------------------------

WCHAR* OpGetMousePosX(Params*, void*)
{
    POINT point {0, 0};
    GetCursorPos(&point);
    return NewNumber(point.x);
}

WCHAR* OpGetMousePosY(Params*, void*)
{
    POINT point {0, 0};
    GetCursorPos(&point);
    return NewNumber(point.y);
}

WCHAR* OpCloseApp(Params*, void*)
{
    return nullptr;
}

struct CoreOperation {
    const WCHAR* name;
    KvActionHandler handler;
};

constexpr CoreOperation kCoreOperations[] = {
    {u"SetVariable", OpSetVariable},
    {u"IsVariableEqual", OpIsVariableEqual},
    {u"FreeVariable", OpFreeVariable},
    {u"SetResult", OpSetResult},
    {u"FireAction", OpFireAction},
    {u"Evaluate", OpEvaluate},
    {u"Run", OpRun},
    {u"Translate", OpTranslate},
    {u"DrawEntry", OpDrawEntry},
    {u"SetText", OpSetText},
    {u"GetText", OpGetText},
    {u"SetRandomText", OpSetRandomText},
    {u"SelectText", OpSelectText},
    {u"UpdateFont", OpUpdateFont},
    {u"SetConfigInt", OpSetConfigInt},
    {u"GetConfigInt", OpGetConfigInt},
    {u"AddConfigInt", OpAddConfigInt},
    {u"RemoveConfigInt", OpRemoveConfigInt},
    {u"AddConfigStr", OpAddConfigStr},
    {u"RemoveConfigStr", OpRemoveConfigStr},
    {u"GetConfigStr", OpGetConfigStr},
    {u"SetConfigStr", OpSetConfigStr},
    {u"IsInConfigInt", OpIsInConfigInt},
    {u"IsInConfigStr", OpIsInConfigStr},
    {u"GetVolumeMin", OpGetVolumeMin},
    {u"GetVolumeMax", OpGetVolumeMax},
    {u"GetVolumeOut", OpGetVolumeOut},
    {u"SetVolumeOut", OpSetVolumeOut},
    {u"LoadFromSkin", OpLoadFromSkin},
    {u"LoadFromURL", OpLoadFromURL},
    {u"GetMousePosX", OpGetMousePosX},
    {u"GetMousePosY", OpGetMousePosY},
    {u"CloseApp", OpCloseApp},
};

} // namespace

void RegisterCoreOperations(CKvAppSI& script)
{
    for (const CoreOperation& operation : kCoreOperations)
        script.RegisterAction(operation.name, operation.handler);
}
