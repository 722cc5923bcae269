/*
 * Resolves a dotted key to a typed value by asking a chain of sources and taking the first that
 * answers. The constructor seeds the system defaults, Put adds to those or to the run-time map,
 * and Get walks the chain down to a few values made on request. Configured entries are text with a
 * type prefix and are parsed again at each lookup. The input cursor and the cell renderers are
 * kept here until destruction.
 */
#include "framework/graphics/CKvUIDefaults.h"

#include "framework/base/CKvConfigFile.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvUIWinSystemDefaults.h"
#include "framework/graphics/KvDiagnostics.h"
#include "framework/graphics/KvToolkitServices.h"
#include "platform/base/Utf.h"

#include <string_view>
#include <vector>

namespace {

void ReportBadValue(const WCHAR* key, std::u16string_view text, const char* why)
{
    ReportDiagnosticOnce("UI default \"" + WideToUtf8(key) + "\"",
        std::string(why) + ": \"" + WideToUtf8(text) + "\"");
}

// Leading decimal digits with an optional sign; false when there is no digit.
bool ReadNumber(std::u16string_view text, INT* number)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    long long value = 0;
    const std::size_t first = at;
    // Digits stop accumulating once the value reaches 2^31, so a long run cannot overflow the
    // 64-bit total; the rest are only skipped. For 99999999999 the value stays at 9999999999 and
    // is then clamped to 2147483647. Text after the digits is ignored, so "12px" reads as 12.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        if (value < 0x80000000LL)
            value = value * 10 + (text[at] - u'0');
    if (at == first) {
        *number = 0;
        return false;
    }
    value = negative ? -value : value;
    *number
        = INT(value < -0x80000000LL ? -0x80000000LL : (value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
    return true;
}

} // namespace

CKvUIDefaults::CKvUIDefaults()
    : m_system(std::make_unique<CKvUIWinSystemDefaults>())
{
    // These go into the system defaults, which Get asks after the configuration, so a skin entry
    // with the same key overrides them.
    m_system->Put(u"tooltip.position.plus_x", KvUIValue::Number(16));
    m_system->Put(u"tooltip.position.plus_y", KvUIValue::Number(16));
    m_system->Put(u"tooltip.timer.delay", KvUIValue::Number(1000));
    m_system->Put(u"tooltip.color.text", KvUIValue::Color(GetColorRGB(0, 0, 0)));
    m_system->Put(u"tooltip.color.background", KvUIValue::Color(GetColorRGB(255, 233, 188)));
    m_system->Put(u"tooltip.color.border", KvUIValue::Color(GetColorRGB(0, 0, 0)));
    m_system->Put(u"scrollBar.scrollInfo.position.plus_x", KvUIValue::Number(25));
    m_system->Put(u"scrollBar.scrollInfo.position.plus_y", KvUIValue::Number(-5));
    m_system->Put(u"entry.hoovering.delay", KvUIValue::Number(1000));
}

CKvUIDefaults::~CKvUIDefaults()
{
    const KvToolkitServices& toolkit = GetToolkitServices();
    // The renderers are held as void pointers, so they can be destroyed only through the toolkit's
    // own operation.
    if (toolkit.deleteCellRenderer) {
        if (m_listRenderer)
            toolkit.deleteCellRenderer(m_listRenderer);
        if (m_treeRenderer)
            toolkit.deleteCellRenderer(m_treeRenderer);
    }
}

void CKvUIDefaults::Put(const WCHAR* key, KvUIValue value, bool toSystem)
{
    if (!key)
        return;
    if (toSystem)
        m_system->Put(key, value);
    else
        m_extra[key] = value;
}

KvUIValue CKvUIDefaults::Get(const WCHAR* key)
{
    if (!key)
        return {};
    // The order of these lookups is the precedence. A colour, font or bitmap cached under the key
    // hides a value put at run time, and that in turn hides the configured one.
    if (CKvColor* colour = GetColorCache()->FindColor(key))
        return KvUIValue::Color(colour);
    if (CKvFont* font = GetFontCache()->FindFont(key))
        return KvUIValue::Font(font);
    if (HBITMAP bitmap = GetBmpCache()->FindBitmap(key))
        return KvUIValue::Bitmap(bitmap);
    if (const auto extra = m_extra.find(key); extra != m_extra.end())
        return extra->second;
    KvUIValue configured;
    // A missing entry, an unknown prefix or a bad colour lets the search go on to the system
    // defaults. A bad number does not: it answers 0 and ends the search here.
    if (GetConfigDefault(key, &configured))
        return configured;
    if (const KvUIValue system = m_system->Get(key); system.IsSet())
        return system;
    // The values made on request come last, so each source above can replace them. Their keys
    // match without regard to ASCII case, while the run-time map needs the exact spelling.
    if (SameKeyIgnoringCase(key, u"edit.text.input_cursor"))
        return KvUIValue::Icon(GetInputCursor());
    if (SameKeyIgnoringCase(key, u"list.cellRenderer.default"))
        return KvUIValue::Object(GetListCellRenderer());
    if (SameKeyIgnoringCase(key, u"tree.cellRenderer.default"))
        return KvUIValue::Object(GetTreeCellRenderer());
    if (SameKeyIgnoringCase(key, u"system.mouse.doubleClickTime"))
        return KvUIValue::Number(m_system ? INT(m_system->GetDoubleClickTime()) : 250);
    return {};
}

// The value is emptied first, so a false result leaves no partial answer behind.
bool CKvUIDefaults::GetConfigDefault(const WCHAR* key, KvUIValue* value)
{
    *value = {};
    const CKvConfigFile* config = GetConfigFile();
    const char* stored = config ? config->Lookup(u"defaults", key) : nullptr;
    if (!stored || !*stored)
        return false;
    WCHAR* converted = nullptr;
    NarrowToWideAlloc(stored, &converted, config->GetEncoding());
    // The text is copied so that the converted buffer can be freed at once; the view below points
    // into this copy and is valid only within this call.
    const std::u16string text(converted ? converted : u"");
    KvFree(converted);
    const std::u16string_view view(text);
    // Call this only after starts_with has matched the same prefix; substr throws when the prefix
    // is longer than the text.
    const auto rest = [&](std::u16string_view prefix) { return view.substr(prefix.size()); };
    if (view.starts_with(u"color:")) {
        const std::u16string colourText(rest(u"color:"));
        COLORREF parsed = 0;
        // This parse only validates. Its result is dropped, and the colour object is made from the
        // text again below.
        if (!ParseColorText(colourText.c_str(), &parsed)) {
            ReportBadValue(key, view, "not a colour");
            return false;
        }
        *value = KvUIValue::Color(GetColorByText(colourText.c_str()));
        return true;
    }
    if (view.starts_with(u"number:")) {
        INT number = 0;
        if (!ReadNumber(rest(u"number:"), &number))
            ReportBadValue(key, view, "not a number");
        *value = KvUIValue::Number(number);
        return true;
    }
    if (view.starts_with(u"string:")) {
        // Kept in a member because the value is built from this string's character pointer, which
        // would dangle after the return if the string were local.
        m_lastString = rest(u"string:");
        *value = KvUIValue::Text(m_lastString.c_str());
        return true;
    }
    if (view.starts_with(u"icon:")) {
        const std::u16string name(rest(u"icon:"));
        auto* icon = new CKvImageIcon(name.c_str());
        // An icon without a valid image is reported but still handed out, so the caller has to
        // take ownership in that case too.
        if (!icon->IsValid())
            ReportBadValue(key, view, "no such image");
        *value = KvUIValue::Icon(icon);
        return true;
    }
    if (view.starts_with(u"bool:")) {
        // Only these exact lower-case words give 1. Any other text, "True" included, gives 0
        // without a diagnostic.
        const std::u16string_view word = rest(u"bool:");
        *value = KvUIValue::Number(word == u"true" || word == u"yes" || word == u"1" ? 1 : 0);
        return true;
    }
    return false;
}

CKvImageIcon* CKvUIDefaults::GetInputCursor()
{
    if (!m_inputCursor) {
        // Inversion is set once, at creation, and only when the image is there; later calls return
        // the same object, which stays owned by this class.
        m_inputCursor = std::make_unique<CKvImageIcon>(u"text_cursor");
        if (m_inputCursor->GetImage())
            m_inputCursor->GetImage()->SetInverted(true);
    }
    return m_inputCursor.get();
}

void* CKvUIDefaults::GetListCellRenderer()
{
    const KvToolkitServices& toolkit = GetToolkitServices();
    if (!m_listRenderer && toolkit.makeListCellRenderer) {
        // Calls back into Get with a different key, so it does not recurse into this method. The
        // text may point into m_lastString, so it is handed on before another lookup can overwrite
        // it. An absent or empty name becomes null for the factory.
        const WCHAR* name = Get(u"list.defaultCellRenderer.name").AsText();
        m_listRenderer = toolkit.makeListCellRenderer(name && *name ? name : nullptr);
    }
    return m_listRenderer;
}

void* CKvUIDefaults::GetTreeCellRenderer()
{
    const KvToolkitServices& toolkit = GetToolkitServices();
    // A factory that returns null is asked again on the next call, because only a non-null
    // renderer counts as made.
    if (!m_treeRenderer && toolkit.makeTreeCellRenderer)
        m_treeRenderer = toolkit.makeTreeCellRenderer();
    return m_treeRenderer;
}
