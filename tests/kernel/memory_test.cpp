// Global memory: contents across resizing, lock counts, handles from pointers, the heap
// limit, and the debug kernel's moves, poison, reports and leak listing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/kernel_state.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

using w16::kernel::Memory;
using w16::kernel::TheKernel;

// Exercises the movable global heap through the Windows calls a program makes, with the kernel
// object beside them to force moves and read reports. A test gets a handle, locks it for a
// pointer, and checks what a resize, move or free does to both: the handle stays good while the
// address may change. Sizes round up to 16, so the expected figures can exceed the requested ones.
// A derived fixture passes smaller limits through the constructor.
class MemoryTest : public ::testing::Test {
  protected:
    explicit MemoryTest(w16::Settings settings = w16test::TestSettings(""))
        : platform(std::move(settings)) {}
    // rfind from position 0 can match only at the start, so this tests a prefix; with no reports
    // it gives false.
    bool LastReportStartsWith(const std::string& text) const {
        const auto& reports = TheKernel().debug().reports();
        return !reports.empty() && reports.back().rfind(text, 0) == 0;
    }
    w16test::TestSystem platform;
};

TEST_F(MemoryTest, ReAllocKeepsContentsAndZeroFillsGrowth) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 10);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    std::memset(p, 0xAB, GlobalSize(h));
    GlobalUnlock(h);
    // The block is unlocked, so growth may put it elsewhere: the handle must come back unchanged,
    // but the pointer has to be fetched again. 1000 rounds up to 1008.
    ASSERT_EQ(GlobalReAlloc(h, 1000, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 1008u);
    p = static_cast<BYTE*>(GlobalLock(h));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0xAB) << i;
    for (int i = 16; i < 1008; ++i) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    // A locked block shrinks and grows again in place; the old bytes must not come back.
    p = static_cast<BYTE*>(GlobalLock(h));
    std::memset(p, 0xAB, GlobalSize(h));
    // Shrinking to 4 leaves 16 bytes, so bytes 16 to 31, filled with 0xAB just above, must read as
    // zero once the block grows to 32.
    ASSERT_EQ(GlobalReAlloc(h, 4, 0), h);
    EXPECT_EQ(GlobalSize(h), 16u);
    ASSERT_EQ(GlobalReAlloc(h, 32, 0), h);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(p[15], 0xAB);
    EXPECT_EQ(p[16], 0);
    EXPECT_EQ(p[31], 0);
    GlobalUnlock(h);
    // A second unlock, because the address check above took a second lock; with one left,
    // GlobalFree would refuse.
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(MemoryTest, LockCountsAndHandleFromAnyPointerInside) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    auto* first = static_cast<BYTE*>(GlobalLock(h));
    auto* second = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[99], 0);
    EXPECT_EQ(GlobalHandle(first), h);
    EXPECT_EQ(GlobalHandle(first + 99), h);
    // 100 rounds up to 112, and the address 112 bytes in is the first one outside the block.
    EXPECT_EQ(GlobalHandle(first + GlobalSize(h)), 0);
    EXPECT_EQ(GlobalFree(h), h) << "a locked block is not freed";
    // Count 2 to 1 gives true, 1 to 0 gives false; the third call has nothing to release and gives
    // false too, so only the report tells it apart.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_TRUE(LastReportStartsWith("GlobalUnlock: block"));
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(MemoryTest, FixedBlocksNeverMove) {
    HGLOBAL fixed = GlobalAlloc(GPTR, 64);
    auto* p = static_cast<BYTE*>(GlobalLock(fixed));
    GlobalUnlock(fixed);
    TheKernel().memory().MoveUnlockedBlocks();
    EXPECT_EQ(GlobalLock(fixed), p);
    EXPECT_EQ(GlobalReAlloc(fixed, 4096, 0), 0) << "a fixed block cannot grow out of place";
    EXPECT_EQ(GlobalReAlloc(fixed, 32, 0), fixed);
    EXPECT_EQ(GlobalLock(fixed), p);
    // GMEM_MODIFY changes the attributes alone, so the size of 0 does not discard the block.
    EXPECT_EQ(GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE), fixed);
    TheKernel().memory().MoveUnlockedBlocks();
    EXPECT_NE(GlobalLock(fixed), p) << "made movable, it moves like any other";
    GlobalUnlock(fixed);
    GlobalFree(fixed);
}

TEST_F(MemoryTest, ZeroHandleAndFreedHandleAreRefusedAndReported) {
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_TRUE(LastReportStartsWith("GlobalLock: invalid handle 0x0000"));
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(h), 0);
    // Nothing is allocated after the free, so the number cannot have passed to a new block.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_TRUE(LastReportStartsWith("GlobalLock: invalid handle"));
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalHandle(nullptr), 0);
}

TEST_F(MemoryTest, EmptyMovableBlockIsDiscardedUntilReAllocated) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);
    // 20 rounds up to 32, and the last byte is zero though the flags ask for no zero fill.
    ASSERT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE), h);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[31], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    GlobalFree(h);
}

TEST_F(MemoryTest, HmemcpyCopiesOverlappingRanges) {
    char text[] = "abcdef";
    // Copying upward byte by byte would smear the first letter into "aaaaaf"; the overlap has to
    // be handled as memmove does.
    hmemcpy(text + 1, text, 4);
    EXPECT_STREQ(text, "aabcdf");
    hmemcpy(nullptr, text, 4);
    hmemcpy(text, text + 1, -1);
    EXPECT_STREQ(text, "aabcdf");
}

class LimitedHeapTest : public MemoryTest {
  protected:
    // Static because it runs to make the base's argument, before the object exists. The heap holds
    // 1048576 bytes and a block at most 524288, so two of the largest blocks fill it.
    static w16::Settings Limited() {
        w16::Settings settings = w16test::TestSettings("");
        settings.heapLimit = 1 << 20;
        settings.blockLimit = 512 << 10;
        return settings;
    }
    LimitedHeapTest() : MemoryTest(Limited()) {}
};

TEST_F(LimitedHeapTest, AllocationPastEitherLimitFails) {
    EXPECT_EQ(GlobalAlloc(GHND, (512 << 10) + 1), 0);
    // Rounding this up to 16 in 32 bits would wrap to 0 and look like a tiny request.
    EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFFu), 0);
    HGLOBAL a = GlobalAlloc(GHND, 512 << 10);
    HGLOBAL b = GlobalAlloc(GHND, 512 << 10);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(GlobalAlloc(GHND, 16), 0) << "the heap is full";
    EXPECT_EQ(GlobalReAlloc(b, 0xFFFFFFF0u, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(b), 512u << 10) << "a failed resize leaves the block alone";
    GlobalFree(a);
    HGLOBAL c = GlobalAlloc(GHND, 16);
    EXPECT_NE(c, 0);
    GlobalFree(b);
    GlobalFree(c);
}

TEST_F(MemoryTest, DebugKernelPoisonsPointerKeptPastUnlock) {
    HGLOBAL h = GlobalAlloc(GHND, 32);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    std::memset(p, 0x11, 32);
    GlobalUnlock(h);
    TheKernel().memory().MoveUnlockedBlocks();
    // The stale pointer still points at memory the heap keeps, now filled with poison.
    EXPECT_EQ(p[0], Memory::kPoison);
    EXPECT_EQ(p[31], Memory::kPoison);
    auto* moved = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_NE(moved, p);
    EXPECT_EQ(moved[0], 0x11);
    // A locked block stays where it is.
    TheKernel().memory().MoveUnlockedBlocks();
    EXPECT_EQ(GlobalLock(h), moved);
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(moved[5], Memory::kPoison) << "freed memory is poisoned too";
}

// The move reaches every unlocked movable block however the block became one, and only
// those: blocks freed, locked, fixed or discarded stay as they are.
TEST_F(MemoryTest, MoveReachesExactlyTheUnlockedMovableBlocks) {
    // What one block should do in the move: its address beforehand, whether that should change,
    // and whether a lock must be dropped at the end.
    struct Kept {
        HGLOBAL handle;
        BYTE* at;
        bool moves;
        bool locked;  // a movable block left locked
    };
    std::vector<Kept> kept;
    // Locks the block to learn its address and marks its first byte with its index plus 1. Only
    // blocks expected to move are unlocked again; for the other movable ones the lock left behind
    // is what holds them in place.
    auto keep = [&](HGLOBAL h, bool moves, bool locked) {
        auto* p = static_cast<BYTE*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        p[0] = static_cast<BYTE>(kept.size() + 1);
        kept.push_back({h, p, moves, locked});
        if (moves)
            GlobalUnlock(h);
    };
    std::vector<HGLOBAL> freed;
    for (int i = 0; i < 40; ++i) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16 + i);
        if (i % 3 == 0) {
            freed.push_back(h);
            continue;
        }
        keep(h, i % 3 == 1, i % 3 == 2);
    }
    for (HGLOBAL h : freed) EXPECT_EQ(GlobalFree(h), 0);
    HGLOBAL fixed = GlobalAlloc(GPTR, 32);
    keep(fixed, false, false);
    HGLOBAL madeMovable = GlobalAlloc(GPTR, 32);
    keep(madeMovable, false, false);  // locking a fixed block counts nothing
    // Corrected after keep has run, since the block turns movable only on the next line. It has no
    // lock count, so the move must reach it.
    kept.back().moves = true;
    EXPECT_EQ(GlobalReAlloc(madeMovable, 0, GMEM_MODIFY | GMEM_MOVEABLE), madeMovable);
    HGLOBAL discarded = GlobalAlloc(GMEM_MOVEABLE, 0);

    TheKernel().memory().MoveUnlockedBlocks();
    for (const Kept& k : kept) {
        auto* now = static_cast<BYTE*>(GlobalLock(k.handle));
        EXPECT_EQ(now != k.at, k.moves) << std::hex << k.handle;
        // The position in kept recovers the mark keep wrote: the first entry carries 1.
        EXPECT_EQ(now[0], static_cast<BYTE>(&k - kept.data() + 1)) << "contents move along";
        if (k.moves) {
            EXPECT_EQ(k.at[0], Memory::kPoison) << "the place left is poisoned";
        }
        GlobalUnlock(k.handle);
    }
    EXPECT_EQ(GlobalLock(discarded), nullptr);
    for (const Kept& k : kept) {
        // This drops the lock keep left; without it GlobalFree would return the handle.
        if (k.locked)
            GlobalUnlock(k.handle);
        EXPECT_EQ(GlobalFree(k.handle), 0);
    }
    GlobalFree(discarded);
    EXPECT_TRUE(platform.system().LiveObjects().empty());
}

TEST_F(MemoryTest, LeakedBlockIsListed) {
    HGLOBAL h = GlobalAlloc(GHND, 40);
    GlobalLock(h);
    auto live = platform.system().LiveObjects();
    ASSERT_EQ(live.size(), 1u);
    char handle[8];
    std::snprintf(handle, sizeof handle, "0x%04X", h);
    EXPECT_NE(live[0].find(handle), std::string::npos) << live[0];
    EXPECT_NE(live[0].find("48 bytes"), std::string::npos) << live[0];
    EXPECT_NE(live[0].find("lock count 1"), std::string::npos) << live[0];
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_TRUE(platform.system().LiveObjects().empty());
}

}  // namespace
