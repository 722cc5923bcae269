// The script language over arbitrary text, as a skin's actions meet it: each line of the input
// is evaluated as an expression (the "?" value of a parameter), as an action's condition and as
// an infix expression, then run as an action call "Name;condition;param=value;..." of the
// action library, over a frame of the components the actions work on (list, combo box, edit,
// slide bar, split panel, check box, tree; the entry window's actions need a document, which the
// skin_xml target's skins do not have either), on the headless window system.
// Actions that reach outside the process (programs, the working folder, URLs) do nothing here.

#include "fuzz/SkinSession.h"

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "skin/script/KvExpression.h"
#include "toolkit/core/CKvContainer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxLines = 64;
constexpr std::size_t kMaxLineUnits = 4096;

// The frame the actions find by name.
constexpr const char* kFrame
    = "<skin><components><frame name=\"F\" type=\"main\"><borderLayout><north>"
      "<splitPanel name=\"S\" dividerPos=\"20\"><topLeftItem><listWnd name=\"L\"/></topLeftItem>"
      "<dividerItem/><bottomRightItem><edit name=\"E\"/></bottomRightItem></splitPanel></north>"
      "<center><panel name=\"P\"><flowLayout/><comboBox name=\"C\"><edit/><toggleButton/>"
      "<listWnd/></comboBox><slideBar name=\"B\"><pushButton/></slideBar><checkBox name=\"K\"/>"
      "<tree name=\"R\" dataModel=\"BasicTreeDataModel\"/><label name=\"T\" text=\"t\"/>"
      "<progressBar name=\"G\"/></panel></center></borderLayout>"
      "<action trigger=\"go\" action=\"SetVariable\"><actionParam name=\"name\" value=\"g\"/>"
      "<actionParam name=\"value\" value=\"?$g + 1\"/></action></frame></components></skin>";

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> pieces;
    for (;;) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::u16string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

void RunLine(CKvSkinAppSI& script, std::u16string_view line)
{
    const std::u16string whole(line);
    EvaluateInfix(&script, whole);
    KvFree(script.EvaluateExpression(whole.c_str(), nullptr));
    script.EvaluateCondition(whole.c_str(), nullptr);
    const std::vector<std::u16string_view> fields = Split(line, u';');
    const std::u16string name(fields[0]);
    const std::u16string condition(fields.size() > 1 ? fields[1] : std::u16string_view());
    CKvAction action(
        u"fuzz", name.c_str(), condition.empty() ? nullptr : condition.c_str(), nullptr);
    for (std::size_t i = 2; i < fields.size(); ++i) {
        const std::size_t equals = fields[i].find(u'=');
        const std::u16string key(fields[i].substr(0, equals));
        if (key.empty())
            continue;
        if (equals == std::u16string_view::npos) {
            action.SetParam(key.c_str(), new CKvActionParam(static_cast<const WCHAR*>(nullptr)));
            continue;
        }
        const std::u16string value(fields[i].substr(equals + 1));
        action.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
    }
    KvFree(script.RunAction(&action, nullptr));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxLines * kMaxLineUnits)
        return -1;
    // Bytes as characters: the scripts' operators, names and numbers are ASCII.
    std::u16string text(data, data + size);
    fuzzsupport::SkinSession session;
    session.Parse(kFrame);
    session.BuildAndFire(kFrame, {}, 0);
    CKvSkinAppSI& script = session.Script();
    script.SetVariable(u"this_frame", u"F");
    script.SetVariable(u"a", u"abc");
    script.SetVariable(u"n", u"12");
    std::size_t lines = 0;
    for (std::u16string_view line : Split(text, u'\n')) {
        if (++lines > kMaxLines)
            break;
        RunLine(script, line.substr(0, kMaxLineUnits));
    }
    if (CKvContainer* frame = session.Builder().FindComponent(u"F"))
        frame->FireEvent(u"go", nullptr, true);
    fuzzsupport::SkinSession::RunWindows();
    return 0;
}
