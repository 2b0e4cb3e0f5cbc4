// The recent-files list and the History menu's clicks.
#include "files/history.h"

#include <gtest/gtest.h>

using mQV4IMPORT::HistoryList;

namespace {

// The folder part matters: captions are expected to drop it, while entries keep the full path.
std::string doc(int i) {
    return "/home/u/data/doc" + std::to_string(i) + ".hbr";
}

TEST(History, KeepsTenNewestFirst) {
    HistoryList h;
    for (int i = 1; i <= 11; ++i) h.add(doc(i));
    ASSERT_EQ(h.entries.size(), 10u);
    EXPECT_EQ(h.entries.front(), doc(11));
    EXPECT_EQ(h.entries.back(), doc(2));  // the eleventh pushed the first out
    auto captions = h.captions();
    EXPECT_EQ(captions[0], "1. doc11.hbr");
    EXPECT_EQ(captions[9], "10. doc2.hbr");
}

TEST(History, ReopeningMovesToTopAndKeepsTheOthersInOrder) {
    HistoryList h;
    for (int i = 1; i <= 5; ++i) h.add(doc(i));
    // The list stands at 5, 4, 3, 2, 1, so the third entry moves up instead of being added twice.
    h.add(doc(3));  // entry 3
    EXPECT_EQ(h.entries, (std::vector<std::string>{doc(3), doc(5), doc(4), doc(2), doc(1)}));
    // An empty path is ignored, so the count stays at five.
    h.add("");
    EXPECT_EQ(h.entries.size(), 5u);
    h.add("/HOME/U/DATA/DOC3.HBR");  // letter case makes another entry
    EXPECT_EQ(h.entries.size(), 6u);
}

TEST(History, ClickOpensExistingDropsMissingAndClears) {
    HistoryList h;
    for (int i = 1; i <= 3; ++i) h.add(doc(i));
    std::vector<std::string> opened;
    // Stands in for the disk, so no real files are needed; only doc2 counts as missing.
    auto exists = [](const std::string& p) { return p != doc(2); };
    auto open = [&](const std::string& p) { opened.push_back(p); };

    // Across these clicks the result is true just when the list changed; opening the top entry
    // leaves it as it was.
    EXPECT_FALSE(h.click(0, exists, open));
    EXPECT_EQ(opened, std::vector<std::string>{doc(3)});
    EXPECT_TRUE(h.click(1, exists, open));  // doc2 has gone
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(h.entries, (std::vector<std::string>{doc(3), doc(1)}));
    EXPECT_FALSE(h.click(9, exists, open));   // no such entry
    EXPECT_FALSE(h.click(10, exists, open));  // the separator
    EXPECT_TRUE(h.click(11, exists, open));   // Clear History
    EXPECT_TRUE(h.entries.empty());
    // Clearing an already empty list changes nothing, hence false.
    EXPECT_FALSE(h.click(11, exists, open));
}

}  // namespace

namespace {
TEST(History, StoredListIsTakenWithTheSameRules) {
    HistoryList h;
    // Stored order is already newest first: the blank and the second doc1 are skipped, and the
    // limit of ten then cuts off doc11 and doc12.
    std::vector<std::string> stored{doc(1), "", doc(2), doc(1)};
    for (int i = 3; i <= 12; ++i) stored.push_back(doc(i));
    h.assign(stored);
    ASSERT_EQ(h.entries.size(), 10u);
    EXPECT_EQ(h.entries[0], doc(1));
    EXPECT_EQ(h.entries[1], doc(2));
    EXPECT_EQ(h.entries[9], doc(10));
}
}  // namespace
