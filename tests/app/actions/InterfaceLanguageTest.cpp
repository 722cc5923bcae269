// The search panels' captions follow the interface language: the tool bar's buttons, the mini
// window's, the panels' check boxes and the frames' titles take the language pack's strings when
// the language changes, and come back when it changes back.

#include "app/actions/PanelSupport.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "framework/base/CKvString.h"
#include "framework/graphics/LocalizedStrings.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/windows/CKvFrame.h"

#include <string>

namespace pdkdoctest {
namespace {

using KeyboardAndLanguage = PanelsTest;

template <class T> std::u16string ShownText(const WCHAR* name)
{
    auto* component = pdkpanels::ByName<T>(name);
    if (!component)
        return u"<missing>";
    std::u16string text(256, u'\0');
    component->GetText(text.data(), INT(text.size()));
    return text.c_str();
}

std::u16string TipOf(const WCHAR* name)
{
    auto* component = pdkpanels::ByName<CKvContainer>(name);
    const CKvString* tip = component ? component->GetToolTipText() : nullptr;
    return tip && tip->GetText() ? tip->GetText() : u"<none>";
}

// Interface language as the program switches it: the pack of the code opened and made the
// strings' table, then every component that follows the language told.
class InterfaceLanguage {
public:
    // The engine's text as the program reads it (escapes, which the packs' letters need).
    InterfaceLanguage() { TextSetEncodingMode(kEncodingEscapes); }
    ~InterfaceLanguage()
    {
        TextSetEncodingMode(m_mode);
        SetCurrentLanguageTable(nullptr);
        while (DocCurrentLanguage() >= 0)
            DocCloseLanguage();
    }
    bool SwitchTo(const char* code, CKvAppSI& script)
    {
        SetCurrentLanguageTable(nullptr);
        while (DocCurrentLanguage() >= 0)
            DocCloseLanguage();
        DocConfigSet("ActLang", 0, code);
        const int place = DocOpenLanguage("pdk-??");
        LanguagePack* pack = place >= 0 ? DocLanguagePack(place) : nullptr;
        if (!pack)
            return false;
        SetCurrentLanguageTable(&pack->strings);
        script.RelocalizeAll();
        return true;
    }

private:
    int m_mode = TextGetEncodingMode();
};

TEST_F(KeyboardAndLanguage, TheSearchPanelsCaptionsFollowTheInterfaceLanguage)
{
    // The frames built before the switch, as a user who opened them first has them.
    for (const WCHAR* frame : {u"PdkEasy", u"UsrDict", u"HelpFrame"})
        ASSERT_TRUE(pdkpanels::FrameOf(frame)) << toolkittest::Narrow(frame);
    struct Case {
        const char* what;
        std::u16string (*shown)();
        std::u16string english;
        std::u16string german;
    };
    const Case cases[] = {
        {"More", [] { return ShownText<CKvToggleButton>(u"Appe"); }, u"More", u"Mehr"},
        {"More's tip", [] { return TipOf(u"Appe"); }, u"Appendices of the dictionaries",
            u"Anh\u00e4nge der W\u00f6rterb\u00fccher"},
        {"Hide the fields", [] { return ShownText<CKvCheckBox>(u"UsrAdvHide"); },
            u"Hide the fields", u"Felder ausblenden"},
        {"Find", [] { return ShownText<CKvPushButton>(u"FindBtn"); }, u"Find", u"Suche"},
        {"the mini window's More", [] { return ShownText<CKvToggleButton>(u"EasyAppe"); }, u"More",
            u"Mehr"},
        {"Help", [] { return ShownText<CKvPushButton>(u"HelpBtn"); }, u"Help", u"Hilfe"},
        {"About", [] { return ShownText<CKvPushButton>(u"AboutBtn"); }, u"About", u"Info"},
        {"the help's Topic >", [] { return ShownText<CKvPushButton>(u"HelpAlphaNext"); },
            u"Topic >", u"Thema >"},
    };
    InterfaceLanguage language;
    for (const char* code : {"en", "de", "en"}) {
        ASSERT_TRUE(language.SwitchTo(code, m_script)) << code;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + code);
            EXPECT_EQ(c.shown(), std::string(code) == "de" ? c.german : c.english);
        }
    }
}

// The tabs of the side panel and of the find panel take the new language at once, whether the
// program has set their captions since the skin made them (a lookup offers the side tabs with
// captions of its own) or not.
TEST_F(KeyboardAndLanguage, TheTabsFollowTheInterfaceLanguageAtOnce)
{
    struct Case {
        const WCHAR* tab;
        std::u16string english;
        std::u16string german;
    };
    const Case cases[] = {
        {u"Entries", u"Words", u"W\u00f6rter"},
        {u"DictsTab", u"Dictionaries", u"W\u00f6rterb\u00fccher"},
        {u"MisType", u"Similar words", u"\u00c4hnliche"},
        {u"MisIndex", u"Index", u"Index"},
        {u"FindTabBtn", u"Found", u"Gefunden"},
        {u"RelsTabBtn", u"Related", u"Verwandt"},
        {u"GramTabBtn", u"Grammar", u"Grammatik"},
    };
    InterfaceLanguage language;
    ASSERT_TRUE(language.SwitchTo("en", m_script));
    for (const bool lookedUp : {false, true}) {
        if (lookedUp)
            m_document->FindWord(u"house", 0, 0, 0);
        for (const char* code : {"de", "en"}) {
            ASSERT_TRUE(language.SwitchTo(code, m_script)) << code;
            const bool german = std::string(code) == "de";
            for (const Case& c : cases) {
                SCOPED_TRACE(toolkittest::Narrow(c.tab) + " in " + code + (lookedUp ? " after a lookup" : ""));
                EXPECT_EQ(ShownText<CKvToggleButton>(c.tab), german ? c.german : c.english);
            }
        }
    }
}

} // namespace
} // namespace pdkdoctest
