/*
 * Holds the four fallback views as one constant table of layout and template texts, and turns that
 * table into view objects on request. Installing makes no views: it drops the old ones, sets a
 * flag that they are wanted and fills in the default title, which refers to its view by name.
 * Making them converts the layouts and adds the templates in table order, and hands the caller new
 * objects that share nothing with an earlier call's result.
 */
#include "engine/dict/BuiltinViews.h"

namespace {

struct BuiltinTemplate {
    int section;
    const char* key;
    const char* text;
};

struct BuiltinView {
    const char* name;
    // Layouts left out of a braced list are null too. "vn_lst" gives only the first, while
    // "vn_tit" writes a null first so that its text lands at index 1.
    const char* layouts[kLayoutCount]; // null: none
    // The list does not own its entries; they last because the table is a static object
    // initialised directly from braces.
    std::initializer_list<BuiltinTemplate> templates;
};

// Templates write "|" for the mark-up's code character; the expander turns it into character 127.
const BuiltinView kBuiltinViews[] = {
    {"vn_lst", {"%entr"},
        {
            {kSectionItem, "entr", "%s"},
            {kSectionItem, "numb", "%s"},
            {kSectionEmph, "H", "|yE|s1%s|s.|y."},
            {kSectionEmph, "Q", "%s"},
        }},
    {"vn_def",
        {"|d0%entr%vari%pron%morf%form|n1",
            "|d1%numb%phrs%trans%desc2%samp2%coll2%note2%desc1%samp1%coll1%note1", "|d1%morf|n1"},
        {
            {kSectionItem, "entr", "|cX|s6|b+|l1%s|l.|b.|s.|c.|x1"},
            {kSectionItem, "vari", "|h1|cB|s5%s|s.|c."},
            {kSectionItem, "pron", "|h1|cR[|fI%s|f.]|c."},
            {kSectionItem, "morf", "|b+%s|b."},
            {kSectionItem, "form", "|h1|cA(%s)|c."},
            {kSectionItem, "numb", "|cE%s.|c."},
            {kSectionItem, "phrs", "|d3|b+|l1%s|l.|b.|h1"},
            {kSectionItem, "trans", "|d3|l2%s|l.|n1"},
            {kSectionItem, "desc1", "|d3|l1|i+%s|i.|l.|n1"},
            {kSectionItem, "desc2", "|d3|l2|i+%s|i.|l.|n1"},
            {kSectionItem, "samp1", "|d3|l1%s|l.|n1"},
            {kSectionItem, "coll1", "|d3|cM|l1%s|l.|c.|n1"},
            {kSectionItem, "samp2", "|d3|l1|b+|i+%s|i.|b.|l.|h1|l2%t|l.|n1"},
            {kSectionItem, "coll2", "|d3|l1|b+|i+%s|i.|b.|l.|h1|l2%t|l.|n1"},
            {kSectionItem, "note1", "|d3|cC|l1%s|l.|c.|n1"},
            {kSectionItem, "note2", "|d3|cC|l2%s|l.|c.|n1"},
            {kSectionEmph, "c", "|cG|b-|s3(%s)|s.|b.|c."},
            {kSectionEmph, "d", "|cG|b-|s3(%s)|s.|b.|c."},
            {kSectionEmph, "v", "|cB|b-|i+%s|i.|b.|c."},
            {kSectionEmph, "w", "|cB|b-|i+%s|i.|b.|c."},
        }},
    {"vn_tit", {nullptr, "%phrs%desc1%note1|n2"},
        {
            {kSectionItem, "phrs", "|d2|cX|s6|b+%s|b.|s.|c.|n1"},
            {kSectionItem, "desc1", "|d2|cX%s|c.|n1"},
            {kSectionItem, "note1", "|d2|cA%s|c.|n1"},
            {kSectionEmph, "B", "|D\x02t=pict;num=%s\x05"},
        }},
    {"vn_usr",
        {"|d0%entr|d1|h1%vari%pron%morf%form%styl%rems|n1|Ix",
            "|d1%numb%trans%desc2%coll2%samp2%note2"},
        {
            {kSectionItem, "entr", "|cX|s7|b+|l1%s|l.|b.|s.|c."},
            {kSectionItem, "vari", "|hB, |cX|s7|b+%s|b.|s.|c.|h1"},
            {kSectionItem, "pron", "|cR|s4|fI[%s]|f.|s.|c.|h1"},
            {kSectionItem, "morf", "|cG|i+%s|i.|c.|h1"},
            {kSectionItem, "form", "|cA(%s)|c.|h1"},
            {kSectionItem, "styl", "|cB|b-|s3(%s)|s.|b.|c.|h1"},
            {kSectionItem, "rems", "|cA(%s)|c.|h1"},
            {kSectionItem, "numb", "|d2|cR%s.|c."},
            {kSectionItem, "trans", "|d3|l2%s|l.|n1"},
            {kSectionItem, "desc2", "|d3|l2|cA%s|c.|l.|n1"},
            {kSectionItem, "coll2", "|d3|l1|b+|i+%s|i.|b.|l.|h1|l2%t|l.|n1"},
            {kSectionItem, "samp2", "|d3|l1|b+|i+%s|i.|b.|l.|h1|l2%t|l.|n1"},
            {kSectionItem, "note2", "|d3|cA|l2%s|l.|c.|n1"},
            {kSectionEmph, "%", "|cG|i+%s|i.|c."},
        }},
};

} // namespace

std::vector<std::unique_ptr<DictView>> DictMakeBuiltinViews()
{
    std::vector<std::unique_ptr<DictView>> views;
    for (const BuiltinView& builtin : kBuiltinViews) {
        auto view = std::make_unique<DictView>();
        view->name = builtin.name;
        // A null layout is skipped and leaves the view's own initial value in that slot; for
        // "vn_tit" index 0 is passed over and index 1 converted.
        for (int i = 0; i < kLayoutCount; ++i)
            if (builtin.layouts[i])
                view->layouts[i] = DictConvertLayout(builtin.layouts[i]);
        for (const BuiltinTemplate& entry : builtin.templates)
            DictAddTemplate(*view, entry.section, entry.key, entry.text);
        views.push_back(std::move(view));
    }
    return views;
}

void DictInstallBuiltinViews(DictDescription& description)
{
    description.builtinViews.clear();
    // Set together with the clearing above: the list is empty from here on, and this flag records
    // that the views are still to be made.
    description.builtinViewsWanted = true;
    DictTitle title;
    title.name = "vn_def";
    title.names = {"en:unknown"};
    title.icon = "d-0";
    // Only slot 1 is named, and the count is 2 because it includes slot 0, which keeps its initial
    // value. A count of 1 would leave "vn_def" outside the counted slots.
    title.views[1] = "vn_def";
    title.viewCount = 2;
    description.defaultTitle = std::move(title);
}
