// The saver's hot path: one ShowCell step of a 200 x 200 cell moving 6 pixels on a
// 1920 x 1080 screen, against the cost of merely copying the bytes that step must touch;
// BitBlt SRCCOPY against memcpy of the same rows; StretchDIBits of a 4-bit frame with
// SRCPAINT. The ratios are printed after the table.
//
//   bench_sprite_bench --benchmark_min_time=0.5s
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/screen.h"
#include "gdi/window_dc.h"
#include "sprite/animate.h"
#include "system.h"
#include "windows.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080, kCell = 200, kStep = 6;

HDC hdcScreen;
HCELL hCell;
HDIB hdibFrame;

// A 200 x 200 DIB: a 4-bit frame (an ellipse of colours on black) or its 1-bit mask.
HDIB MakeFrame(WORD depth) {
    DWORD stride = (depth * kCell + 31) / 32 * 4, colours = 1u << depth;
    HGLOBAL block = GlobalAlloc(GHND, 40 + 4 * colours + stride * kCell);
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER header{40, kCell, kCell, 1, depth, BI_RGB, stride * kCell, 0, 0, colours, 0};
    std::memcpy(p, &header, sizeof header);
    for (DWORD i = 0; i < colours; ++i) {
        p[40 + 4 * i] = static_cast<BYTE>(i * 17), p[41 + 4 * i] = static_cast<BYTE>(255 - i * 9);
        p[42 + 4 * i] = static_cast<BYTE>(i * 5);
    }
    if (depth == 1)
        std::memset(p + 40, 0, 4), std::memset(p + 44, 255, 3);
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

void BM_ShowCellStep(benchmark::State& state) {
    HSURFACE hsBackground = ShowCell(hdcScreen, hCell, MAKELONG(100, 400), 0, 0);
    int x = 100, dx = kStep;
    for (auto _ : state) {
        int xOld = x;
        if (x + dx < 0 || x + dx + kCell > kScreenWidth)
            dx = -dx;
        x += dx;
        hsBackground =
            ShowCell(hdcScreen, hCell, MAKELONG(x, 400), hsBackground, MAKELONG(xOld, 400));
    }
    DeleteSurface(hsBackground);
}
BENCHMARK(BM_ShowCellStep);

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
BENCHMARK(BM_ShowCellCopyCost);

void BM_BitBltSrcCopy206x200(benchmark::State& state) {
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hbmOld = SelectObject(hdcMem, CreateCompatibleBitmap(hdcScreen, 206, 200));
    for (auto _ : state) BitBlt(hdcMem, 0, 0, 206, 200, hdcScreen, 100, 400, SRCCOPY);
    DeleteObject(SelectObject(hdcMem, hbmOld));
    DeleteDC(hdcMem);
}
BENCHMARK(BM_BitBltSrcCopy206x200);

void BM_MemcpyRows206x200(benchmark::State& state) {
    auto& screen = w16::System::Current().display().screen();
    std::vector<uint32_t> rows(206 * 200);
    for (auto _ : state) {
        for (int y = 0; y < 200; ++y)
            std::memcpy(&rows[y * 206], screen.Row(400 + y) + 100, 206 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyRows206x200);

void BM_StretchDIBits4BitSrcPaint(benchmark::State& state) {
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hbmOld = SelectObject(hdcMem, CreateCompatibleBitmap(hdcScreen, 206, 200));
    auto* lpbi = static_cast<LPBITMAPINFO>(GlobalLock(hdibFrame));
    const BYTE* bits = reinterpret_cast<const BYTE*>(lpbi) + 40 + 4 * 16;
    for (auto _ : state) {
        StretchDIBits(hdcMem, 6, 0, kCell, kCell, 0, 0, kCell, kCell, bits, lpbi, DIB_RGB_COLORS,
                      SRCPAINT);
    }
    GlobalUnlock(hdibFrame);
    DeleteObject(SelectObject(hdcMem, hbmOld));
    DeleteDC(hdcMem);
}
BENCHMARK(BM_StretchDIBits4BitSrcPaint);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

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
    hCell = CreateCell(hdibFrame, MakeFrame(1), MAKELONG(kCell, kCell), TRUE);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        if (reporter.times.count(a) && reporter.times.count(b)) {
            std::printf("%s / %s = %.2f\n", a, b, reporter.times[a] / reporter.times[b]);
        }
    };
    ratio("BM_ShowCellStep", "BM_ShowCellCopyCost");
    ratio("BM_BitBltSrcCopy206x200", "BM_MemcpyRows206x200");

    DeleteCell(hCell);
    DeleteDIB(hdibFrame);
    w16::gdi::DestroyWindowDC(hdcScreen);
    benchmark::Shutdown();
    return 0;
}
