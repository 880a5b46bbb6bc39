// Handle tables: kinds never mix, 0 is never handed out, freed handles are not reused soon.
#include "kernel/handle_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using w16::HandleKind;
using w16::HandleTable;

// Adds, finds and removes integers in handle tables of various kinds, checking the handle values
// given out. Add returns a handle that Find resolves to the stored object until Remove frees it,
// and a handle that does not resolve gives a null pointer. Each test builds its own tables, so no
// state passes between them.
TEST(HandleTable, HandleOfAnotherKindIsNotFound) {
    HandleTable<int> windows(HandleKind::Window);
    HandleTable<int> brushes(HandleKind::Gdi);
    WORD window = windows.Add(std::make_unique<int>(1));
    WORD brush = brushes.Add(std::make_unique<int>(2));
    ASSERT_NE(window, 0);
    ASSERT_NE(brush, 0);
    EXPECT_EQ(windows.Find(brush), nullptr);
    EXPECT_EQ(brushes.Find(window), nullptr);
    EXPECT_EQ(*windows.Find(window), 1);
    EXPECT_EQ(windows.Find(0), nullptr);
}

TEST(HandleTable, FreedHandleIsNotReusedUntilEverySlotWasUsed) {
    HandleTable<int> table(HandleKind::Global);
    WORD first = table.Add(std::make_unique<int>(0));
    ASSERT_TRUE(table.Remove(first));
    EXPECT_EQ(table.Find(first), nullptr);
    std::set<WORD> seen;
    // The first handle used one slot, so kSlots - 1 further allocations can each take a fresh one,
    // although every handle is freed at once.
    for (int i = 0; i < HandleTable<int>::kSlots - 1; ++i) {
        WORD h = table.Add(std::make_unique<int>(i));
        ASSERT_NE(h, first) << "reused after " << i << " allocations";
        seen.insert(h);
        table.Remove(h);
    }
    // A set drops duplicates, so this size proves that all the handles differed.
    EXPECT_EQ(seen.size(), HandleTable<int>::kSlots - 1u);
}

TEST(HandleTable, FullTableGivesZero) {
    HandleTable<int> table(HandleKind::Dc);
    for (int i = 0; i < HandleTable<int>::kSlots; ++i)
        ASSERT_NE(table.Add(std::make_unique<int>(i)), 0);
    // Every slot is still occupied, so Add reports failure with 0, and the count below shows that
    // nothing was stored.
    EXPECT_EQ(table.Add(std::make_unique<int>(-1)), 0);
    EXPECT_EQ(table.Count(), static_cast<std::size_t>(HandleTable<int>::kSlots));
}

}  // namespace
