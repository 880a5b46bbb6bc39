// Processor time of the running saver per second of walking, on the headless driver.
//
// Each run is `grallix /s` in a child process of its own, with the debug kernel off, on a
// headless screen of the given size, with a script that lets `seconds` of virtual time
// pass (the run then ends with 124, the script used up). Virtual time ticks the animation
// timer as the real system timer would, so the child's processor time for the walk,
// divided by the virtual seconds, is what the saver costs per second of real walking.
// The start-up (a run of no walking) is measured apart and taken off. Every iteration
// is kept: the counters are medians, with the range of the walk's cost beside them.
//
//   bench_saver_cpu --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/summary.h"
#include "task.h"
#include "windows.h"

namespace {

// Processor time (user and system) in milliseconds of one run of `milliseconds` of walking.
double RunSaverChild(int cx, int cy, long milliseconds) {
    std::string dir = (std::filesystem::temp_directory_path() / "grallix-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        w16::Settings settings;
        settings.driver = "headless";
        settings.screen = SIZE{(int16_t)cx, (int16_t)cy};
        settings.windowsDir = dir;
        settings.runtimeDir = dir;
        settings.input = "wait " + std::to_string(milliseconds);
        _exit(w16::RunTask(settings, w16ApplicationModule, WINMAIN, {"/s"}));
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    std::filesystem::remove_all(dir);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

void BM_SaverCpuPerWalkingSecond(benchmark::State& state) {
    const int cx = (int)state.range(0);
    const int cy = (int)state.range(1);
    const long seconds = 120;
    std::vector<double> startups, perSecond;
    for (auto _ : state) {
        double startup = RunSaverChild(cx, cy, 0);
        double walk = RunSaverChild(cx, cy, seconds * 1000);
        startups.push_back(startup);
        perSecond.push_back((walk - startup) / seconds);
    }
    bench::Summary cost = bench::Summarise(perSecond);
    state.counters["startup_ms"] = bench::Summarise(startups).median;
    state.counters["cpu_ms_per_s"] = cost.median;
    state.counters["min"] = cost.low;
    state.counters["max"] = cost.high;
    state.counters["core_percent"] = cost.median / 10.0;
}

BENCHMARK(BM_SaverCpuPerWalkingSecond)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
