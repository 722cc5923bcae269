// The word list's virtual model over the sample set, and the user lists' caseless comparison.

#include "app/models/CPdkListDataModel.h"
#include "app/models/CPdkWordListModel.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "tests/app/models/AppModelsFixture.h"
#include "tests/entryview/EntryDisplayFixture.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace apptest {
namespace {

// Checks a list model that holds no texts itself but works out its rows from the current
// document's dictionary set. The fixture opens a sample document without making it current, so a
// test first passes it to SetCurrent, then picks a direction and compares entry ids, rows and
// texts in both directions. The document logs its headword reads in headwordCalls, which the tests
// clear before a step and count after it to see how much the model reads. The last test needs no
// document: it checks the comparison of a list model that stores its own items.
class WordListModel : public AppModelsTest {
protected:
    WordListModel()
    {
        document = std::make_unique<entrytest::SampleDocument>();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and so
        // cannot stand in a constructor.
        EXPECT_TRUE(document->IsOpen());
    }
    ~WordListModel() override
    {
        // The current document is cleared before the object is freed, so the global never points
        // at a dead document. The model is a member and outlives this body, by which time there is
        // no current document left for it to use.
        CKvDictDocumentI::SetCurrent(nullptr);
        document.reset();
    }

    std::u16string Row(INT row)
    {
        // A null buffer of size 0 asks for the model's own text pointer. Null means there is no
        // such row, and it has to be replaced because a string cannot be built from a null
        // pointer.
        const WCHAR* text = model.GetItemText(row, nullptr, 0);
        return text ? text : u"<none>";
    }
    // The entry count of the first dictionary of a direction in the sample set.
    INT EntriesOf(int direction)
    {
        DictionarySet* set = DictGetSet(document->GetSlotTableIndex());
        // Without a set the answer is -1, which no row count equals, so the comparison fails
        // instead of passing by chance.
        return set ? INT(set->Slot(direction, 0)->entryCount) : -1;
    }

    std::unique_ptr<entrytest::SampleDocument> document;
    CPdkWordListModel model;
};

TEST_F(WordListModel, EmptyWithoutADocument)
{
    EXPECT_EQ(model.GetCount(), 0);
    EXPECT_EQ(model.GetItemText(0, nullptr, 0), nullptr);
    // Filled beforehand so that the check of buffer[0] proves the failing call itself empties the
    // buffer.
    WCHAR buffer[8] = u"junk";
    EXPECT_EQ(model.GetItemText(0, buffer, 8), nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(model.GetItemTextLength(0), -1);
    EXPECT_EQ(model.FindItem(-1, u"house", true, nullptr), -1);
    EXPECT_EQ(model.GetItemFlag(0), 0);
    // The fixture's document is open but not current, and the model must not reach it.
    EXPECT_TRUE(document->headwordCalls.empty());
}

TEST_F(WordListModel, CountsAndRowsOfEachDirectionInTheEnginesOrder)
{
    CKvDictDocumentI::SetCurrent(document.get());
    struct Case {
        INT direction;
        std::vector<std::u16string> wordsInOrder;
    };
    const Case cases[] = {
        {0, {u"apple", u"arm", u"house", u"reference", u"run"}},
        {1, {u"Apfel", u"Haus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        model.SetDirection(c.direction);
        // The model and the document's options each hold a direction of their own, so both are
        // switched together.
        document->m_options.context.direction = std::uint8_t(c.direction);
        // Cleared for each direction, since the read counts below cover this pass alone.
        document->headwordCalls.clear();
        const INT count = model.GetCount();
        EXPECT_EQ(count, EntriesOf(c.direction));
        EXPECT_GT(count, 10);
        EXPECT_TRUE(document->headwordCalls.empty()) << "counting reads no headword";
        INT previousRow = -1;
        for (const std::u16string& word : c.wordsInOrder) {
            SCOPED_TRACE(std::string(word.begin(), word.end()));
            const EntryId id = document->Find(word);
            ASSERT_NE(id, 0u);
            const INT row = model.RowOfEntry(id);
            ASSERT_GE(row, 0);
            EXPECT_EQ(model.EntryOfRow(row), id);
            EXPECT_EQ(Row(row), word);
            EXPECT_EQ(model.GetItemTextLength(row), INT(word.size()));
            EXPECT_GT(row, previousRow) << "rows follow the index";
            previousRow = row;
            EXPECT_EQ(model.FindItem(-1, word.c_str(), true, nullptr), row);
        }
        // Row and GetItemTextLength read one headword each, so five words give 10 reads and two
        // words give 4. Finding a word and turning ids into rows or back therefore add none. This
        // check must stay ahead of the Row calls below, which read more.
        EXPECT_EQ(document->headwordCalls.size(), c.wordsInOrder.size() * 2)
            << "one headword for each row read, none kept";
        // The first row is the dictionary's title page: it shows the dictionary's name.
        EXPECT_EQ(Row(0).rfind(u"Sample dictionary", 0), 0u) << toolkittest::Narrow(Row(0).c_str());
        EXPECT_NE(Row(count - 1), u"<none>");
        EXPECT_EQ(Row(count), u"<none>");
        EXPECT_EQ(Row(-1), u"<none>");
        EXPECT_EQ(model.GetItemFlag(count - 1), 1);
        EXPECT_EQ(model.GetItemFlag(count), 0);
    }
    // Ids the list does not show: the other direction, a special entry, nothing.
    model.SetDirection(0);
    EXPECT_EQ(model.RowOfEntry(EntryIdMake(1, 0, 3)), -1);
    EXPECT_EQ(model.RowOfEntry(kEntrySpecial | 5), -1);
    EXPECT_EQ(model.RowOfEntry(0), -1);
    // Rows here are the entry numbers 0 to count - 1 of a single slot, so the count itself is the
    // first number past the end.
    EXPECT_EQ(model.RowOfEntry(EntryIdMake(0, 0, std::uint32_t(model.GetCount()))), -1);
    EXPECT_EQ(model.EntryOfRow(model.GetCount()), 0u);
}

// A dictionary written as several parts (the FreeDict set: each direction three runs of its
// headwords, each a slot of the same title) is listed whole: the parts one after the other,
// without their title pages, every headword of every part at its row and found by its text.
class WordListModelOverParts : public AppModelsTest { };

TEST_F(WordListModelOverParts, EveryPartIsListedInItsTurn)
{
    entrytest::SampleDocument document(PDK_FREEDICT_FIXTURE_FOLDER);
    ASSERT_TRUE(document.IsOpen());
    CKvDictDocumentI::SetCurrent(&document);
    // Declared after the document and so destroyed before it, also when a fatal assertion leaves
    // the test early. The document is no longer current by the time it goes.
    struct Current {
        ~Current() { CKvDictDocumentI::SetCurrent(nullptr); }
    } current;
    CPdkWordListModel model;
    DictionarySet* set = DictGetSet(document.GetSlotTableIndex());
    ASSERT_TRUE(set);
    for (INT direction = 0; direction < 2; ++direction) {
        SCOPED_TRACE(direction);
        model.SetDirection(direction);
        document.m_options.context.direction = std::uint8_t(direction);
        INT headwords = 0;
        INT previousRow = -1;
        std::vector<int> slots;
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot)
            if (const DictionarySlot* part = set->Slot(direction, slot);
                part && part->kind == kSlotData)
                slots.push_back(slot);
        // Fatal, because slots.front() and slots[1] are used below.
        ASSERT_EQ(slots.size(), 3u);
        for (const int slot : slots) {
            const DictionarySlot* part = set->Slot(direction, slot);
            // The first part counts in full, and a later one without its title page: parts of 10,
            // 8 and 6 entries would give 10 + 7 + 5 = 22 rows. The lower bound of 0 keeps an empty
            // later part from taking a row away.
            headwords += std::max(INT(part->entryCount) - (slot != slots.front() ? 1 : 0), 0);
            std::set<std::uint32_t> numbers;
            // Samples the first, middle and last headword. In a small part these coincide: 3
            // entries give 1, 1 and 2, and the set keeps 1 and 2, as a repeated number would fail
            // the rising row check. For an empty part entryCount - 1 wraps round, and the range
            // test drops it.
            for (const std::uint32_t number : {1u, part->entryCount / 2, part->entryCount - 1})
                if (number >= 1 && number < part->entryCount)
                    numbers.insert(number);
            for (const std::uint32_t number : numbers) {
                const EntryId id = EntryIdMake(direction, slot, number);
                const INT row = model.RowOfEntry(id);
                // previousRow carries over from one slot to the next, so this also proves that a
                // part's rows come after those of the part before it.
                ASSERT_GT(row, previousRow) << slot << ":" << number;
                previousRow = row;
                EXPECT_EQ(model.EntryOfRow(row), id);
                WCHAR headword[CPdkWordListModel::kHeadwordSize] = {};
                document.GetHeadword(headword, CPdkWordListModel::kHeadwordSize, INT(id));
                EXPECT_EQ(std::u16string(model.GetItemText(row, nullptr, 0)), headword);
            }
            if (slot != slots.front()) {
                EXPECT_EQ(model.RowOfEntry(EntryIdMake(direction, slot, 0)), -1)
                    << "a later part's title page is no row";
            }
        }
        EXPECT_EQ(model.GetCount(), headwords);
        EXPECT_EQ(model.EntryOfRow(model.GetCount()), 0u);
        // A headword of the middle part is found in its part.
        const DictionarySlot* middle = set->Slot(direction, slots[1]);
        const EntryId id = EntryIdMake(direction, slots[1], middle->entryCount / 2);
        WCHAR headword[CPdkWordListModel::kHeadwordSize] = {};
        document.GetHeadword(headword, CPdkWordListModel::kHeadwordSize, INT(id));
        const INT found = model.FindItem(-1, headword, true, nullptr);
        // Only the slot is compared, so another entry of that part with the same headword would do
        // as well.
        EXPECT_EQ(EntryIdDecode(model.EntryOfRow(found)).slot, std::uint32_t(slots[1]))
            << "found in the middle part";
    }
}

TEST_F(WordListModel, NearestRowsCopiesAndAFixedContent)
{
    CKvDictDocumentI::SetCurrent(document.get());
    const INT house = model.RowOfEntry(document->Find(u"house"));
    ASSERT_GE(house, 0);
    INT equal = 0;
    // The first headword under the deepest place of the index the word reaches.
    EXPECT_EQ(model.FindItem(-1, u"housf", true, &equal), house);
    // Set to 1 although the row reads "house" and not "housf", so it does not mean that the texts
    // are the same.
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(model.FindItem(-1, u"hous", true, nullptr), house);
    // equal still holds 1 from the search above, so the 0 below shows that a failed search writes
    // it too.
    EXPECT_EQ(model.FindItem(-1, u"", true, &equal), -1);
    EXPECT_EQ(equal, 0);
    const INT far = model.FindItem(-1, u"zzzzzz", true, nullptr);
    EXPECT_GE(far, 0);
    EXPECT_LT(far, model.GetCount());
    // A word past the last headword lands on the last row, one whose first letter no headword
    // has on the first headword after it.
    EXPECT_EQ(far, model.GetCount() - 1);
    EXPECT_EQ(model.FindItem(-1, u"jump", true, nullptr), model.RowOfEntry(document->Find(u"key")));

    // Room for two letters and the terminator, so "house" is cut to "ho" and the call still
    // succeeds.
    WCHAR shortBuffer[3] = {};
    EXPECT_NE(model.GetItemText(house, shortBuffer, 3), nullptr);
    EXPECT_EQ(std::u16string(shortBuffer), u"ho");

    const INT count = model.GetCount();
    // The rows come from the dictionary, so attempts to change them have no effect: adding answers
    // -1, setting a text answers false, and after both removals the count and the text are as
    // before.
    EXPECT_EQ(model.AddItem(u"extra", new CKvNumListDataItem(1), 0), -1);
    model.SetItemData(house, new CKvNumListDataItem(2));
    EXPECT_EQ(model.GetItemData(house), nullptr);
    EXPECT_FALSE(model.SetItemText(house, u"changed"));
    model.RemoveItem(house);
    model.RemoveAll();
    EXPECT_EQ(model.GetCount(), count);
    EXPECT_EQ(Row(house), u"house");

    // Closed set: nothing to show.
    CKvDictDocumentI::SetCurrent(nullptr);
    EXPECT_EQ(model.GetCount(), 0);
}

TEST_F(WordListModel, AListReadsOnlyTheRowsItPaints)
{
    CKvDictDocumentI::SetCurrent(document.get());
    toolkittest::TestFrame* frame = toolkittest::MakeFrame(u"frame", 300, 200);
    ASSERT_NE(frame, nullptr);
    auto* list = new CKvListExt(3232, 3, 0);
    ASSERT_TRUE(list->Create(RECT {0, 0, 200, 100}, frame, WS_CHILD | WS_VISIBLE));
    list->SetModel(new CPdkWordListModel());
    list->SetRowHeight(20);
    list->UpdateScrollRanges();
    // Cleared after the set-up, so that only the reads made by painting are counted.
    document->headwordCalls.clear();
    UpdateWindow(list->GetRowArea()->GetSafeHwnd());
    headless::RunUntilIdle();
    const std::size_t painted = document->headwordCalls.size();
    EXPECT_GT(painted, 0u);
    // Allows two reads a row and one row more than the visible ones: 5 visible rows would allow 2
    // * 6 = 12.
    EXPECT_LE(painted, 2u * std::size_t(list->GetVisibleRows() + 1)) << "of 172 rows";

    // The new word's row is selected and brought to the middle of the list.
    const EntryId run = document->Find(u"run");
    auto* model = static_cast<CPdkWordListModel*>(list->GetModel());
    const INT row = CPdkWordListModel::SelectEntryRow(list, run);
    EXPECT_EQ(row, model->RowOfEntry(run));
    EXPECT_EQ(list->GetSelectedIndex(), row);
    // With 5 visible rows, row 100 would put row 98 at the top, as 5 / 2 rounds down to 2.
    EXPECT_EQ(list->GetTopIndex(), row - list->GetVisibleRows() / 2);
    WCHAR text[32] = {};
    list->GetItemText(list->GetSelectedIndex(), text, 32);
    EXPECT_EQ(std::u16string(text), u"run");
    // An entry of the other direction has no row here. The call then also clears the earlier
    // selection, as the next check shows.
    EXPECT_EQ(CPdkWordListModel::SelectEntryRow(list, EntryIdMake(1, 0, 2)), -1);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(CPdkWordListModel::SelectEntryRow(nullptr, run), -1);
    frame->DestroyWindow();
}

TEST(UserListModel, ComparesWithoutRegardToCase)
{
    CPdkListDataModel model;
    EXPECT_EQ(model.GetInitialCapacity(), 100);
    EXPECT_EQ(model.GetGrowthStep(), 10);
    model.AddItem(u"Stra\u00DFe", nullptr, -1);
    model.AddItem(u"\u00C4PFEL", nullptr, -1);
    model.AddItem(u"\u0414\u043E\u043C", nullptr, -1);
    struct Case {
        INT index;
        const WCHAR* text;
        int sign;
    };
    // The index is the order of adding. The sign is that of the item against the text: "Straße" is
    // a prefix of "Straßen" and sorts before it, while a null text sorts before the item.
    const Case cases[] = {
        {0, u"stra\u00DFe", 0},
        {0, u"STRA\u00DFE", 0},
        {0, u"strasse", 1}, // U+00DF sorts after "s"
        {0, u"Strand", 1},
        {0, u"Stra\u00DFen", -1},
        {1, u"\u00E4pfel", 0},
        {1, u"apfel", 1},
        {2, u"\u0434\u043E\u043C", 0},
        {2, u"\u0434\u043E\u043C\u0430", -1},
        {5, u"", 0}, // no item: the empty text
        {5, u"a", -1},
        {0, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const INT result = model.CompareItem(c.index, c.text, 0);
        // Reduces the result to -1, 0 or 1, since only its sign matters here.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
    // Folding is no fixed offset: this letter drops to U+00FF, U+0141 moves by 1 and U+0401 by
    // 0x50. U+00D7 is the multiplication sign among the capitals and must stay, as adding 0x20
    // would turn it into the division sign.
    EXPECT_EQ(CPdkListDataModel::FoldCase(u'\u0178'), u'\u00FF');
    EXPECT_EQ(CPdkListDataModel::FoldCase(u'\u00D7'), u'\u00D7');
    EXPECT_EQ(CPdkListDataModel::FoldCase(u'\u0141'), u'\u0142');
    EXPECT_EQ(CPdkListDataModel::FoldCase(u'\u0401'), u'\u0451');
}

} // namespace
} // namespace apptest
