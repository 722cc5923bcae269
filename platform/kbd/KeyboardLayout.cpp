/*
 * Provides the Windows keyboard-layout calls on top of xkbcommon. A KLID is looked up in a table
 * of xkb names, its keymap is compiled once and cached, and callers receive an HKL computed from
 * the KLID. ToUnicodeEx translates a key through that keymap and then through a compose state,
 * which remembers a dead key from one call to the next. The keymaps, the compose state and the
 * active layout are shared by all threads under one mutex; Keymap and Compose expect their caller
 * to hold it.
 */
#include "platform/kbd/KeyboardLayout.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// The names are held in the row: a table of pointers would be relocated at every start.
struct XkbName {
    DWORD klid;
    // Room for two letters and the terminator; variant takes up to seven. A longer name in the
    // table does not compile.
    char layout[3];
    char variant[8];
};

// The layouts of the languages the program serves, by KLID.
constexpr XkbName kLayouts[] = {
    {0x00000402, "bg", ""},
    {0x00000405, "cz", ""},
    {0x00000406, "dk", ""},
    {0x00000407, "de", ""},
    {0x00000408, "gr", ""},
    {0x00000409, "us", ""},
    {0x0000040a, "es", ""},
    {0x0000040b, "fi", ""},
    {0x0000040c, "fr", ""},
    {0x0000040e, "hu", ""},
    {0x00000410, "it", ""},
    {0x00000413, "nl", ""},
    {0x00000414, "no", ""},
    {0x00000415, "pl", ""},
    {0x00000416, "br", ""},
    {0x00000418, "ro", ""},
    {0x00000419, "ru", ""},
    {0x0000041a, "hr", ""},
    {0x0000041b, "sk", ""},
    {0x0000041d, "se", ""},
    {0x0000041f, "tr", ""},
    {0x00000422, "ua", ""},
    {0x00000424, "si", ""},
    {0x00000425, "ee", ""},
    {0x00000426, "lv", ""},
    {0x00000427, "lt", ""},
    {0x00000807, "ch", ""},
    {0x00000809, "gb", ""},
    {0x0000080c, "be", ""},
    {0x00000816, "pt", ""},
    {0x00001009, "ca", ""},
    {0x0000100c, "ch", "fr"},
    {0x00010405, "cz", "qwerty"},
    {0x00010409, "us", "dvorak"},
};

// Stands in when no layout is active or the caller passes a null one.
constexpr DWORD kDefaultKlid = 0x00000409;
// These are Windows virtual-key codes, used as indices into the caller's key-state array.
constexpr UINT kShift = 0x10;
constexpr UINT kControl = 0x11;
constexpr UINT kMenu = 0x12;
constexpr UINT kCapital = 0x14;
constexpr UINT kRightMenu = 0xA5;
constexpr std::size_t kUtf8Room = 64;

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct ComposeTableDeleter {
    void operator()(xkb_compose_table* table) const { xkb_compose_table_unref(table); }
};
struct ComposeStateDeleter {
    void operator()(xkb_compose_state* state) const { xkb_compose_state_unref(state); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

// Entries are not removed from keymaps, not even on reset, so the raw pointers Keymap returns stay
// valid after the lock is released. A nonzero active has a compiled keymap, because it is set only
// after Keymap succeeds.
struct KeyboardState {
    std::mutex mutex;
    std::unique_ptr<xkb_context, ContextDeleter> context;
    std::unique_ptr<xkb_compose_table, ComposeTableDeleter> composeTable;
    std::unique_ptr<xkb_compose_state, ComposeStateDeleter> compose;
    std::map<DWORD, std::unique_ptr<xkb_keymap, KeymapDeleter>> keymaps; // by KLID
    DWORD active = 0; // 0: none activated
};

KeyboardState& State()
{
    // Built on first use, so it does not depend on the order in which globals are initialized.
    static KeyboardState state;
    return state;
}

// Forgets the active layout and a waiting dead key but keeps the compiled keymaps, which are
// costly to build and do not depend on either.
void ResetKeyboard()
{
    KeyboardState& state = State();
    const std::lock_guard lock(state.mutex);
    state.active = 0;
    if (state.compose)
        xkb_compose_state_reset(state.compose.get());
}

// The variable exists for its initializer, which registers the reset at program start.
const bool g_registered = [] {
    PlatformRegisterReset(ResetKeyboard);
    return true;
}();

// The low word is the language and the high word the device. A plain layout repeats its language,
// so 0x00000409 gives 0x04090409; a variant is marked with 0xF000, so 0x00010409 gives 0xF0010409.
HKL HandleOf(DWORD klid)
{
    const DWORD language = klid & 0xFFFF;
    const DWORD device = klid >> 16 ? 0xF000 | (klid >> 16) : language;
    return reinterpret_cast<HKL>(static_cast<std::uintptr_t>(device << 16 | language));
}

// Reverses HandleOf: 0x04090409 has equal words and gives 0x00000409, while 0xF0010409 loses its
// 0xF000 mark and gives 0x00010409. Handles not made here can yield a KLID outside the table,
// which Keymap then refuses.
DWORD KlidOf(HKL layout)
{
    const auto value = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(layout));
    const DWORD language = value & 0xFFFF;
    const DWORD device = value >> 16;
    return device == language ? language : (device & 0x0FFF) << 16 | language;
}

const XkbName* FindLayout(DWORD klid)
{
    for (const XkbName& entry : kLayouts) {
        if (entry.klid == klid)
            return &entry;
    }
    return nullptr;
}

// The keymap of a layout, compiled on first use; null when the keyboard data lacks it.
xkb_keymap* Keymap(KeyboardState& state, DWORD klid)
{
    const auto found = state.keymaps.find(klid);
    if (found != state.keymaps.end())
        return found->second.get();
    const XkbName* name = FindLayout(klid);
    if (!name)
        return nullptr;
    if (!state.context)
        state.context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!state.context)
        return nullptr;
    xkb_rule_names names {};
    names.layout = name->layout;
    names.variant = name->variant;
    xkb_keymap* keymap
        = xkb_keymap_new_from_names(state.context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A failure is not cached, so the next request tries to compile again.
    if (keymap)
        state.keymaps[klid].reset(keymap);
    return keymap;
}

// Needs the context that Keymap creates, so it must be called after it. Null means no compose
// table could be loaded, and keys then give their plain characters.
xkb_compose_state* Compose(KeyboardState& state)
{
    if (state.compose || !state.context)
        return state.compose.get();
    const char* locale = std::getenv("LC_ALL");
    // An unset or empty LC_ALL, or one without a compose table, falls back to the second locale.
    for (const char* candidate : {locale, "en_US.UTF-8"}) {
        if (!candidate || !*candidate)
            continue;
        state.composeTable.reset(xkb_compose_table_new_from_locale(
            state.context.get(), candidate, XKB_COMPOSE_COMPILE_NO_FLAGS));
        if (state.composeTable)
            break;
    }
    if (state.composeTable)
        state.compose.reset(
            xkb_compose_state_new(state.composeTable.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    return state.compose.get();
}

// The spacing accent a dead key shows while it waits.
char16_t DeadKeyAccent(xkb_keysym_t symbol)
{
    static constexpr std::pair<xkb_keysym_t, char16_t> kAccents[] = {
        {XKB_KEY_dead_grave, u'`'},
        {XKB_KEY_dead_acute, u'\u00b4'},
        {XKB_KEY_dead_circumflex, u'^'},
        {XKB_KEY_dead_tilde, u'~'},
        {XKB_KEY_dead_macron, u'\u00af'},
        {XKB_KEY_dead_breve, u'\u02d8'},
        {XKB_KEY_dead_abovedot, u'\u02d9'},
        {XKB_KEY_dead_diaeresis, u'\u00a8'},
        {XKB_KEY_dead_abovering, u'\u02da'},
        {XKB_KEY_dead_doubleacute, u'\u02dd'},
        {XKB_KEY_dead_caron, u'\u02c7'},
        {XKB_KEY_dead_cedilla, u'\u00b8'},
        {XKB_KEY_dead_ogonek, u'\u02db'},
    };
    for (const auto& [dead, accent] : kAccents) {
        if (dead == symbol)
            return accent;
    }
    // Other symbols show their own character if it fits one UTF-16 unit, otherwise a space.
    const char32_t character = xkb_keysym_to_utf32(symbol);
    return character && character < 0x10000 ? static_cast<char16_t>(character) : u' ';
}

// Accepts exactly eight hex digits in either case: "00010409" gives 0x00010409, while "409" is
// refused.
std::optional<DWORD> ParseKlid(LPCWSTR text)
{
    if (!text)
        return std::nullopt;
    DWORD value = 0;
    int digits = 0;
    for (; text[digits]; ++digits) {
        const char16_t c = text[digits];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // The digit count is tested before the shift, so a ninth digit cannot push the first one
        // out of value.
        if (digit < 0 || digits >= 8)
            return std::nullopt;
        value = value << 4 | static_cast<DWORD>(digit);
    }
    return digits == 8 ? std::optional<DWORD>(value) : std::nullopt;
}

// Writes UTF-32 text as UTF-16 into buffer; the units written (at most size).
int WriteUtf16(std::u32string_view text, LPWSTR buffer, int size)
{
    int written = 0;
    for (const char32_t c : text) {
        if (c >= 0x10000) {
            // A surrogate pair is written whole or not at all. U+1F600, for example, becomes
            // 0xD83D and 0xDE00. No terminator is added.
            if (written + 2 > size)
                break;
            buffer[written++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            buffer[written++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            if (written + 1 > size)
                break;
            buffer[written++] = static_cast<char16_t>(c);
        }
    }
    return written;
}

std::u32string DecodeUtf8(const char* text)
{
    std::u32string result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        char32_t c = *bytes++;
        // The lead byte tells how many bytes follow, and the mask below strips its length bits.
        // For C3 A9, more is 1, C3 leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more)
            c &= 0x3F >> more;
        // Stops at a byte that is not a continuation, the terminating zero included, so a cut
        // sequence is not read past its end.
        for (; more > 0 && (*bytes & 0xC0) == 0x80; --more)
            c = c << 6 | (*bytes++ & 0x3F);
        result += c;
    }
    return result;
}

} // namespace

// An unknown or badly written KLID gives ERROR_INVALID_PARAMETER; a known one that xkb cannot
// compile gives ERROR_NOT_SUPPORTED. Without KLF_ACTIVATE the layout is compiled and becomes
// listed, but the active one stays.
HKL LoadKeyboardLayoutW(LPCWSTR klid, UINT flags)
{
    const std::optional<DWORD> value = ParseKlid(klid);
    if (!value || !FindLayout(*value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    KeyboardState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!Keymap(state, *value)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (flags & KLF_ACTIVATE)
        state.active = *value;
    return HandleOf(*value);
}

// Returns the layout that was active before. The first activation has none and also returns null,
// so null alone does not mean failure; only a failure sets the last error.
HKL ActivateKeyboardLayout(HKL layout, UINT)
{
    KeyboardState& state = State();
    const std::lock_guard lock(state.mutex);
    const DWORD klid = KlidOf(layout);
    if (!layout || !Keymap(state, klid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD previous = state.active;
    state.active = klid;
    return previous ? HandleOf(previous) : nullptr;
}

HKL KeyboardActiveLayout()
{
    KeyboardState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.active ? HandleOf(state.active) : nullptr;
}

// Lists the layouts compiled so far, the active one first and the rest in KLID order. Without a
// list or a positive count it returns how many there are.
int GetKeyboardLayoutList(int count, HKL* list)
{
    KeyboardState& state = State();
    const std::lock_guard lock(state.mutex);
    if (count <= 0 || !list)
        return static_cast<int>(state.keymaps.size());
    int written = 0;
    if (state.active && state.keymaps.count(state.active))
        list[written++] = HandleOf(state.active);
    for (const auto& entry : state.keymaps) {
        if (written >= count)
            break;
        if (entry.first != state.active)
            list[written++] = HandleOf(entry.first);
    }
    return written;
}

// The buffer must hold nine units: eight digits and the terminator. With no active layout the
// default KLID is reported.
BOOL GetKeyboardLayoutNameW(LPWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD klid = kDefaultKlid;
    {
        KeyboardState& state = State();
        const std::lock_guard lock(state.mutex);
        if (state.active)
            klid = state.active;
    }
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    // Filled from the right, taking the lowest four bits each time, which keeps the leading zeros.
    for (int index = 7; index >= 0; --index, klid >>= 4)
        name[index] = hex[klid & 0xF];
    name[8] = 0;
    return TRUE;
}

// Returns the UTF-16 units written, 0 when the key gives no text, or -1 for a dead key whose
// accent is put in buffer. Each call feeds the shared compose state, so even a trial translation
// can start or finish a dead-key sequence.
int ToUnicodeEx(
    UINT, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int size, UINT, HKL layout)
{
    if (!keyState || !buffer || size <= 0)
        return 0;
    KeyboardState& state = State();
    const std::lock_guard lock(state.mutex);
    xkb_keymap* keymap = Keymap(state, layout ? KlidOf(layout) : kDefaultKlid);
    if (!keymap)
        return 0;
    // A fresh state for each call makes the modifiers come from keyState alone, with nothing left
    // over from earlier keys.
    std::unique_ptr<xkb_state, StateDeleter> keys(xkb_state_new(keymap));
    if (!keys)
        return 0;
    const auto down = [keyState](UINT key) { return (keyState[key] & 0x80) != 0; };
    const auto mask = [keymap](const char* name) -> xkb_mod_mask_t {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t {1} << index;
    };
    xkb_mod_mask_t mods = 0;
    // Right Alt counts as AltGr, and so does Control with Alt, as on Windows.
    const bool altGr = down(kRightMenu) || (down(kControl) && down(kMenu));
    if (down(kShift))
        mods |= mask(XKB_MOD_NAME_SHIFT);
    // The low bit is the toggle, so this asks whether Caps Lock is on, not whether it is held.
    if (keyState[kCapital] & 1)
        mods |= mask(XKB_MOD_NAME_CAPS);
    // AltGr must replace Control here: with Control also set, xkb would turn letters into control
    // characters instead of giving the third-level symbol.
    if (altGr)
        mods |= mask("Mod5");
    else if (down(kControl))
        mods |= mask(XKB_MOD_NAME_CTRL);
    xkb_state_update_mask(keys.get(), mods, 0, 0, 0, 0, 0);
    // xkb keycodes lie 8 above the keyboard's scan codes: 0x1E, the A key, is 30 and becomes 38.
    // The mask drops flag bits above the low byte.
    const xkb_keycode_t keycode = (scanCode & 0xFF) + 8;
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(keys.get(), keycode);
    if (symbol == XKB_KEY_NoSymbol)
        return 0;

    if (xkb_compose_state* compose = Compose(state)) {
        // Modifier keys are ignored by the compose state, so pressing Shift between a dead key and
        // its letter does not break the sequence.
        if (xkb_compose_state_feed(compose, symbol) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(compose)) {
            case XKB_COMPOSE_COMPOSING: {
                // A dead key: its accent is shown, the key waits for the next.
                buffer[0] = DeadKeyAccent(symbol);
                return -1;
            }
            case XKB_COMPOSE_COMPOSED: {
                char text[kUtf8Room];
                // The text must be read before the reset, which discards it.
                xkb_compose_state_get_utf8(compose, text, sizeof text);
                xkb_compose_state_reset(compose);
                return WriteUtf16(DecodeUtf8(text), buffer, size);
            }
            // The key does not continue the sequence: the waiting accent is dropped and the key
            // gives its own character below.
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(compose);
                break;
            case XKB_COMPOSE_NOTHING:
                break;
            }
        }
    }
    const char32_t character = xkb_state_key_get_utf32(keys.get(), keycode);
    return character ? WriteUtf16(std::u32string_view(&character, 1), buffer, size) : 0;
}

// Gives the first UTF-16 unit of what ToUnicodeEx produces, without a code-page conversion. A dead
// key still returns -1 with its accent, and a result of two units is reported as 1.
int ToAsciiEx(
    UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* character, UINT flags, HKL layout)
{
    if (!character)
        return 0;
    WCHAR text[2] = {};
    const int result = ToUnicodeEx(virtualKey, scanCode, keyState, text, 2, flags, layout);
    *character = text[0];
    return result > 1 ? 1 : result;
}
