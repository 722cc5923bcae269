/*
 * Checks what a displayed entry hands to the outside: copied text, alphabetical moves, cursors and
 * clicks on its objects. SetUp shows "house" in a window and finds both the record drawn in its
 * body and the dictionary slot the entry id points to. The tests then change that slot or click at
 * positions read from the record's layout buffers, and look at the return codes, the output
 * buffers and the calls stored by the document and the listener. The layout is read only after
 * RunUntilIdle, and TearDown puts the slot's fields back.
 */
#include "tests/entryview/EntryDisplayFixture.h"

#include "engine/dict/DictionarySet.h"
#include "framework/base/CKvConfigFile.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <array>
#include <cstring>

namespace {

using entrytest::EntryDisplayTest;

class EntryCopyTest : public EntryDisplayTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_document->IsOpen());
        m_window = MakeWindow(CKvEntryWndSetup {}, 400, 300);
        ASSERT_NE(m_window, nullptr);
        m_house = m_document->Find(u"house");
        ASSERT_NE(m_house, 0u);
        m_window->DisplayEntry(m_house, 1);
        headless::RunUntilIdle();
        m_record = dynamic_cast<CKvPDKIEntry*>(m_window->GetBodyView()->GetEntryObject(0));
        ASSERT_NE(m_record, nullptr);
        m_set = DictGetSet(m_document->GetSlotTableIndex());
        ASSERT_NE(m_set, nullptr);
        // The entry id itself names its slot: bit 31 gives the first index and bits 24 to 30 the
        // second. An id of 0x85000010 would lead to Slot(1, 5).
        m_slot = m_set->Slot(int(m_house >> 31), int((m_house >> 24) & 0x7F));
        ASSERT_NE(m_slot, nullptr);
        // These three are saved straight after the null check, so a non-null m_slot in TearDown
        // means there are values to restore.
        m_kind = m_slot->kind;
        m_flags = m_slot->headerFlags;
        m_sound = m_slot->soundMedia;
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, and then the slot may not have
        // been found.
        if (m_slot) {
            userfixtures::SetSlotKind(*m_set, *m_slot, m_kind);
            m_slot->headerFlags = m_flags;
            m_slot->soundMedia = m_sound;
        }
    }
    // Selects the first selectable word of the entry by a click.
    std::u16string SelectFirstWord()
    {
        const EntryLayoutBuffers& buffers = *m_record->GetLayoutState().buffers;
        if (buffers.wordCount == 0)
            return {};
        const LayoutWordItem& item = buffers.words[0];
        // Two pixels in from the corner puts the click inside the word's box. No scroll offset is
        // subtracted, so the body has to be unscrolled.
        POINT point {item.x + 2, item.y + 2};
        ClientToScreen(m_window->GetBodyView()->GetSafeHwnd(), &point);
        headless::Click(point);
        headless::RunUntilIdle();
        return m_record->GetSelectionText();
    }

    CKvEntryWnd* m_window = nullptr;
    CKvPDKIEntry* m_record = nullptr;
    EntryId m_house = 0;
    DictionarySet* m_set = nullptr;
    DictionarySlot* m_slot = nullptr;
    char m_kind = 0;
    std::uint16_t m_flags = 0;
    std::uint8_t m_sound = 0;
};

TEST_F(EntryCopyTest, CopiesTheWholeEntryOnlyWhereItsDictionaryAllows)
{
    // The slot must start as '*' without the flag, so that the first case below is the state the
    // sample set opens with.
    ASSERT_EQ(m_slot->kind, kSlotData);
    ASSERT_EQ(m_slot->headerFlags & kDataHeaderFlagged, 0);
    struct Case {
        const char* what;
        char kind;
        std::uint16_t flags;
        bool copies;
    };
    const Case cases[] = {
        {"a '*' slot without the copy flag", kSlotData, 0, false},
        {"a '*' slot with the copy flag", kSlotData, kDataHeaderFlagged, true},
        {"a '+' slot", kSlotUser, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userfixtures::SetSlotKind(*m_set, *m_slot, c.kind);
        m_slot->headerFlags = c.flags;
        // The buffers are new and zeroed in each round, so text copied in one case cannot satisfy
        // the searches of the next.
        std::array<char, 4096> engine {};
        std::array<char, 4096> narrow {};
        std::array<WCHAR, 4096> wide {};
        // With false as the third argument the whole entry is asked for and no selection is
        // needed. A refusal is -1, a copy is 0.
        EXPECT_EQ(m_record->CopySelection(engine.data(), INT(engine.size()), false, 0),
            c.copies ? 0 : -1);
        EXPECT_EQ(m_record->CopySelectionNarrow(narrow.data(), INT(narrow.size()), false, 0),
            c.copies ? 0 : -1);
        EXPECT_EQ(m_record->CopySelectionWide(wide.data(), INT(wide.size()), false, 0),
            c.copies ? 0 : -1);
        if (!c.copies)
            continue;
        EXPECT_NE(std::string(engine.data()).find("house"), std::string::npos);
        EXPECT_NE(std::string(narrow.data()).find("house"), std::string::npos);
        EXPECT_NE(std::u16string(wide.data()).find(u"house"), std::u16string::npos);
        // 0x7F is the mark that starts a markup code in the entry text, so the wide copy must come
        // out without codes.
        EXPECT_EQ(std::u16string(wide.data()).find(char16_t(0x7F)), std::u16string::npos);
        // Small buffers: below 3 nothing, at 3 one unit and the terminator.
        std::array<char, 3> tiny {'x', 'x', 'x'};
        EXPECT_EQ(m_record->CopySelection(tiny.data(), 2, false, 0), -1);
        // The 'x' filling shows that a refused call leaves the buffer untouched.
        EXPECT_EQ(tiny[0], 'x');
        EXPECT_EQ(m_record->CopySelection(tiny.data(), 3, false, 0), 0);
        EXPECT_EQ(tiny[0], 0); // the size less two: room for the terminator only
        EXPECT_EQ(tiny[2], 'x');
        std::array<WCHAR, 3> tinyWide {u'x', u'x', u'x'};
        EXPECT_EQ(m_record->CopySelectionWide(tinyWide.data(), 2, false, 0), -1);
        EXPECT_EQ(m_record->CopySelectionWide(tinyWide.data(), 3, false, 0), 0);
        EXPECT_EQ(tinyWide[0], 0);
        EXPECT_EQ(tinyWide[2], u'x');
    }
}

// The slot keeps the state in which a whole copy is refused, yet copying a selection succeeds.
TEST_F(EntryCopyTest, CopiesTheSelectionWithARange)
{
    std::array<char, 64> engine {};
    // This must come before the click: with nothing selected, the call has to return -1.
    EXPECT_EQ(m_record->CopySelection(engine.data(), INT(engine.size()), true, 0), -1);
    const std::u16string word = SelectFirstWord();
    ASSERT_FALSE(word.empty());
    EXPECT_EQ(m_record->CopySelection(engine.data(), INT(engine.size()), true, 0), 0);
    // The word is narrowed unit by unit, which gives the right text only for characters that fit
    // in one char.
    EXPECT_EQ(std::string(engine.data()), std::string(word.begin(), word.end()));
    std::array<WCHAR, 64> wide {};
    EXPECT_EQ(m_record->CopySelectionWide(wide.data(), INT(wide.size()), true, 0), 0);
    EXPECT_EQ(std::u16string(wide.data()), word);
}

TEST_F(EntryCopyTest, TheWindowCopiesIntoThreeBuffersWithTheNoticeCut)
{
    // The first string is expected after the engine and narrow texts, the second after the wide
    // one, so they differ to show which was used.
    GetConfigFile()->SetString(u"strings", u"copyrightA", u" (c) narrow");
    GetConfigFile()->SetString(u"strings", u"copyrightU", u" (c) wide");
    const std::u16string word = SelectFirstWord();
    ASSERT_FALSE(word.empty());
    const std::string narrowWord(word.begin(), word.end());
    struct Case {
        const char* what;
        INT size;
        bool notice;
        std::string narrow;
        std::u16string wide;
    };
    // In the last case the size is the word plus 6: five units of notice, " (c) ", and the
    // terminator. A five-letter word gives 11, that is 5 + 5 + 1.
    const Case cases[] = {
        {"ample, no notice", 64, false, narrowWord, word},
        {"ample, with the notice", 64, true, narrowWord + " (c) narrow", word + u" (c) wide"},
        {"the notice cut by the size", INT(word.size()) + 6, true, narrowWord + " (c) ",
            word + u" (c) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with 'x' rather than zeros, so the strings compared below end correctly only if
        // Copy writes the terminator itself.
        std::vector<char> engine(std::size_t(c.size), 'x');
        std::vector<char> narrow(std::size_t(c.size), 'x');
        std::vector<WCHAR> wide(std::size_t(c.size), u'x');
        m_window->Copy(engine.data(), c.size, narrow.data(), c.size, wide.data(), c.size, c.notice);
        EXPECT_EQ(std::string(engine.data()), c.narrow);
        EXPECT_EQ(std::string(narrow.data()), c.narrow);
        EXPECT_EQ(std::u16string(wide.data()), c.wide);
    }
    // Absent buffers are skipped.
    m_window->Copy(nullptr, 0, nullptr, 0, nullptr, 0, true);
}

TEST_F(EntryCopyTest, MovesAlphabeticallyAndSetsTheCursorOverObjects)
{
    m_record->ShowPrevious();
    m_record->ShowNext();
    // The record passes each move to the current document, which stores the window that asked.
    ASSERT_EQ(m_document->previous.size(), 1u);
    ASSERT_EQ(m_document->next.size(), 1u);
    EXPECT_EQ(m_document->previous[0], m_window);
    EXPECT_EQ(m_document->next[0], m_window);

    // A link: the listener's cursor over it, the view's own elsewhere.
    m_window->SetText(entrytest::Markup(u"|d0|A{t=link;ent=x}|l1linked|l.|A. plain").c_str(), false);
    headless::RunUntilIdle();
    const EntryLayoutBuffers& buffers = *m_record->GetLayoutState().buffers;
    ASSERT_GE(buffers.objectCount, 1);
    const LayoutObjectItem& link = buffers.objects[0];
    EXPECT_TRUE(m_record->SetCursorAt(POINT {link.x + 1, link.y + 1}));
    ASSERT_FALSE(m_listener.cursorFlags.empty());
    EXPECT_EQ(m_listener.cursorFlags.back(), 0);
    // Predefined cursors are shared, so loading the same one again gives an equal handle.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    // The point is 200 pixels past the link's right edge on the same row, so only the horizontal
    // position takes it off the object.
    EXPECT_FALSE(m_record->SetCursorAt(POINT {link.x + link.width + 200, link.y + 1}));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(EntryCopyTest, ASoundIconAndALinkOfSampleEntriesReachTheListener)
{
    struct Case {
        const char* headword;
        INT kind;
        const char16_t* tag;
    };
    // The sample set opens without its sound container; with one the engine writes "w=1", which
    // makes the sound icon an item that can be clicked.
    m_slot->soundMedia = 1;
    const Case cases[] = {
        {"house", 21, u"|A{t=pron"},
        {"dwelling", 23, u"|A{t=link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headword);
        const std::string narrow = c.headword;
        const EntryId id = m_document->Find(std::u16string(narrow.begin(), narrow.end()));
        ASSERT_NE(id, 0u);
        // SetUp showed "house" before soundMedia was changed, so it has to be displayed again for
        // its text to be formed with the sound item.
        m_window->DisplayEntry(id, 1);
        headless::RunUntilIdle();
        const EntryLayoutBuffers& buffers = *m_record->GetLayoutState().buffers;
        const LayoutObjectItem* object = nullptr;
        // The loop does not stop at a match, so the last object of the wanted kind is the one
        // clicked.
        for (INT i = 0; i < buffers.objectCount; ++i)
            if (buffers.objects[i].kind == c.kind)
                object = &buffers.objects[i];
        ASSERT_NE(object, nullptr);
        // Cleared before the click, so that the count of one below belongs to this case alone.
        m_listener.activations.clear();
        POINT point {object->x + object->width / 2, object->y + object->height / 2};
        ClientToScreen(m_window->GetBodyView()->GetSafeHwnd(), &point);
        headless::Click(point);
        headless::RunUntilIdle();
        ASSERT_EQ(m_listener.activations.size(), 1u);
        EXPECT_EQ(m_listener.activations[0].kind, c.kind);
        // The record found in SetUp is expected to stay in use when the window moves on to another
        // entry.
        EXPECT_EQ(m_listener.activations[0].record, m_record);
        const std::u16string text = m_window->GetTextBuffer();
        const std::u16string tag = entrytest::Markup(c.tag);
        // The reported position is an index into the window's text buffer, at the code mark that
        // opens the object's tag. For the sound icon the nine units from there are compared.
        EXPECT_EQ(text.substr(std::size_t(m_listener.activations[0].position), tag.size()), tag);
        headless::Advance(1000);
    }
    // The sound icon's picture came from the listener, asked as "pro2" unless the entry says
    // "w=1".
    EXPECT_FALSE(m_listener.images.empty());
}

} // namespace
