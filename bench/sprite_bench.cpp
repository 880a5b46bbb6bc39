// The saver's hot path: one ShowCell step of a 200 x 200 cell moving 6 pixels on a
// 1920 x 1080 screen, warm and with cold caches, against the same step composed with
// pixman (where it is installed) and against the cost of merely copying the bytes that
// step must touch; BitBlt SRCCOPY against memcpy of the same rows; StretchDIBits of a
// 4-bit frame with SRCPAINT, alone and after its mask with SRCAND. The ratios of the
// medians are printed after the table:
//
//   taskset -c 5 bench_sprite_bench --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/screen.h"
#include "gdi/window_dc.h"
#include "sprite/animate.h"
#include "support/summary.h"
#include "system.h"
#include "windows.h"
#if defined(GRALLIX_BENCH_PIXMAN)
#include "peers/pixman_step.h"
#endif

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080, kCell = 200, kStep = 6;

HDC hdcScreen;
// The cells walked: 0 an ellipse of colours (most of the cell opaque), 1 the saver's own
// first walking frame and its mask from res/art (a third of it opaque).
HCELL hCell, hCellFrame;
HDIB hdibFrame, hdibMask;

// A 200 x 200 DIB: a 4-bit frame (an ellipse of colours on black) or its 1-bit mask.
HDIB MakeFrame(WORD depth) {
    DWORD stride = (depth * kCell + 31) / 32 * 4, colours = 1u << depth;
    HGLOBAL block = GlobalAlloc(GHND, 40 + 4 * colours + stride * kCell);
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER header{40, kCell, kCell, 1, depth, BI_RGB, stride * kCell, 0, 0, colours, 0};
    std::memcpy(p, &header, sizeof header);
    // Colour 0 is black in both: the frame's background and the mask's opaque part.
    for (DWORD i = 1; i < colours; ++i) {
        p[40 + 4 * i] = static_cast<BYTE>(i * 17), p[41 + 4 * i] = static_cast<BYTE>(255 - i * 9);
        p[42 + 4 * i] = static_cast<BYTE>(i * 5);
    }
    if (depth == 1)
        std::memset(p + 44, 255, 3);
    BYTE* bits = p + 40 + 4 * colours;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            int dx = x - kCell / 2, dy = y - kCell / 2;
            bool inside = dx * dx + dy * dy < (kCell / 2) * (kCell / 2);
            BYTE* row = bits + stride * y;
            if (depth == 1 && !inside)
                row[x / 8] |= 0x80 >> (x % 8);
            if (depth == 4 && inside)
                row[x / 2] |= ((x / 10 + y / 10) % 15 + 1) << (x % 2 ? 0 : 4);
        }
    }
    GlobalUnlock(block);
    return block;
}

// Reads a buffer twice the size of the last-level cache, which pushes everything a step
// touches (screen, surfaces, bitmaps, the engine's own data) out of the caches.
void EvictCaches() {
    static std::vector<uint64_t> sweep((64u << 20) / sizeof(uint64_t), 1);
    uint64_t sum = 0;
    for (std::size_t i = 0; i < sweep.size(); i += 8) sum += sweep[i];
    benchmark::DoNotOptimize(sum);
}

// The thread's processor time in seconds: what a step costs even while other work on the
// machine takes the core from it now and then.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// A cell walked to and fro along one row, one step a call. `show` is called with the
// new place, the old one and whether it is the first step.
class Walker {
  public:
    using Show = std::function<void(int x, int y, int xOld, int yOld, bool first)>;
    explicit Walker(Show show) : show_(std::move(show)) { show_(x_, 400, x_, 400, true); }

    // One step's processor time in seconds, the caches swept first when cold.
    double Step(bool cold) {
        int xOld = x_;
        if (x_ + dx_ < 0 || x_ + dx_ + kCell > kScreenWidth)
            dx_ = -dx_;
        x_ += dx_;
        if (cold)
            EvictCaches();
        double start = ThreadSeconds();
        show_(x_, 400, xOld, 400, false);
        return ThreadSeconds() - start;
    }

  private:
    Show show_;
    int x_ = 100, dx_ = kStep;
};

// ShowCell's walk; the animal's background surface is freed with the walker.
struct ShowCellWalk {
    explicit ShowCellWalk(HCELL hCellWalked = hCell) : hCellWalked(hCellWalked) {}
    HCELL hCellWalked;
    HSURFACE hsBackground = 0;
    Walker walker{[this](int x, int y, int xOld, int yOld, bool) {
        hsBackground =
            ShowCell(hdcScreen, hCellWalked, MAKELONG(x, y), hsBackground, MAKELONG(xOld, yOld));
    }};
    ~ShowCellWalk() { DeleteSurface(hsBackground); }
};

void ShowCellStep(benchmark::State& state, bool cold) {
    ShowCellWalk walk;
    for (auto _ : state) state.SetIterationTime(walk.walker.Step(cold));
}

void BM_ShowCellStep(benchmark::State& state) {
    ShowCellStep(state, false);
}
void BM_ShowCellStepCold(benchmark::State& state) {
    ShowCellStep(state, true);
}

#if defined(GRALLIX_BENCH_PIXMAN)
std::vector<uint32_t> peerScreen, peerCell, peerCellFrame;

struct PixmanWalk {
    explicit PixmanWalk(std::vector<uint32_t>& cell = peerCell) : cell(cell) {}
    std::vector<uint32_t>& cell;
    bench::PixmanStep peer{peerScreen.data(), kScreenWidth, kScreenHeight,
                           cell.data(),       kCell,        kCell};
    Walker walker{[this](int x, int y, int xOld, int yOld, bool first) {
        peer.Show(x, y, xOld, yOld, first);
    }};
};

void PixmanStep(benchmark::State& state, bool cold) {
    PixmanWalk walk;
    for (auto _ : state) state.SetIterationTime(walk.walker.Step(cold));
}

void BM_PixmanStep(benchmark::State& state) {
    PixmanStep(state, false);
}
void BM_PixmanStepCold(benchmark::State& state) {
    PixmanStep(state, true);
}

// Both walks in turn, a block of steps of one then of the other (one step each when
// cold), so that whatever else the machine does weighs on both alike: the counter "ratio"
// is the median over the blocks of ShowCell's time over pixman's. The
// argument picks the cell (0 the ellipse, 1 the saver's frame).
void StepAgainstPixman(benchmark::State& state, bool cold) {
    const int block = cold ? 1 : 16;
    bool frame = state.range(0) == 1;
    ShowCellWalk ours(frame ? hCellFrame : hCell);
    PixmanWalk theirs(frame ? peerCellFrame : peerCell);
    std::vector<double> ratios;
    for (auto _ : state) {
        double a = 0, b = 0;
        for (int i = 0; i < block; ++i) a += ours.walker.Step(cold);
        for (int i = 0; i < block; ++i) b += theirs.walker.Step(cold);
        ratios.push_back(a / b);
        state.SetIterationTime(a + b);
    }
    state.counters["ratio"] = bench::Summarise(ratios).median;
}

void BM_StepAgainstPixman(benchmark::State& state) {
    StepAgainstPixman(state, false);
}
void BM_StepAgainstPixmanCold(benchmark::State& state) {
    StepAgainstPixman(state, true);
}
#endif

// Cold steps are few: each costs a sweep of the caches besides.
void Steps(benchmark::internal::Benchmark* b) {
    bench::WithRange(b);
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}
void ColdSteps(benchmark::internal::Benchmark* b) {
    Steps(b);
    b->Iterations(300);
}
BENCHMARK(BM_ShowCellStep)->Apply(Steps);
BENCHMARK(BM_ShowCellStepCold)->Apply(ColdSteps);
#if defined(GRALLIX_BENCH_PIXMAN)
BENCHMARK(BM_PixmanStep)->Apply(Steps);
BENCHMARK(BM_PixmanStepCold)->Apply(ColdSteps);
BENCHMARK(BM_StepAgainstPixman)->Apply(Steps)->Iterations(500)->Arg(0)->Arg(1);
BENCHMARK(BM_StepAgainstPixmanCold)->Apply(ColdSteps)->Arg(0)->Arg(1);
#endif

// The bytes one step must touch, moved with memcpy: the union (206 x 200) read from the
// screen and written back, the background saved and restored (200 x 200 each), and the
// cell's two bitmaps (20000 and 5000 bytes) read.
void BM_ShowCellCopyCost(benchmark::State& state) {
    auto& screen = w16::System::Current().display().screen();
    const int cxU = kCell + kStep;
    std::vector<uint32_t> work(cxU * kCell), background(kCell * kCell), saved(kCell * kCell);
    std::vector<BYTE> image(20000), mask(5600), sink(20000);
    for (auto _ : state) {
        for (int y = 0; y < kCell; ++y) {
            std::memcpy(&work[y * cxU], screen.Row(400 + y) + 100, cxU * 4);
        }
        std::memcpy(background.data(), saved.data(), background.size() * 4);
        std::memcpy(saved.data(), background.data(), saved.size() * 4);
        std::memcpy(sink.data(), image.data(), image.size());
        std::memcpy(sink.data(), mask.data(), mask.size());
        for (int y = 0; y < kCell; ++y) {
            std::memcpy(screen.Row(400 + y) + 100, &work[y * cxU], cxU * 4);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShowCellCopyCost)->Apply(bench::WithRange)->Unit(benchmark::kMicrosecond);

void BM_BitBltSrcCopy206x200(benchmark::State& state) {
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hbmOld = SelectObject(hdcMem, CreateCompatibleBitmap(hdcScreen, 206, 200));
    for (auto _ : state) BitBlt(hdcMem, 0, 0, 206, 200, hdcScreen, 100, 400, SRCCOPY);
    DeleteObject(SelectObject(hdcMem, hbmOld));
    DeleteDC(hdcMem);
}
BENCHMARK(BM_BitBltSrcCopy206x200)->Apply(bench::WithRange)->Unit(benchmark::kMicrosecond);

void BM_MemcpyRows206x200(benchmark::State& state) {
    auto& screen = w16::System::Current().display().screen();
    std::vector<uint32_t> rows(206 * 200);
    for (auto _ : state) {
        for (int y = 0; y < 200; ++y)
            std::memcpy(&rows[y * 206], screen.Row(400 + y) + 100, 206 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyRows206x200)->Apply(bench::WithRange)->Unit(benchmark::kMicrosecond);

// Step 11 of ShowCell alone: the cell's mask drawn with SRCAND, then its image with
// SRCPAINT, into a memory bitmap of the union's size; or the image alone.
void DrawCellBitmaps(benchmark::State& state, bool withMask) {
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hbmOld = SelectObject(hdcMem, CreateCompatibleBitmap(hdcScreen, 206, 200));
    auto* lpbi = static_cast<LPBITMAPINFO>(GlobalLock(hdibFrame));
    const BYTE* bits = reinterpret_cast<const BYTE*>(lpbi) + 40 + 4 * 16;
    auto* lpbiMask = static_cast<LPBITMAPINFO>(GlobalLock(hdibMask));
    const BYTE* maskBits = reinterpret_cast<const BYTE*>(lpbiMask) + 40 + 4 * 2;
    for (auto _ : state) {
        if (withMask) {
            StretchDIBits(hdcMem, 6, 0, kCell, kCell, 0, 0, kCell, kCell, maskBits, lpbiMask,
                          DIB_RGB_COLORS, SRCAND);
        }
        StretchDIBits(hdcMem, 6, 0, kCell, kCell, 0, 0, kCell, kCell, bits, lpbi, DIB_RGB_COLORS,
                      SRCPAINT);
    }
    GlobalUnlock(hdibMask);
    GlobalUnlock(hdibFrame);
    DeleteObject(SelectObject(hdcMem, hbmOld));
    DeleteDC(hdcMem);
}

void BM_StretchDIBits4BitSrcPaint(benchmark::State& state) {
    DrawCellBitmaps(state, false);
}
void BM_StretchDIBitsMaskAndImage(benchmark::State& state) {
    DrawCellBitmaps(state, true);
}
BENCHMARK(BM_StretchDIBitsMaskAndImage)->Apply(bench::WithRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchDIBits4BitSrcPaint)->Apply(bench::WithRange)->Unit(benchmark::kMicrosecond);

#if defined(GRALLIX_BENCH_PIXMAN)
// The cell as pixman takes it: premultiplied a8r8g8b8, top row first, opaque where the
// mask is black and transparent (0) where it is white.
std::vector<uint32_t> PremultipliedCell(HDIB hdibImage, HDIB hdibMask) {
    std::vector<uint32_t> cell(kCell * kCell);
    auto* image = static_cast<const BYTE*>(GlobalLock(hdibImage));
    auto* mask = static_cast<const BYTE*>(GlobalLock(hdibMask));
    const BYTE *imageBits = image + 40 + 4 * 16, *maskBits = mask + 40 + 4 * 2;
    const DWORD imageStride = (4 * kCell + 31) / 32 * 4, maskStride = (kCell + 31) / 32 * 4;
    for (int y = 0; y < kCell; ++y) {
        const BYTE* imageRow = imageBits + imageStride * (kCell - 1 - y);
        const BYTE* maskRow = maskBits + maskStride * (kCell - 1 - y);
        for (int x = 0; x < kCell; ++x) {
            if (maskRow[x / 8] & (0x80 >> (x % 8)))
                continue;
            const BYTE* rgb = image + 40 + 4 * ((imageRow[x / 2] >> (x % 2 ? 0 : 4)) & 15);
            cell[y * kCell + x] = 0xFF000000u | rgb[2] << 16 | rgb[1] << 8 | rgb[0];
        }
    }
    GlobalUnlock(hdibMask);
    GlobalUnlock(hdibImage);
    return cell;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    w16::Settings settings;
    settings.driver = "headless";
    settings.screen = SIZE{kScreenWidth, kScreenHeight};
    settings.windowsDir = settings.runtimeDir = "/tmp";
    w16::System system(settings);
    hdcScreen = w16::gdi::CreateWindowDC(POINT{0, 0}, {RECT{0, 0, kScreenWidth, kScreenHeight}});
    auto& screen = system.display().screen();
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) screen.Row(y)[x] = (x * 7 + y * 13) & 0xFFFFFF;
    }
    hdibFrame = MakeFrame(4);
    hdibMask = MakeFrame(1);
#if defined(GRALLIX_BENCH_PIXMAN)
    peerScreen.assign(screen.Pixels().begin(), screen.Pixels().end());
    peerCell = PremultipliedCell(hdibFrame, hdibMask);
#endif
    hCell = CreateCell(hdibFrame, hdibMask, MAKELONG(kCell, kCell), TRUE);
    HDIB hdibWalk = LoadDIBFile(GRALLIX_SOURCE_DIR "/res/art/walk_left_0.bmp");
    HDIB hdibWalkMask = LoadDIBFile(GRALLIX_SOURCE_DIR "/res/art/walk_left_0_mask.bmp");
#if defined(GRALLIX_BENCH_PIXMAN)
    if (hdibWalk && hdibWalkMask)
        peerCellFrame = PremultipliedCell(hdibWalk, hdibWalkMask);
#endif
    hCellFrame = CreateCell(hdibWalk, hdibWalkMask, MAKELONG(kCell, kCell), FALSE);
    if (!hCellFrame) {
        std::fprintf(stderr, "the saver's frame cannot be read from res/art\n");
        return 1;
    }

    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ShowCellStep", "BM_PixmanStep");
    reporter.PrintRatio("BM_ShowCellStepCold", "BM_PixmanStepCold");
    reporter.PrintCounter("BM_StepAgainstPixman/0", "ratio");
    reporter.PrintCounter("BM_StepAgainstPixmanCold/0", "ratio");
    reporter.PrintCounter("BM_StepAgainstPixman/1", "ratio");
    reporter.PrintCounter("BM_StepAgainstPixmanCold/1", "ratio");
    reporter.PrintRatio("BM_ShowCellStep", "BM_ShowCellCopyCost");
    reporter.PrintRatio("BM_BitBltSrcCopy206x200", "BM_MemcpyRows206x200");

    DeleteCell(hCellFrame);
    DeleteCell(hCell);
    DeleteDIB(hdibMask);
    DeleteDIB(hdibFrame);
    w16::gdi::DestroyWindowDC(hdcScreen);
    benchmark::Shutdown();
    return 0;
}
