// Reading the platform's settings from the environment.
#include "kernel/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <optional>

namespace w16 {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

std::optional<uint64_t> ParseUnsigned(const std::string& text, uint64_t max) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

// "640x480": both sides from 1 to 32767, the range of a 16-bit coordinate.
std::optional<SIZE> ParseSize(const std::string& text) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto cx = ParseUnsigned(text.substr(0, x), 32767);
    auto cy = ParseUnsigned(text.substr(x + 1), 32767);
    if (!cx || !cy || *cx == 0 || *cy == 0) return std::nullopt;
    return SIZE{static_cast<int16_t>(*cx), static_cast<int16_t>(*cy)};
}

// "256M", "4096K" or plain bytes.
std::optional<uint64_t> ParseBytes(std::string text) {
    uint64_t unit = 1;
    if (!text.empty()) {
        char last = text.back();
        if (last == 'K' || last == 'k') unit = 1ull << 10;
        if (last == 'M' || last == 'm') unit = 1ull << 20;
        if (last == 'G' || last == 'g') unit = 1ull << 30;
        if (unit != 1) text.pop_back();
    }
    auto value = ParseUnsigned(text, (1ull << 40) / unit);
    if (!value) return std::nullopt;
    return *value * unit;
}

void Warn(std::string* warnings, const char* name, const std::string& value) {
    if (warnings) *warnings += std::string(name) + ": ignoring malformed value '" + value + "'\n";
}

std::string DefaultWindowsDir() {
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    if (config.empty()) config = EnvOr("HOME", "/tmp") + "/.config";
    return config + "/w16";
}

std::string DefaultRuntimeDir() {
    std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
    if (!runtime.empty()) return runtime;
    return "/tmp/w16-" + std::to_string(getuid());
}

}  // namespace

Settings Settings::FromEnvironment(std::string* warnings) {
    Settings s;
    s.debug = EnvOr("W16_DEBUG", "") == "1";
    if (auto text = EnvOr("W16_TICK_MS", ""); !text.empty()) {
        auto value = ParseUnsigned(text, 10000);
        if (value && *value > 0) s.tickMs = static_cast<unsigned>(*value);
        else Warn(warnings, "W16_TICK_MS", text);
    }
    if (auto text = EnvOr("W16_SCREEN", ""); !text.empty()) {
        if (auto size = ParseSize(text)) s.screen = *size;
        else Warn(warnings, "W16_SCREEN", text);
    }
    s.driver = EnvOr("W16_DRIVER", "");
    s.input = EnvOr("W16_INPUT", "");
    s.snapshot = EnvOr("W16_SNAPSHOT", "");
    s.desktop = EnvOr("W16_DESKTOP", "");
    if (auto text = EnvOr("W16_CLOCK", ""); !text.empty()) {
        auto value = ParseUnsigned(text, std::numeric_limits<DWORD>::max());
        if (value) s.clockStart = static_cast<DWORD>(*value);
        else Warn(warnings, "W16_CLOCK", text);
    }
    s.trace = EnvOr("W16_TRACE", "");
    s.windowsDir = EnvOr("WINDIR", "");
    if (s.windowsDir.empty()) s.windowsDir = DefaultWindowsDir();
    s.runtimeDir = DefaultRuntimeDir();
    s.xDisplay = EnvOr("DISPLAY", "");
    // Task start-up reads it: a malformed value must stop the start, not keep a default.
    s.hostWindowVariable = EnvOr("XSCREENSAVER_WINDOW", "");
    if (auto text = EnvOr("W16_HEAP_LIMIT", ""); !text.empty()) {
        if (auto value = ParseBytes(text); value && *value > 0) s.heapLimit = *value;
        else Warn(warnings, "W16_HEAP_LIMIT", text);
    }
    return s;
}

}  // namespace w16
