// Resources of a module: finding them by id, "#id" and name, loading, locking, measuring
// and freeing them, and LoadString's cutting to the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/kernel_state.h"
#include "support/case_name.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

using w16::kernel::ModuleImage;
using w16::kernel::ResourceEntry;
using w16::kernel::TheKernel;

// Block 63 holds ids 992..1007: 1000 is "Hello" (slot 8), 1001 is empty, 1002 is "x".
const BYTE kBlock63[] = {0,   0,   0,   0, 0, 0,   0, 0, 5, 'H', 'e',
                         'l', 'l', 'o', 0, 1, 'x', 0, 0, 0, 0,   0};
// Block 1 ends in the middle of string 2, whose length byte claims more than is there.
const BYTE kShortBlock[] = {1, 'a', 0, 9, 'b'};
const BYTE kDib[] = {'B', 'M', 1, 2, 3};

const ResourceEntry kResources[] = {
    {{6, nullptr}, {63, nullptr}, kBlock63, sizeof kBlock63},
    {{6, nullptr}, {1, nullptr}, kShortBlock, sizeof kShortBlock},
    {{0, "DIB"}, {101, nullptr}, kDib, sizeof kDib},
    {{0, "DIB"}, {0, "FRAME"}, kDib, 2},
    {{10, nullptr}, {7, nullptr}, nullptr, 0},
};
const ModuleImage kImage{"TEST", "test module", 0, 0, 0x030A, kResources, {}};

class Resources : public ::testing::Test {
  protected:
    w16test::TestSystem system_;
    HINSTANCE instance_ = TheKernel().modules().Load(kImage);
};

TEST_F(Resources, FindsByIdHashIdAndNameInAnyCase) {
    EXPECT_NE(FindResource(instance_, MAKEINTRESOURCE(101), "DIB"), 0);
    EXPECT_EQ(FindResource(instance_, "#101", "dib"),
              FindResource(instance_, MAKEINTRESOURCE(101), "DIB"));
    EXPECT_NE(FindResource(instance_, "frame", "Dib"), 0);
    EXPECT_NE(FindResource(instance_, "FRAME", "DIB"),
              FindResource(instance_, MAKEINTRESOURCE(101), "DIB"));
    EXPECT_EQ(FindResource(instance_, MAKEINTRESOURCE(102), "DIB"), 0);
    EXPECT_EQ(FindResource(instance_, MAKEINTRESOURCE(101), RT_BITMAP), 0);
    EXPECT_EQ(FindResource(instance_, "#10x", "DIB"), 0);
    EXPECT_EQ(FindResource(instance_, "FRAMES", "DIB"), 0);
    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(101), "DIB"), 0);
}

TEST_F(Resources, LoadedBytesAreACopyFreedByFreeResource) {
    HRSRC found = FindResource(instance_, MAKEINTRESOURCE(101), "DIB");
    EXPECT_EQ(SizeofResource(instance_, found), sizeof kDib);
    HGLOBAL loaded = LoadResource(instance_, found);
    ASSERT_NE(loaded, 0);
    BYTE* bytes = static_cast<BYTE*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, kDib, sizeof kDib), 0);
    EXPECT_NE(bytes, kDib);
    // Freed while locked, as the program does.
    EXPECT_FALSE(FreeResource(loaded));
    EXPECT_TRUE(system_.system().LiveObjects().empty());
}

TEST_F(Resources, EmptyResourceLoadsAndBadHandlesFail) {
    HRSRC empty = FindResource(instance_, MAKEINTRESOURCE(7), RT_RCDATA);
    EXPECT_EQ(SizeofResource(instance_, empty), 0u);
    HGLOBAL loaded = LoadResource(instance_, empty);
    EXPECT_NE(loaded, 0);
    EXPECT_FALSE(FreeResource(loaded));
    EXPECT_EQ(LoadResource(instance_, 0), 0);
    EXPECT_EQ(LoadResource(instance_, 0x7FF3), 0);  // resource kind, no such slot
    EXPECT_EQ(LoadResource(0, empty), 0);
    EXPECT_EQ(SizeofResource(instance_, 0x0011), 0u);  // a handle of another kind
    EXPECT_EQ(LockResource(0), nullptr);
}

struct StringCase {
    UINT id;
    int size;          // the buffer size given
    int length;        // what LoadString returns
    const char* text;  // what the buffer holds
};

class LoadStrings : public Resources, public ::testing::WithParamInterface<StringCase> {};

TEST_P(LoadStrings, CutsToTheBufferWithItsZero) {
    const StringCase& c = GetParam();
    char buffer[24];  // larger than any size given, to see a write past it
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(LoadString(instance_, c.id, buffer, c.size), c.length);
    if (c.size > 0) {
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(buffer[c.size > 0 ? c.size : 0], '#') << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadStrings,
    ::testing::Values(StringCase{1000, 16, 5, "Hello"}, StringCase{1000, 6, 5, "Hello"},
                      StringCase{1000, 5, 4, "Hell"}, StringCase{1000, 1, 0, ""},
                      StringCase{1000, 0, 0, ""}, StringCase{1002, 16, 1, "x"},
                      StringCase{1001, 16, 0, ""},  // empty slot
                      StringCase{1010, 16, 0, ""},  // past the strings of the block
                      StringCase{2000, 16, 0, ""},  // no such block
                      StringCase{0, 16, 1, "a"},    // block 1, slot 0
                      StringCase{2, 16, 0, ""},     // the length claims more than the block holds
                      StringCase{5, 16, 0, ""}),    // the block ends before the slot
    [](const ::testing::TestParamInfo<StringCase>& info) {
        return w16test::CaseName("string " + std::to_string(info.param.id) + " buffer " +
                                     std::to_string(info.param.size),
                                 info.index);
    });

TEST_F(Resources, LoadStringOfABadInstanceGivesZero) {
    char buffer[8] = "keep";
    EXPECT_EQ(LoadString(0, 1000, buffer, sizeof buffer), 0);
    EXPECT_EQ(LoadString(instance_, 1000, nullptr, 8), 0);
}

}  // namespace
