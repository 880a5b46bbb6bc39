// Processor time of one SDL presentation: a 206 x 206 dirty rectangle (one step of the
// animal) on a full-screen 1920 x 1080 window, through the window surface.
//
// Needs a display of that size, for instance:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_sdl_present
// "CPU" is this process's time; the X server's share of the copy is its own.
#include <benchmark/benchmark.h>

#include "display/screen.h"
#include "display/sdl/sdl_driver.h"
#include "kernel/clock.h"
#include "kernel/settings.h"

namespace {

void PresentOneStep(benchmark::State& state) {
    w16::Settings settings;
    auto clock = w16::kernel::Clock::Real();
    w16::display::DriverResult made = w16::display::CreateSdlDriver(settings, clock);
    if (!made.ok()) {
        state.SkipWithError(made.error().c_str());
        return;
    }
    std::unique_ptr<w16::display::Driver> driver = std::move(made.value());
    w16::display::Result<SIZE> opened = driver->Open(w16::display::ScreenRequest{});
    SIZE size = opened.ok() ? opened.value() : SIZE{0, 0};
    if (size.cx != 1920 || size.cy != 1080) {
        state.SkipWithError("the display is not 1920 x 1080");
        return;
    }
    w16::display::Screen screen(size.cx, size.cy, 0);
    driver->UseScreen(screen);
    // A saver's window, covering the screen, makes the screen show full screen.
    driver->PlaceWindow(w16::display::TopLevelWindow{
        .id = 1, .rect = RECT{0, 0, size.cx, size.cy}, .popup = true, .topmost = true});
    uint32_t colour = 0;
    int16_t x = 0;
    for (auto _ : state) {
        RECT step{x, 400, static_cast<int16_t>(x + 206), 606};
        colour += 0x010203;
        for (int y = step.top; y < step.bottom; ++y) std::fill_n(screen.Row(y) + x, 206, colour);
        driver->Present(screen, std::span<const RECT>(&step, 1));
        x = static_cast<int16_t>((x + 6) % (1920 - 206));
    }
}

BENCHMARK(PresentOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
