// A typed word's full-text hits in the application: the lookup leaves them until they are read,
// and the results list still shows them, the same entries in the same order as when the lookup
// evaluated them at once, as does the entry shown with its marks.

#include "app/document/PdkDoc.h"
#include "engine/search/DictContext.h"
#include "engine/search/WordSearch.h"
#include "tests/app/document/PdkDocFixture.h"
#include "toolkit/lists/CKvTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdkdoctest {
namespace {

class TypedHits : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }

    // The texts of the results tree's rows, depth first.
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        CKvTree* tree = m_parts.findTree;
        const auto walk = [&](auto&& self, KvTreeNode node) -> void {
            for (KvTreeNode child = tree->GetFirstChild(node); child;
                 child = tree->GetNextSibling(child)) {
                WCHAR text[512] = {};
                tree->GetItemText(child, text, 512);
                rows.emplace_back(text);
                self(self, child);
            }
        };
        walk(walk, kTreeNodeRoot);
        return rows;
    }

    std::vector<std::u16string> HitRows()
    {
        m_document->InsertResultItems(m_parts.findTree, kTreeNodeRoot, nullptr, 0,
            CPdkDoc::kInsertEmptyFirst | CPdkDoc::kInsertCurrentHits);
        return Rows();
    }

    std::u16string EntryText()
    {
        const CKvBaseEntryWnd* window = m_parts.dictEntry;
        return std::u16string(window->GetTextBuffer(), window->GetTextBufferLength());
    }
};

TEST_F(TypedHits, TheResultsListShowsTheHitsOfATypedWordAsWhenEvaluatedAtOnce)
{
    ASSERT_TRUE(m_parts.findTree);
    ASSERT_TRUE(m_parts.dictEntry);
    DictContext& context = m_document->GetOptions().context;
    int listed = 0;
    for (const std::u16string word : {u"house", u"home", u"river", u"Haus"}) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        const std::uint8_t direction = context.direction;
        m_document->FindWordIn(word.c_str(), 0, nullptr);
        const EntryId shown = m_parts.dictEntry->GetEntryIndex();
        const std::u16string entry = EntryText();
        const std::vector<std::u16string> rows = HitRows();
        // The same word with its hits evaluated during the lookup.
        context.direction = direction;
        std::vector<std::uint32_t> ids;
        DictSearchWord(context, word, kSearchEachWord, ids);
        EXPECT_EQ(context.pendingHits, nullptr);
        EXPECT_EQ(HitRows(), rows);
        m_document->ShowEntry(shown, 0, -1, m_parts.dictEntry);
        EXPECT_EQ(EntryText(), entry);
        listed += rows.empty() ? 0 : 1;
    }
    EXPECT_GE(listed, 3);
}

} // namespace
} // namespace pdkdoctest
