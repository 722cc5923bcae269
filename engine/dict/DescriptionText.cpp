/*
 * Turns description text into records of a DictDescription. LineSplitter cuts the bytes into one
 * key and one value per line and hands them to DescriptionParser, which remembers the open section
 * and the record being filled and passes each line to the setter for that section. Both objects
 * keep their state between calls, so the text may arrive in pieces cut at any byte. Records are
 * written straight into the caller's description, where a title or view of the same name is
 * continued rather than added again.
 */
#include "engine/dict/DescriptionText.h"

#include "engine/files/DataFile.h"
#include "platform/fs/FileApi.h"

#include <string>

namespace {

constexpr std::size_t kReadChunk = 4096;

struct NamedIndex {
    const char* name;
    int index;
};

// The index is the slot in DictTitle::views: these keys fill slots 0 to 5 and the user views
// follow from kUserViewFirst.
constexpr NamedIndex kTitleViewKeys[]
    = {{"vlist", 0}, {"vfull", 1}, {"vmini", 2}, {"vcorp", 3}, {"vcopy", 4}, {"vprnt", 5}};
constexpr char kUserViewKey[] = "vusr";
// "vusr0" to "vusr9" take slots 6 to 15, which uses up the 16 slots of kDictMaxTitleViews; another
// fixed view key would need that limit raised.
constexpr int kUserViewFirst = 6;
constexpr NamedIndex kTemplateSections[]
    = {{"#item", kSectionItem}, {"#mtra", kSectionMtra}, {"#emph", kSectionEmph},
        {"#list", kSectionList}, {"#colo", kSectionColo}, {"#tabs", kSectionTabs}};
constexpr std::string_view kLocalisedPrefix = "t_";

// A state machine over the lines. The record pointers survive growth of the vectors because each
// record is held by its own unique_ptr. A null pointer after a section line means the record limit
// was reached, and the settings that follow are dropped.
class DescriptionParser {
public:
    explicit DescriptionParser(DictDescription& description)
        : m_description(description)
    {
    }

    void EmptyLine()
    {
        // A blank line leaves a view open, so its settings may be spaced out, but it does close a
        // template section. Another "#" section line can still follow, since m_view is kept.
        if (m_section != Section::View)
            m_section = Section::None;
    }

    void Line(std::string_view key, std::string_view value)
    {
        // Quotes are already stripped here, so a quoted key that begins with ';' is a comment too.
        // Refusing empty keys is also what lets TemplateLine read key[0].
        if (key.empty() || key[0] == ';')
            return;
        // Tested in every state, so the four section words cannot serve as keys inside a section.
        if (OpenSection(key, value))
            return;
        for (const NamedIndex& section : kTemplateSections) {
            if (key == section.name) {
                // With no view to fill, the line is still consumed and the current section stays
                // as it was.
                if (m_view) {
                    m_section = Section::Templates;
                    m_templateSection = section.index;
                }
                return;
            }
        }
        switch (m_section) {
        case Section::Group:
            GroupSetting(key, value);
            break;
        case Section::Help:
            HelpSetting(key, value);
            break;
        case Section::Title:
            TitleSetting(key, value);
            break;
        case Section::View:
            ViewSetting(key, value);
            break;
        case Section::Templates:
            TemplateLine(key, value);
            break;
        case Section::None:
            break;
        }
    }

private:
    enum class Section { None, Group, Help, Title, View, Templates };

    // "t_en: Name" is stored as "en:Name", the form DictGetLanguageName searches. The bare prefix
    // "t_" is not a localised key.
    static bool Localised(
        std::string_view key, std::string_view value, std::vector<std::string>& names)
    {
        if (key.size() <= kLocalisedPrefix.size()
            || key.substr(0, kLocalisedPrefix.size()) != kLocalisedPrefix)
            return false;
        if (names.size() < kDictMaxNames)
            names.push_back(
                std::string(key.substr(kLocalisedPrefix.size())) + ":" + std::string(value));
        // An entry past the limit is dropped but still counts as handled, so the caller does not
        // try it as an ordinary setting.
        return true;
    }

    // Groups and help records are appended even when a name repeats, while titles and views are
    // looked up by name first. The result is true for a section line even if no record could be
    // opened, so the line is not taken for a setting.
    bool OpenSection(std::string_view key, std::string_view value)
    {
        if (key != "Group" && key != "Help" && key != "Title" && key != "View")
            return false;
        // Reset at each section line, or a locked title or view would also block the section after
        // it.
        m_takesSettings = true;
        if (key == "Group") {
            m_section = Section::Group;
            m_group = nullptr;
            if (m_description.groups.size() < kDictMaxGroups) {
                m_group = m_description.groups.emplace_back(std::make_unique<DictGroup>()).get();
                m_group->name = value;
            }
            return true;
        }
        if (key == "Help") {
            m_section = Section::Help;
            m_help = nullptr;
            if (m_description.help.size() < kDictMaxHelp) {
                m_help = m_description.help.emplace_back(std::make_unique<DictHelp>()).get();
                m_help->name = value;
            }
            return true;
        }
        if (key == "Title") {
            m_section = Section::Title;
            m_title = nullptr;
            for (const auto& title : m_description.titles)
                if (title->name == value)
                    m_title = title.get();
            if (m_title) {
                // An existing title accepts changes when its stored flags have 'M'. A new title
                // keeps m_takesSettings true through its whole first section, whatever "opti" that
                // section gives, so the lock acts from the next section of that name.
                m_takesSettings = (m_title->flags & kDictOptionModifiable) != 0;
            } else if (m_description.titles.size() < kDictMaxTitles) {
                m_title = m_description.titles.emplace_back(std::make_unique<DictTitle>()).get();
                m_title->name = value;
            }
            return true;
        }
        if (key == "View") {
            m_section = Section::View;
            m_view = nullptr;
            for (const auto& view : m_description.views)
                if (view->name == value)
                    m_view = view.get();
            if (m_view) {
                m_takesSettings = (m_view->options & kDictOptionModifiable) != 0;
            } else if (m_description.views.size() < kDictMaxViews) {
                m_view = m_description.views.emplace_back(std::make_unique<DictView>()).get();
                m_view->name = value;
            }
        }
        return true;
    }

    void GroupSetting(std::string_view key, std::string_view value)
    {
        if (!m_group || Localised(key, value, m_group->names))
            return;
        if (key == "lang1")
            DictCopyLanguageCode(m_group->lang1, value);
        else if (key == "lang2")
            DictCopyLanguageCode(m_group->lang2, value);
        else if (key == "list1")
            m_group->list1 = value;
        else if (key == "list2")
            m_group->list2 = value;
    }

    void HelpSetting(std::string_view key, std::string_view value)
    {
        if (!m_help || Localised(key, value, m_help->texts))
            return;
        if (key == "ucmd")
            m_help->ucmd = value.empty() ? '\0' : value[0];
        else if (key == "mask")
            m_help->mask = value;
        else if (key == "lang")
            DictCopyLanguageCode(m_help->language, value);
        else if (key == "ukey")
            m_help->ukey = value;
    }

    void TitleSetting(std::string_view key, std::string_view value)
    {
        if (!m_title || !m_takesSettings || Localised(key, value, m_title->names))
            return;
        if (key == "opti") {
            // Replaces the flags, so a later "opti" without 'M' locks the title again.
            m_title->flags = value.find('M') != std::string_view::npos ? kDictOptionModifiable : 0;
        } else if (key == "mask") {
            m_title->mask = value;
        } else if (key == "icon") {
            m_title->icon = value;
        } else if (key == "wave") {
            m_title->wave = value;
        } else if (key == "pict") {
            m_title->pict = value;
        } else if (key == "copy") {
            m_title->copy = value;
        } else {
            // The sizeof in the test below counts the terminator, so it is 5, the length of "vusr"
            // plus its digit: "vusr3" gives slot 6 + 3 = 9.
            int index = -1;
            for (const NamedIndex& view : kTitleViewKeys)
                if (key == view.name)
                    index = view.index;
            // Only "vusr" and one decimal digit names a user view.
            if (key.size() == sizeof(kUserViewKey)
                && key.substr(0, sizeof(kUserViewKey) - 1) == kUserViewKey && key.back() >= '0'
                && key.back() <= '9')
                index = kUserViewFirst + (key.back() - '0');
            if (index < 0)
                return;
            m_title->views[index] = value;
            // Gaps are counted: in a new title a lone "vcorp" fills slot 3 and gives a count of 4,
            // with slots 0 to 2 empty. The maximum makes the order of the lines irrelevant.
            m_title->viewCount = std::max(m_title->viewCount, index + 1);
        }
    }

    void ViewSetting(std::string_view key, std::string_view value)
    {
        if (!m_view || !m_takesSettings)
            return;
        for (int i = 0; i < kLayoutCount; ++i) {
            if (key == kLayoutNames[i]) {
                // The stored layout holds codes, not the text that was read. It must not be
                // converted a second time, as the code bytes would be looked up as names.
                m_view->layouts[i] = DictConvertLayout(value);
                return;
            }
        }
        // Pointers to members let one loop serve all the optional texts; `layout` marks those that
        // hold field names and need conversion.
        struct Setting {
            const char* name;
            std::optional<std::string> DictView::*member;
            bool layout;
        };
        static constexpr Setting kSettings[] = {{"aggr", &DictView::aggr, true},
            {"vlnk", &DictView::vlnk, true}, {"indt", &DictView::indt, false},
            {"sep1", &DictView::sep1, false}, {"sep2", &DictView::sep2, false},
            {"rsens", &DictView::rsens, false}, {"rcoll", &DictView::rcoll, false},
            {"rsamp", &DictView::rsamp, false}, {"ridis", &DictView::ridis, false}};
        if (key == "opti") {
            // "MH" gives 0x01 | 0x10 = 0x11. Other letters are ignored and the earlier options are
            // replaced.
            m_view->options
                = (value.find('M') != std::string_view::npos ? kDictOptionModifiable : 0)
                | (value.find('H') != std::string_view::npos ? kDictOptionH : 0);
            return;
        }
        for (const Setting& setting : kSettings) {
            if (key == setting.name) {
                m_view->*setting.member
                    = setting.layout ? DictConvertLayout(value) : std::string(value);
                return;
            }
        }
    }

    void TemplateLine(std::string_view key, std::string_view value)
    {
        if (!m_view)
            return;
        // Colours come before the m_takesSettings test, so they change even in a view that refuses
        // its other settings. Spaces outside quotes are gone from the value by now, so the
        // separators DictSetColour steps over must be quoted or be another character.
        if (m_templateSection == kSectionColo) {
            DictSetColour(*m_view, key[0], value);
            return;
        }
        if (!m_takesSettings)
            return;
        if (m_templateSection == kSectionTabs) {
            // Tabs are appended without a search, so a repeated key gives a second entry, until
            // the limit is reached.
            if (m_view->tabs.size() < kDictMaxTabs)
                m_view->tabs.push_back(std::string(key) + ":" + std::string(value));
            return;
        }
        DictAddTemplate(*m_view, m_templateSection, key, value);
    }

    DictDescription& m_description;
    Section m_section = Section::None;
    DictGroup* m_group = nullptr;
    DictHelp* m_help = nullptr;
    DictTitle* m_title = nullptr;
    DictView* m_view = nullptr;
    // False while the open section continues a title or view that has no 'M'.
    bool m_takesSettings = true;
    // Read in Section::Templates alone, which is entered just after this is set.
    int m_templateSection = kSectionItem;
};

// Feeds complete lines to the parser; the bytes after the last line feed are not a line.
class LineSplitter {
public:
    explicit LineSplitter(DescriptionParser& parser)
        : m_parser(parser)
    {
    }

    // Works byte by byte on member state, so a line may span several calls. The line sep1 = "a: b"
    // arrives at the parser as the key sep1 and the value a: b, with the quoted colon and space
    // kept.
    void Feed(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (c == '\n') {
                // A line of spaces or of a bare pair of quotes counts as empty. A lone ':' does
                // not, as it sets m_separated; Line then ignores it for its empty key.
                if (m_key.empty() && m_value.empty() && !m_separated)
                    m_parser.EmptyLine();
                else
                    m_parser.Line(m_key, m_value);
                m_key.clear();
                m_value.clear();
                m_separated = false;
                // An unclosed quote ends with its line and cannot swallow the next one.
                m_quoted = false;
            } else if (c == '\r') {
                // Dropped inside quotes as well, so files with CR LF and LF line ends read alike.
                continue;
            } else if (c == '"') {
                m_quoted = !m_quoted;
            } else if (c == ' ' && !m_quoted) {
                continue;
            } else if (!m_separated && !m_quoted && (c == ':' || c == '=')) {
                // The first separator outside quotes splits the line and later ones belong to the
                // value: "a=b:c" gives "a" and "b:c".
                m_separated = true;
            } else {
                (m_separated ? m_value : m_key) += c;
            }
        }
    }

private:
    DescriptionParser& m_parser;
    std::string m_key;
    std::string m_value;
    bool m_separated = false;
    bool m_quoted = false;
};

} // namespace

void ParseDictDescriptionText(std::string_view text, DictDescription& description)
{
    DescriptionParser parser(description);
    LineSplitter(parser).Feed(text);
}

int ParseDictDescription(const char* path, DictDescription& description)
{
    HANDLE file = LdCreateFile(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    DescriptionParser parser(description);
    // Declared outside the loop so that a line cut at the end of one chunk is continued by the
    // next.
    LineSplitter splitter(parser);
    char chunk[kReadChunk];
    DWORD bytesRead = 0;
    // A read of zero bytes is the end of the file. A failed read ends the loop in the same way:
    // what was parsed so far stays and the result is 0.
    while (ReadFile(file, chunk, sizeof(chunk), &bytesRead, nullptr) && bytesRead > 0)
        splitter.Feed(std::string_view(chunk, bytesRead));
    CloseHandle(file);
    return 0;
}
