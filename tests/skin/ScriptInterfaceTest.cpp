// The skin layer's script interface: conditions and parameters through the expression language,
// the run-depth guard, the unknown-name diagnostic, fonts from the configuration, the language
// switch, the frame factory and the start-up and shut-down steps with the extension list.

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvUILocalization.h"
#include "platform/gdi/SurfaceDc.h"
#include "skin/script/CKvExtension.h"
#include "tests/skin/SkinFixture.h"

namespace skintest {
namespace {

// Runs actions, parameters and start-up steps through m_script and checks the answers against what
// the fixture's recorder and diagnostics saw. Actions reach their handlers in two ways: RunAction
// calls one directly, while AddAction binds one to a trigger that FireEvent, a language switch or
// PostInit later fires. Handlers are plain functions returning a text or null, and whoever asked
// for the result frees it, hence the KvWideText wrappers. File-wide counters and the screen
// settings outlive a single test, so tests that use them set them first.
class ScriptInterface : public SkinTest { };

TEST_F(ScriptInterface, ConditionsGoThroughTheExpressionLanguage)
{
    // The "$unset" rows fit together if an unset variable counts as -1: "$unset > 0" is false and
    // "$unset == -1" is true. The first three rows show that a negative number stops the action
    // just as 0 does.
    struct Case {
        const char16_t* condition;
        bool runs;
    };
    const Case cases[] = {
        {u"0", false},
        {u"-1", false},
        {u"1", true},
        {u"$unset > 0", false},
        {u"$unset == -1", true},
        {u"$x eq on && 2 > 1", true},
        {u"$x ne on", false},
    };
    // Must be set before the loop, since the last two rows compare x with "on": "eq" then lets the
    // action run and "ne" stops it.
    m_script.SetVariable(u"x", u"on");
    for (const Case& test : cases) {
        SCOPED_TRACE(toolkittest::Narrow(test.condition));
        // Without this the calls of earlier rows would add up, and the size could no longer be
        // read as 0 or 1 for this row alone.
        m_recorder.calls.clear();
        const std::unique_ptr<CKvAction> action(
            toolkittest::MakeAction(u"e", u"Record", u"t", test.condition));
        // Only the recorder's call count matters here, but the returned text still belongs to the
        // caller and has to be freed.
        KvFree(m_script.RunAction(action.get(), nullptr));
        EXPECT_EQ(m_recorder.calls.size(), test.runs ? 1u : 0u);
    }
}

TEST_F(ScriptInterface, ParametersAreEvaluatedAfreshEachTime)
{
    // The leading "?" asks for evaluation: "?1 + 2" yields "3", while "plain" comes back as
    // written. A lone "$nothing" for an unset variable yields an empty text, not null, so callers
    // can read the result.
    CKvActionParam unset(u"$nothing");
    CKvActionParam sum(u"?1 + 2");
    CKvActionParam variable(u"?$n * 3");
    CKvActionParam literal(u"plain");
    m_script.SetVariable(u"n", u"4");
    const KvWideText empty(m_script.EvaluateParam(&unset, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(std::u16string(empty.get()), u"");
    // The temporary KvWideText lives until the end of the whole expression, so the u16string has
    // copied the text before it is freed.
    EXPECT_EQ(std::u16string(KvWideText(m_script.EvaluateParam(&sum, nullptr)).get()), u"3");
    EXPECT_EQ(std::u16string(KvWideText(m_script.EvaluateParam(&variable, nullptr)).get()), u"12");
    // The same parameter object is evaluated again after n goes from 4 to 5. The result must move
    // from 12 to 15; a result remembered from the first evaluation would still give 12.
    m_script.SetVariable(u"n", u"5");
    EXPECT_EQ(std::u16string(KvWideText(m_script.EvaluateParam(&variable, nullptr)).get()), u"15");
    EXPECT_EQ(
        std::u16string(KvWideText(m_script.EvaluateParam(&literal, nullptr)).get()), u"plain");
    // A nested action's result is the value.
    CKvActionParam nested(new CKvAction(nullptr, u"Ret", nullptr, nullptr));
    // This parameter holds an action instead of a text, so evaluating it runs "Ret" and hands its
    // result on.
    EXPECT_EQ(std::u16string(KvWideText(m_script.EvaluateParam(&nested, nullptr)).get()), u"done");
}

// Returns a fresh copy instead of the literal, because the caller frees whatever a handler
// returns.
WCHAR* FirstHandler(CKvMapStringToPtr*, void*)
{
    return KvDuplicateWide(u"first");
}

WCHAR* SecondHandler(CKvMapStringToPtr*, void*)
{
    return KvDuplicateWide(u"second");
}

TEST_F(ScriptInterface, LaterRegistrationReplacesAndUnknownNamesAreReported)
{
    // Both handlers go in under one name, and their different texts tell which one ran.
    m_script.RegisterAction(u"Same", &FirstHandler);
    m_script.RegisterAction(u"Same", &SecondHandler);
    const std::unique_ptr<CKvAction> same(new CKvAction(u"e", u"Same", nullptr, nullptr));
    EXPECT_EQ(std::u16string(KvWideText(m_script.RunAction(same.get(), nullptr)).get()), u"second");

    const std::unique_ptr<CKvAction> unknown(new CKvAction(u"e", u"NoSuchThing", nullptr, nullptr));
    EXPECT_EQ(m_script.RunAction(unknown.get(), nullptr), nullptr);
    // The second run is deliberate: both runs answer null, yet the counts below stay at 1, so an
    // unknown name is reported once and not on every run.
    EXPECT_EQ(m_script.RunAction(unknown.get(), nullptr), nullptr);
    EXPECT_EQ(CountDiagnostics("NoSuchThing"), 1u);
    EXPECT_EQ(CountDiagnostics("skin: action \"NoSuchThing\""), 1u);
}

// A registered handler is a plain function pointer and cannot capture a test's locals, so the
// count lives at file level and the test has to reset it.
int g_fired = 0;

// Fires the event named by its "event" parameter on the application, as "FireAction" does.
WCHAR* RefireHandler(CKvMapStringToPtr* params, void*)
{
    // Counted before firing again, so that nested runs which have not yet returned are included.
    ++g_fired;
    const KvWideText event = EvaluateActionParam(params, u"event", nullptr);
    // Fires nothing when there is no application or no event text, which ends the recursion at
    // that level.
    if (CKvAppSI* script = CKvAppSI::Get(); script && event)
        script->FireEvent(event.get(), nullptr, false);
    return nullptr;
}

TEST_F(ScriptInterface, SelfFiringActionStopsAtTheDepthLimit)
{
    g_fired = 0;
    m_script.RegisterAction(u"Refire", &RefireHandler);
    // The test never deletes the action or its parameter: the parameter is handed to the action,
    // and the action to m_script.
    auto* action = new CKvAction(u"loop", u"Refire", nullptr, nullptr);
    action->SetParam(u"event", new CKvActionParam(u"loop"));
    m_script.AddAction(action);
    m_script.FireEvent(u"loop", nullptr, false);
    // Each run fires "loop" once more from inside itself, so the count grows by one per level
    // until the guard refuses a further run.
    EXPECT_EQ(g_fired, CKvSkinAppSI::kMaxRunDepth);
    // Every level has to give its depth back while unwinding. A leftover depth would leave fewer
    // levels for the next firing, and the doubled count below would not be reached.
    EXPECT_EQ(m_script.GetRunDepth(), 0);
    EXPECT_EQ(CountDiagnostics("nested runs"), 1u);
    // The program runs on: the next firing runs again.
    m_script.FireEvent(u"loop", nullptr, false);
    // g_fired is not reset between the firings, so a second full descent doubles it. The
    // diagnostic count stays at 1 although the limit is hit twice.
    EXPECT_EQ(g_fired, 2 * CKvSkinAppSI::kMaxRunDepth);
    EXPECT_EQ(CountDiagnostics("nested runs"), 1u);
}

TEST_F(ScriptInterface, VariablesAppendAndKeepTheContext)
{
    // Appending to a variable that does not exist yet acts like setting it.
    m_script.AppendVariable(u"v", u"ab");
    EXPECT_EQ(std::u16string(m_script.GetVariable(u"v")), u"ab");
    // The argument is the variable's own stored text. AppendVariable must be done reading it
    // before releasing the old value, or "abab" could not come out; the SetVariable call below has
    // the same hazard.
    m_script.AppendVariable(u"v", m_script.GetVariable(u"v"));
    EXPECT_EQ(std::u16string(m_script.GetVariable(u"v")), u"abab");
    m_script.SetVariable(u"v", m_script.GetVariable(u"v"));
    EXPECT_EQ(std::u16string(m_script.GetVariable(u"v")), u"abab");
    m_script.SetScriptContext(77);
    EXPECT_EQ(m_script.GetScriptContext(), 77);
    // Clearing drops the variables only; the context number 77 is kept apart from them and
    // survives.
    m_script.ClearVariables();
    EXPECT_EQ(m_script.GetVariable(u"v"), nullptr);
    EXPECT_EQ(m_script.GetScriptContext(), 77);
}

TEST_F(ScriptInterface, FontsLoadFromTheFontsSection)
{
    CKvConfigFile* config = GetConfigFile();
    ASSERT_NE(config, nullptr);
    // A font is declared by a key in "fonts", here with an empty value, and its details sit in the
    // subsection "fonts/" plus that key.
    config->SetString(u"fonts", u"Title", u"");
    config->SetString(u"fonts/Title", u"face_name", u"DejaVu Sans");
    config->SetString(u"fonts/Title", u"height", u"14");
    config->SetString(u"fonts/Title", u"weight", u"700");
    config->SetString(u"fonts/Title", u"fontHeight", u"20");
    config->SetString(u"fonts/Title", u"source", u"#nowhere;missing.ttf");
    config->SetString(u"fonts", u"Edit", u"");
    config->SetString(u"fonts/Edit", u"fontName", u"DejaVu Serif");
    config->SetString(u"fonts/Edit", u"height", u"11");
    config->SetString(u"fonts/Edit", u"fontHeight", u"30");
    // "fontHeight" is 30 against a "height" of 11, so only this setting keeps the reload from
    // giving the edit font a new size.
    config->SetString(u"fonts/Edit", u"resize", u"no");
    config->SetString(u"fonts", u"Plain", u"");
    config->SetString(u"fonts/Plain", u"face_name", u"DejaVu Sans");
    config->SetString(u"fonts/Plain", u"height", u"13");

    m_script.LoadFonts(false);
    ASSERT_NE(m_script.GetNamedFont(u"Plain"), nullptr);
    // The height is copied out because the reload may put another font object behind the name. It
    // must not be 0, or the later comparison would prove little.
    const LONG plainHeight = m_script.GetNamedFont(u"Plain")->GetLogFont().lfHeight;
    ASSERT_NE(plainHeight, 0);
    CKvFont* title = m_script.GetNamedFont(u"Title");
    CKvFont* edit = m_script.GetNamedFont(u"Edit");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(edit, nullptr);
    // The two names need distinct fonts, since the checks after the reload tell them apart by
    // pointer.
    EXPECT_NE(title, edit);

    // A reload computes the title's height from "fontHeight"; "resize" no keeps the edit font;
    // a font without "fontHeight" keeps its height.
    m_script.ReloadFonts();
    // The old title pointer is only compared and not read, as the reload may have released that
    // font.
    EXPECT_NE(m_script.GetNamedFont(u"Title"), title);
    EXPECT_EQ(m_script.GetNamedFont(u"Edit"), edit);
    ASSERT_NE(m_script.GetNamedFont(u"Plain"), nullptr);
    EXPECT_EQ(m_script.GetNamedFont(u"Plain")->GetLogFont().lfHeight, plainHeight);
}

// A skin's font heights are points, the first load's "height" and a reload's "fontHeight" alike:
// a font that gives both the same value paints at one pixel height after either, on a plain
// screen and on a dense one (the font cache fits points to the screen's resolution once).
TEST_F(ScriptInterface, FontHeightsAreThePointsOfBothLoads)
{
    CKvConfigFile* config = GetConfigFile();
    ASSERT_NE(config, nullptr);
    // Pixels are points times dpi over 72: 12 at 96 gives 16, 11 at 192 gives 29.33 and so 29, 10
    // at 144 gives 20.
    struct Case {
        int dpi;
        const WCHAR* points;
        LONG pixels;
    };
    // Each case its own size: the font cache keys its fonts by size, not by the resolution.
    for (const Case c : {Case {96, u"12", 16}, Case {192, u"11", 29}, Case {144, u"10", 20}}) {
        SCOPED_TRACE(c.dpi);
        // The resolution has to be in place before the fonts load, because the point sizes are
        // turned into pixels with it.
        SetScreenConfig(ScreenConfig {1024, 768, c.dpi});
        ResetScreenLogPixelsY();
        config->SetString(u"fonts", u"Config", u"");
        config->SetString(u"fonts/Config", u"face_name", u"DejaVu Sans");
        config->SetString(u"fonts/Config", u"weight", u"600");
        config->SetString(u"fonts/Config", u"height", c.points);
        config->SetString(u"fonts/Config", u"fontHeight", c.points);
        m_script.LoadFonts(false);
        ASSERT_NE(m_script.GetNamedFont(u"Config"), nullptr);
        // A negative lfHeight asks for a character height rather than a cell height, hence the
        // minus sign. Fitting twice would show: at 144 dpi, 10 points would become 20 and then 40.
        EXPECT_EQ(m_script.GetNamedFont(u"Config")->GetLogFont().lfHeight, -c.pixels);
        m_script.ReloadFonts();
        ASSERT_NE(m_script.GetNamedFont(u"Config"), nullptr);
        EXPECT_EQ(m_script.GetNamedFont(u"Config")->GetLogFont().lfHeight, -c.pixels);
    }
    // Puts the screen back to 96 dpi, as the setting is not part of this test's own objects.
    SetScreenConfig(ScreenConfig {1024, 768, 96});
    ResetScreenLogPixelsY();
}

TEST_F(ScriptInterface, LocalizationFiresWithTheLocaleSet)
{
    // The recorder notes these variables while the action runs. That is the only time to see them,
    // since both are gone again once the calls return.
    m_recorder.watched = {u"locale", u"localeIndex"};
    m_script.AddAction(toolkittest::MakeAction(u"onAppLocalization", u"Record", u"l"));
    EXPECT_EQ(m_script.SetLocalization(u"de"), 0);
    EXPECT_EQ(m_script.SetLocalizationByIndex(0), 0);
    ASSERT_EQ(m_recorder.calls.size(), 2u);
    EXPECT_EQ(m_recorder.calls[0].variables[u"locale"], u"de");
    EXPECT_EQ(m_recorder.calls[1].variables[u"localeIndex"], u"0");
    EXPECT_EQ(m_script.GetVariable(u"locale"), nullptr);
    EXPECT_EQ(m_script.GetVariable(u"localeIndex"), nullptr);

    // With no localization object both calls answer -1 and fire nothing, so the recorder stays at
    // two calls.
    m_script.SetLocalizationObject(nullptr);
    EXPECT_EQ(m_script.SetLocalization(u"de"), -1);
    EXPECT_EQ(m_script.SetLocalizationByIndex(0), -1);
    EXPECT_EQ(m_recorder.calls.size(), 2u);
}

class TestFactoryForCreator : public TestFrameFactory { };

CKvFrameFactoryI* MakeFactory()
{
    return new TestFactoryForCreator;
}

TEST_F(ScriptInterface, FrameFactoryIsMadeOnFirstUseOnlyWithACreator)
{
    // A separate script object starts without a factory. The null check has to come before the
    // creator is set, since that setting is static and also serves objects that already exist.
    CKvSkinAppSI script;
    EXPECT_EQ(script.GetFrameFactory(), nullptr);
    CKvSkinAppSI::SetFrameFactoryCreator(&MakeFactory);
    CKvFrameFactoryI* owned = script.GetFrameFactory();
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(script.GetFrameFactory(), owned);
    TestFrameFactory lent;
    // The owned one is deleted, so nothing comes back; a lent one comes back.
    EXPECT_EQ(script.SetFrameFactory(&lent), nullptr);
    EXPECT_EQ(script.GetFrameFactory(), &lent);
    // Besides checking the return value, this takes the lent factory out again. It is declared
    // after script and so destroyed first, and script must not be left pointing at it.
    EXPECT_EQ(script.SetFrameFactory(nullptr), &lent);
}

// Writes each step it is told of into a log shared by all instances, so one list shows the order
// across extensions. It holds the log by reference, so the log must outlive it.
class RecordingExtension : public CKvExtension {
public:
    explicit RecordingExtension(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    ~RecordingExtension() override { m_log.push_back(m_name + " deleted"); }
    void PreInit() override { m_log.push_back(m_name + " PreInit"); }
    void Init() override { m_log.push_back(m_name + " Init"); }
    void PostInit() override { m_log.push_back(m_name + " PostInit"); }
    void Exit() override { m_log.push_back(m_name + " Exit"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST_F(ScriptInterface, ExtensionsAreToldInOrderAndNotAfterExit)
{
    std::vector<std::string> log;
    // The extensions are handed over as raw pointers; the "deleted" entries expected below show
    // that ExitApp disposes of them.
    CKvExtensionFactory::AddExtension(new RecordingExtension(log, "a"));
    CKvExtensionFactory::AddExtension(new RecordingExtension(log, "b"));
    m_script.AddAction(toolkittest::MakeAction(u"onAppPostInit", u"Record", u"post"));
    EXPECT_TRUE(m_script.InitApp());
    EXPECT_TRUE(m_script.InitAfterSkin());
    EXPECT_TRUE(m_script.PostInit());
    EXPECT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_TRUE(m_script.ExitApp());
    EXPECT_FALSE(CKvExtensionFactory::HasList());
    // The list is gone by now, so this second round must add nothing to the log.
    m_script.InitApp();
    m_script.ExitApp();
    // Both extensions receive one step before either receives the next, in the order they were
    // added. Deletion starts only after both have had Exit.
    EXPECT_EQ(log,
        (std::vector<std::string> {"a PreInit", "b PreInit", "a Init", "b Init", "a PostInit",
            "b PostInit", "a Exit", "b Exit", "a deleted", "b deleted"}));
}

} // namespace
} // namespace skintest
