// Loading DIBs from "DIB" resources and .BMP files, copying, measuring and freeing them:
// the header defaults and block layout, the program's own frames, and broken files and
// resources, which must load as 0 or zero-filled without reading past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "kernel/kernel_state.h"
#include "sprite/dib.h"
#include "support/test_system.h"

namespace {

using Bytes = std::vector<BYTE>;
using w16::kernel::ModuleImage;
using w16::kernel::ResourceEntry;
using w16::kernel::TheKernel;

void Put(Bytes& b, std::size_t at, DWORD value, int size) {
    for (int i = 0; i < size; ++i) b.at(at + i) = static_cast<BYTE>(value >> (8 * i));
}

struct BmpShape {
    WORD bitCount = 4;
    LONG width = 200;
    LONG height = 200;
    DWORD clrUsed = 0;
    DWORD sizeImage = 0;
    DWORD headerSize = 40;
    int colors = 16;          // colour-table entries written
    DWORD bitsBytes = 20000;  // bytes of bits written
};

// A .BMP file image: headers, `colors` entries (i, i, i) and bits counting up from 1.
Bytes MakeBmp(const BmpShape& s) {
    Bytes b(54 + 4 * s.colors + s.bitsBytes, 0);
    Put(b, 0, 0x4D42, 2);
    Put(b, 2, static_cast<DWORD>(b.size()), 4);
    Put(b, 10, 54 + 4 * s.colors, 4);
    Put(b, 14, s.headerSize, 4);
    Put(b, 18, static_cast<DWORD>(s.width), 4);
    Put(b, 22, static_cast<DWORD>(s.height), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, s.bitCount, 2);
    Put(b, 34, s.sizeImage, 4);
    Put(b, 46, s.clrUsed, 4);
    for (int i = 0; i < s.colors; ++i)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<BYTE>(i);
    for (DWORD i = 0; i < s.bitsBytes; ++i) b[54 + 4 * s.colors + i] = static_cast<BYTE>(i + 1);
    return b;
}

// The bytes of a DIB's block, read under a lock.
Bytes Contents(HDIB hdib) {
    BYTE* p = static_cast<BYTE*>(GlobalLock(hdib));
    Bytes out(p, p + GlobalSize(hdib));
    GlobalUnlock(hdib);
    return out;
}

DWORD HeaderField(const Bytes& block, std::size_t at) {
    return block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
           static_cast<DWORD>(block[at + 3]) << 24;
}

class DibLoad : public ::testing::Test {
  protected:
    explicit DibLoad(w16::Settings settings = w16test::TestSettings(""))
        : system_(std::move(settings)) {}

    // A module whose "DIB" resources 1, 2, ... hold the given images.
    HINSTANCE Module(std::vector<Bytes> images) {
        images_ = std::move(images);
        entries_.clear();
        for (std::size_t i = 0; i < images_.size(); ++i) {
            entries_.push_back({{0, "DIB"},
                                {static_cast<WORD>(i + 1), nullptr},
                                images_[i].data(),
                                images_[i].size()});
        }
        image_ = ModuleImage{"DIBS", "", 0, 0, 0x030A, entries_, {}};
        return TheKernel().modules().Load(image_);
    }

    std::string File(const Bytes& bytes) {
        std::string path = system_.windir().File("test" + std::to_string(files_++) + ".bmp");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    bool NothingAlive() { return system_.system().LiveObjects().empty(); }

    w16test::TestSystem system_;
    std::vector<Bytes> images_;
    std::vector<ResourceEntry> entries_;
    ModuleImage image_;
    int files_ = 0;
};

TEST_F(DibLoad, ColourFrameFillsInItsHeaderAndLaysOutTheBlock) {
    Bytes bmp = MakeBmp({});
    HINSTANCE instance = Module({bmp});
    for (HDIB hdib : {LoadDIB(instance, MAKEINTRESOURCE(1)), LoadDIBFile(File(bmp).c_str())}) {
        ASSERT_NE(hdib, 0);
        Bytes block = Contents(hdib);
        // 40 + 16 * 4 + 20000, rounded up by the allocator to its 16-byte steps.
        EXPECT_GE(block.size(), 20104u);
        EXPECT_LT(block.size(), 20104u + 16);
        EXPECT_EQ(HeaderField(block, 32), 16u);     // biClrUsed
        EXPECT_EQ(HeaderField(block, 20), 20000u);  // biSizeImage
        EXPECT_EQ(block[40 + 4 * 7 + 2], 7);        // colour 7's red at its place in the table
        EXPECT_EQ(block[104], 1);                   // the bits start at 104
        EXPECT_EQ(block[104 + 19999], static_cast<BYTE>(20000));
        EXPECT_EQ(GetDIBSize(hdib), static_cast<DWORD>(MAKELONG(200, 200)));
        DeleteDIB(hdib);
    }
    EXPECT_TRUE(NothingAlive());
}

TEST_F(DibLoad, BothMaskHeaderFormsLoadAlike) {
    BmpShape withSize{1, 200, 200, 0, 5600, 40, 2, 5600};
    BmpShape withoutSize = withSize;
    withoutSize.sizeImage = 0;
    HINSTANCE instance = Module({MakeBmp(withSize), MakeBmp(withoutSize)});
    HDIB a = LoadDIB(instance, MAKEINTRESOURCE(1));
    HDIB b = LoadDIB(instance, MAKEINTRESOURCE(2));
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_GE(GlobalSize(a), 5648u);
    EXPECT_LT(GlobalSize(a), 5648u + 16);
    EXPECT_EQ(Contents(a), Contents(b));
    DeleteDIB(a);
    DeleteDIB(b);
}

TEST_F(DibLoad, TwentyFourBitFileHasNoColourTable) {
    HDIB hdib = LoadDIBFile(File(MakeBmp({24, 10, 2, 0, 0, 40, 0, 64})).c_str());
    ASSERT_NE(hdib, 0);
    Bytes block = Contents(hdib);
    EXPECT_EQ(HeaderField(block, 32), 0u);
    EXPECT_EQ(HeaderField(block, 20), 64u);  // (24 * 10 + 31) / 32 * 2 * 4
    EXPECT_EQ(block[40], 1);                 // bits right after the header
    DeleteDIB(hdib);
}

TEST_F(DibLoad, HandleZeroAndDuplicates) {
    EXPECT_EQ(GetDIBSize(0), 0xFFFFFFFFu);
    EXPECT_EQ(DuplicateDIB(0), 0);
    DeleteDIB(0);
    EXPECT_EQ(LoadDIBFile(nullptr), 0);
    EXPECT_EQ(LoadDIBFile(system_.windir().File("absent.bmp").c_str()), 0);

    HINSTANCE instance = Module({MakeBmp({})});
    HDIB original = LoadDIB(instance, MAKEINTRESOURCE(1));
    HDIB copy = DuplicateDIB(original);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, original);
    EXPECT_EQ(GlobalSize(copy), GlobalSize(original));
    Bytes before = Contents(original);
    EXPECT_EQ(Contents(copy), before);
    DeleteDIB(original);
    EXPECT_EQ(Contents(copy), before);
    DeleteDIB(copy);
    EXPECT_TRUE(NothingAlive());
}

Bytes Truncated(std::size_t size) {
    Bytes b = MakeBmp({});
    b.resize(size);
    return b;
}

Bytes Changed(std::size_t at, DWORD value, int size, const BmpShape& shape = {}) {
    Bytes b = MakeBmp(shape);
    Put(b, at, value, size);
    return b;
}

// Only the 40-byte header is taken, from a resource as from a file: drawing reads the colour
// table biSize bytes into the block, where the loader keeps it at 40.
TEST_F(DibLoad, HeaderSizeOtherThanFortyIsRefused) {
    const DWORD sizes[] = {0, 12, 39, 41, 64, 108, 124, 1024, 0xFFFFFFFF};
    std::vector<Bytes> images;
    for (DWORD size : sizes) images.push_back(Changed(14, size, 4));
    HINSTANCE instance = Module(images);
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(LoadDIB(instance, MAKEINTRESOURCE(i + 1)), 0);
        EXPECT_EQ(LoadDIBFile(File(images[i]).c_str()), 0);
    }
    EXPECT_TRUE(NothingAlive());
}

// The program's own frames, from the module the resource compiler made.
TEST_F(DibLoad, ProgramFramesLoadWithTheirDefaults) {
    HINSTANCE instance = TheKernel().modules().Load(w16ApplicationModule);
    for (int id = 101; id <= 128; ++id) {
        HDIB hdib = LoadDIB(instance, MAKEINTRESOURCE(id));
        ASSERT_NE(hdib, 0) << id;
        DWORD expected = id % 2 ? 20104 : 5648;
        EXPECT_GE(GlobalSize(hdib), expected) << id;
        EXPECT_LT(GlobalSize(hdib), expected + 16) << id;
        EXPECT_EQ(GetDIBSize(hdib), static_cast<DWORD>(MAKELONG(200, 200))) << id;
        DeleteDIB(hdib);
    }
    EXPECT_EQ(LoadDIB(instance, MAKEINTRESOURCE(129)), 0);
    EXPECT_TRUE(NothingAlive());
}

// A broken source: a whole .BMP image changed in some way.
struct Broken {
    const char* what;
    Bytes bytes;
};

std::vector<Broken> BrokenSources() {
    std::vector<Broken> cases;
    // Cut inside each field of the two headers, in the colour table and in the bits.
    for (std::size_t size :
         {0, 1, 2, 5, 9, 12, 14, 17, 20, 25, 28, 30, 33, 37, 41, 45, 49, 53, 54, 80, 118, 5000})
        cases.push_back({"truncated", Truncated(size)});
    cases.push_back({"bad magic", Changed(0, 0x4D43, 2)});
    cases.push_back({"core header", Changed(14, 12, 4)});
    cases.push_back({"huge width", Changed(18, 0x7FFFFFFF, 4)});
    cases.push_back({"huge height", Changed(22, 0x7FFFFFFF, 4)});
    cases.push_back({"negative height", Changed(22, static_cast<DWORD>(-200), 4)});
    cases.push_back({"negative width", Changed(18, static_cast<DWORD>(-200), 4)});
    cases.push_back({"zero size", Changed(18, 0, 4)});
    cases.push_back({"bit count 15", Changed(28, 15, 2)});
    cases.push_back({"bit count 40000", Changed(28, 40000, 2)});
    cases.push_back({"huge biClrUsed", Changed(46, 0xFFFFFFFF, 4)});
    cases.push_back({"65536 colours", Changed(46, 0x10000, 4)});
    cases.push_back({"huge biSizeImage", Changed(34, 0xFFFFFFF0, 4)});
    cases.push_back({"biSizeImage past the block limit", Changed(34, 0x7FFFFFFF, 4)});
    cases.push_back({"biSizeImage past the end", Changed(34, 30000, 4)});
    cases.push_back({"bfOffBits past the end", Changed(10, 0x0000FFF0, 4)});
    cases.push_back({"bfOffBits past 2 GiB", Changed(10, 0xFFFFFFF0, 4)});
    return cases;
}

// Each broken source, as a resource and as a file: no fault (the suite also runs under
// AddressSanitizer), and whatever loads leaves nothing behind once deleted.
TEST_F(DibLoad, BrokenSourcesLoadAsZeroOrZeroFilled) {
    std::vector<Broken> cases = BrokenSources();
    std::vector<Bytes> images;
    for (const Broken& c : cases) images.push_back(c.bytes);
    HINSTANCE instance = Module(images);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        HDIB fromResource = LoadDIB(instance, MAKEINTRESOURCE(i + 1));
        HDIB fromFile = LoadDIBFile(File(cases[i].bytes).c_str());
        for (HDIB hdib : {fromResource, fromFile}) {
            if (!hdib)
                continue;
            Bytes block = Contents(hdib);
            ASSERT_GE(block.size(), 40u);
            DWORD clrUsed = HeaderField(block, 32);
            DWORD sizeImage = HeaderField(block, 20);
            EXPECT_GE(block.size(), 40 + 4 * static_cast<uint64_t>(clrUsed) + sizeImage);
            DeleteDIB(hdib);
        }
        EXPECT_TRUE(NothingAlive());
    }
    // The cut ones that still hold "BM" load from a resource, zero where the source ends.
    HDIB cut = LoadDIB(instance, MAKEINTRESOURCE(22));  // 5000 bytes: bits cut short
    ASSERT_NE(cut, 0);
    Bytes block = Contents(cut);
    EXPECT_EQ(block[104 + 5000 - 118 - 1], static_cast<BYTE>(5000 - 118));
    EXPECT_EQ(block[104 + 5000 - 118], 0);
    DeleteDIB(cut);
    EXPECT_EQ(LoadDIB(instance, MAKEINTRESOURCE(23)), 0);  // bad magic
}

// With a small heap, a header asking for more than it holds fails through the allocation.
class DibLoadSmallHeap : public DibLoad {
  protected:
    static w16::Settings Small() {
        w16::Settings settings = w16test::TestSettings("");
        settings.heapLimit = settings.blockLimit = 16 * 1024;
        return settings;
    }
    DibLoadSmallHeap() : DibLoad(Small()) {}
};

TEST_F(DibLoadSmallHeap, OversizedHeaderFailsAndLeavesNothing) {
    Bytes bmp = MakeBmp({});  // needs 20104 bytes
    HINSTANCE instance = Module({bmp});
    EXPECT_EQ(LoadDIB(instance, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadDIBFile(File(bmp).c_str()), 0);
    EXPECT_TRUE(NothingAlive());
}

}  // namespace
