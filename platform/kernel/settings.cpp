// Reading the platform's settings from the environment.
#include "kernel/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace w16 {
namespace {

// The largest W16_SCALE: a dialog of the era four times over already fills a 4K monitor.
constexpr uint64_t kMaxScale = 4;

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

std::optional<uint64_t> ParseUnsigned(const std::string& text, uint64_t max) {
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > max)
            return std::nullopt;
    }
    return value;
}

// "640x480": both sides from 1 to 32767, the range of a 16-bit coordinate.
std::optional<SIZE> ParseSize(const std::string& text) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    auto cx = ParseUnsigned(text.substr(0, x), 32767);
    auto cy = ParseUnsigned(text.substr(x + 1), 32767);
    if (!cx || !cy || *cx == 0 || *cy == 0)
        return std::nullopt;
    return SIZE{static_cast<int16_t>(*cx), static_cast<int16_t>(*cy)};
}

// "256M", "4096K" or plain bytes.
std::optional<uint64_t> ParseBytes(std::string text) {
    uint64_t unit = 1;
    if (!text.empty()) {
        char last = text.back();
        if (last == 'K' || last == 'k')
            unit = 1ull << 10;
        if (last == 'M' || last == 'm')
            unit = 1ull << 20;
        if (last == 'G' || last == 'g')
            unit = 1ull << 30;
        if (unit != 1)
            text.pop_back();
    }
    auto value = ParseUnsigned(text, (1ull << 40) / unit);
    if (!value)
        return std::nullopt;
    return *value * unit;
}

void Warn(std::string* warnings, const char* name, const std::string& value) {
    if (warnings)
        *warnings += std::string(name) + ": ignoring malformed value '" + value + "'\n";
}

// The user's home directory as the password database has it; empty when it has none.
std::string HomeFromPasswordDatabase() {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
    }
}

// Whether `path` is a directory of this user's that nobody else may enter: a real
// directory (not a symbolic link), owned by us, mode 0700. With `create` it is made so
// when missing. In a shared place such as /tmp another user may have made it first.
bool IsPrivateDirectory(const std::string& path, bool create) {
    // One we have just made is ours: the mode the umask took from it is given back.
    if (create && ::mkdir(path.c_str(), 0700) == 0)
        ::chmod(path.c_str(), 0700);
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 07777) == 0700;
}

// Where per-user locks live: $XDG_RUNTIME_DIR when it is the user's own with mode 0700
// (the rule for that directory), else /tmp/w16-<uid> when we made it or it is as private;
// empty when neither is, and the task runs without the instance lock rather than trust a
// directory another user could have made.
std::string DefaultRuntimeDir(std::string* warnings) {
    std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
    if (!runtime.empty()) {
        if (IsPrivateDirectory(runtime, false))
            return runtime;
        if (warnings)
            *warnings += "XDG_RUNTIME_DIR: ignoring '" + runtime +
                         "': not a directory of this user's with mode 0700\n";
    }
    std::string own = "/tmp/w16-" + std::to_string(getuid());
    if (IsPrivateDirectory(own, true))
        return own;
    if (warnings)
        *warnings += own +
                     ": not a directory of this user's with mode 0700; running without "
                     "the instance lock\n";
    return "";
}

// $XDG_CONFIG_HOME/w16, else ~/.config/w16 with the home from HOME or, when that is unset,
// from the password database. A user without a home keeps settings in the runtime
// directory, or failing that in a directory made for this run alone.
std::string DefaultWindowsDir(const std::string& runtimeDir, std::string* warnings) {
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    if (config.empty()) {
        std::string home = EnvOr("HOME", "");
        if (home.empty())
            home = HomeFromPasswordDatabase();
        if (!home.empty())
            config = home + "/.config";
    }
    if (!config.empty())
        return config + "/w16";
    if (!runtimeDir.empty())
        return runtimeDir + "/w16";
    // Where not even that can be made, a path that can never be a directory: settings
    // read as missing and writes fail, rather than land in the root directory.
    char fresh[] = "/tmp/w16-settings-XXXXXX";
    std::string made = mkdtemp(fresh) ? fresh : "/dev/null/w16";
    if (warnings)
        *warnings +=
            "HOME: unset, and no home directory in the password database: settings "
            "are kept in '" +
            made + "' for this run only\n";
    return made;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Xlib parses the locale's compose table each time a program opens its input method, a
// third of SDL's start, unless it finds the table compiled in a cache: the system's, the
// user's ~/.compose-cache where the user has made one, or the one XCOMPOSECACHE names.
// Where there is none, a directory of the platform's under the user's cache directory
// (Xlib caches only for a user with a HOME).
std::string DefaultComposeCache() {
    std::string home = EnvOr("HOME", "");
    if (home.empty() || std::getenv("XCOMPOSECACHE") || IsDirectory(home + "/.compose-cache") ||
        IsDirectory("/var/cache/libx11/compose")) {
        return "";
    }
    std::string cache = EnvOr("XDG_CACHE_HOME", "");
    return (cache.empty() ? home + "/.cache" : cache) + "/w16/compose";
}

}  // namespace

Settings Settings::FromEnvironment(std::string* warnings) {
    Settings s;
    s.debug = EnvOr("W16_DEBUG", "") == "1";
    if (auto text = EnvOr("W16_TICK_MS", ""); !text.empty()) {
        auto value = ParseUnsigned(text, 10000);
        if (value && *value > 0)
            s.tickMs = static_cast<unsigned>(*value);
        else
            Warn(warnings, "W16_TICK_MS", text);
    }
    if (auto text = EnvOr("W16_SCREEN", ""); !text.empty()) {
        if (auto size = ParseSize(text))
            s.screen = *size;
        else
            Warn(warnings, "W16_SCREEN", text);
    }
    if (auto text = EnvOr("W16_SCALE", ""); !text.empty()) {
        auto value = ParseUnsigned(text, kMaxScale);
        if (value && *value > 0)
            s.scale = static_cast<int>(*value);
        else
            Warn(warnings, "W16_SCALE", text);
    }
    s.gdkScale = EnvOr("GDK_SCALE", "");
    s.driver = EnvOr("W16_DRIVER", "");
    s.input = EnvOr("W16_INPUT", "");
    s.snapshot = EnvOr("W16_SNAPSHOT", "");
    s.desktop = EnvOr("W16_DESKTOP", "");
    if (auto text = EnvOr("W16_CLOCK", ""); !text.empty()) {
        auto value = ParseUnsigned(text, std::numeric_limits<DWORD>::max());
        if (value)
            s.clockStart = static_cast<DWORD>(*value);
        else
            Warn(warnings, "W16_CLOCK", text);
    }
    s.trace = EnvOr("W16_TRACE", "");
    if (auto text = EnvOr("W16_MONITORS", ""); text == "primary" || text == "all")
        s.everyMonitorWalks = text == "all";
    else if (!text.empty())
        Warn(warnings, "W16_MONITORS", text);
    s.runtimeDir = DefaultRuntimeDir(warnings);
    s.composeCache = DefaultComposeCache();
    s.windowsDir = EnvOr("WINDIR", "");
    if (s.windowsDir.empty())
        s.windowsDir = DefaultWindowsDir(s.runtimeDir, warnings);
    s.xDisplay = EnvOr("DISPLAY", "");
    // Task start-up reads it: a malformed value must stop the start, not keep a default.
    s.hostWindowVariable = EnvOr("XSCREENSAVER_WINDOW", "");
    if (auto text = EnvOr("W16_HEAP_LIMIT", ""); !text.empty()) {
        if (auto value = ParseBytes(text); value && *value > 0)
            s.heapLimit = *value;
        else
            Warn(warnings, "W16_HEAP_LIMIT", text);
    }
    return s;
}

}  // namespace w16
