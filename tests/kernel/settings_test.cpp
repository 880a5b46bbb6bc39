// The platform's settings read from the environment: each variable's well-formed values,
// and the malformed ones, which keep the default and are named in one warning line each.
#include "kernel/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/test_system.h"

namespace {

using w16::Settings;

// The variables the settings read; a test starts with none of them set and leaves the
// environment as it found it.
const char* const kVariables[] = {"W16_DEBUG", "W16_TICK_MS",    "W16_SCREEN",     "W16_DRIVER",
                                  "W16_INPUT", "W16_SNAPSHOT",   "W16_DESKTOP",    "W16_CLOCK",
                                  "W16_TRACE", "WINDIR",         "W16_HEAP_LIMIT", "W16_SCALE",
                                  "HOME",      "XDG_CACHE_HOME", "XCOMPOSECACHE",  "W16_MONITORS"};

// Scope guard for the process environment: the constructor records each listed variable and unsets
// it, and the destructor puts the recorded values back. A test must create it before its first
// setenv, or the test's own value would be recorded as the original. Variables missing from
// kVariables are neither cleared nor restored.
class Environment {
  public:
    Environment() {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may not survive the unsetenv
            // below. An unset variable becomes nullopt, which keeps it apart from one set to an
            // empty string.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~Environment() {
        // Entry i belongs to kVariables[i], since the constructor pushed exactly one entry per
        // name in that order.
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }

  private:
    // One entry per name in kVariables, in the same order; nullopt means the variable was not set.
    std::vector<std::optional<std::string>> saved_;
};

// The setting a variable chooses, as text.
std::string Shown(const Settings& s, const std::string& variable) {
    if (variable == "W16_DEBUG")
        return s.debug ? "on" : "off";
    if (variable == "W16_TICK_MS")
        return std::to_string(s.tickMs);
    // The separator is always a small x, so the case that sets 800X600 expects 800x600 back.
    if (variable == "W16_SCREEN")
        return std::to_string(s.screen.cx) + "x" + std::to_string(s.screen.cy);
    if (variable == "W16_SCALE")
        return std::to_string(s.scale);
    if (variable == "W16_DRIVER")
        return s.driver;
    if (variable == "W16_CLOCK")
        return std::to_string(s.clockStart);
    if (variable == "WINDIR")
        return s.windowsDir;
    if (variable == "W16_HEAP_LIMIT")
        return std::to_string(s.heapLimit);
    if (variable == "W16_MONITORS")
        return s.everyMonitorWalks ? "all" : "primary";
    // A variable without a branch above fails the test here. ADD_FAILURE does not leave the
    // function, so an empty text is still returned. A new variable in the case table needs a
    // branch of its own.
    ADD_FAILURE() << "no setting shown for " << variable;
    return {};
}

struct EnvironmentCase {
    const char* variable;
    // Always handed to setenv, so "" makes a variable that is set but empty, not one left out of
    // the environment.
    const char* value;
    const char* setting;  // the setting chosen, as Shown gives it
    bool warns;           // malformed: the default stays and a warning names the value
};

class SettingsFromEnvironment : public testing::TestWithParam<EnvironmentCase> {};

// Sets one variable in an otherwise cleared environment, reads the settings once, and compares
// both the chosen setting and the whole warning text.
TEST_P(SettingsFromEnvironment, ChooseTheSettingOrWarn) {
    const EnvironmentCase& c = GetParam();
    Environment clean;
    setenv(c.variable, c.value, 1);
    std::string warnings;
    Settings settings = Settings::FromEnvironment(&warnings);
    EXPECT_EQ(Shown(settings, c.variable), c.setting);
    if (c.warns) {
        // Comparing the whole text, newline included, also fails on a second warning or on one
        // naming another variable.
        EXPECT_EQ(warnings,
                  std::string(c.variable) + ": ignoring malformed value '" + c.value + "'\n");
        // Ties the default written in the table to a default-constructed Settings. For W16_TICK_MS
        // set to 0, the first check wants 55 and this one wants whatever Settings{} holds, so
        // changing the default means changing these rows too.
        EXPECT_EQ(Shown(settings, c.variable), Shown(Settings{}, c.variable))
            << "a malformed value keeps the default";
    } else {
        EXPECT_EQ(warnings, "");
    }
}

// Several rows sit on either side of a limit. W16_TICK_MS takes 10000 but not 10001; W16_CLOCK
// takes 4294967295, the largest 32-bit value, but not one more. Heap sizes count in powers of
// 1024: 4096k is 4096 * 1024 = 4194304, and 1024G is 2^40 = 1099511627776, while 1025G is refused.
// 256M equals the default, so that row mainly shows that no warning is given.
INSTANTIATE_TEST_SUITE_P(
    Variables, SettingsFromEnvironment,
    testing::Values(EnvironmentCase{"W16_DEBUG", "1", "on", false},
                    EnvironmentCase{"W16_DEBUG", "0", "off", false},
                    EnvironmentCase{"W16_DEBUG", "yes", "off", false},  // only 1 turns it on
                    EnvironmentCase{"W16_TICK_MS", "10", "10", false},
                    EnvironmentCase{"W16_TICK_MS", "10000", "10000", false},
                    EnvironmentCase{"W16_TICK_MS", "", "55", false},  // empty is unset
                    EnvironmentCase{"W16_TICK_MS", "0", "55", true},
                    EnvironmentCase{"W16_TICK_MS", "10001", "55", true},
                    EnvironmentCase{"W16_TICK_MS", "-5", "55", true},
                    EnvironmentCase{"W16_TICK_MS", " 10", "55", true},
                    EnvironmentCase{"W16_TICK_MS", "10ms", "55", true},
                    EnvironmentCase{"W16_SCREEN", "1024x768", "1024x768", false},
                    EnvironmentCase{"W16_SCREEN", "800X600", "800x600", false},
                    EnvironmentCase{"W16_SCREEN", "1024", "640x480", true},
                    EnvironmentCase{"W16_SCREEN", "0x480", "640x480", true},
                    EnvironmentCase{"W16_SCREEN", "640x", "640x480", true},
                    EnvironmentCase{"W16_SCREEN", "axb", "640x480", true},
                    EnvironmentCase{"W16_SCREEN", "640x480x2", "640x480", true},
                    EnvironmentCase{"W16_SCREEN", "-640x480", "640x480", true},
                    EnvironmentCase{"W16_SCALE", "1", "1", false},
                    EnvironmentCase{"W16_SCALE", "4", "4", false},
                    EnvironmentCase{"W16_SCALE", "", "0", false},  // unset: the monitor's
                    EnvironmentCase{"W16_SCALE", "0", "0", true},
                    EnvironmentCase{"W16_SCALE", "5", "0", true},
                    EnvironmentCase{"W16_SCALE", "1.5", "0", true},
                    EnvironmentCase{"W16_SCALE", "2x", "0", true},
                    EnvironmentCase{"W16_SCALE", "-2", "0", true},
                    EnvironmentCase{"W16_DRIVER", "headless", "headless", false},
                    EnvironmentCase{"W16_CLOCK", "197158", "197158", false},
                    EnvironmentCase{"W16_CLOCK", "4294967295", "4294967295", false},
                    EnvironmentCase{"W16_CLOCK", "4294967296", "0", true},
                    EnvironmentCase{"W16_CLOCK", "12ab", "0", true},
                    EnvironmentCase{"WINDIR", "/srv/windows", "/srv/windows", false},
                    EnvironmentCase{"W16_MONITORS", "", "all", false},
                    EnvironmentCase{"W16_MONITORS", "all", "all", false},
                    EnvironmentCase{"W16_MONITORS", "primary", "primary", false},
                    EnvironmentCase{"W16_MONITORS", "Primary", "all", true},
                    EnvironmentCase{"W16_MONITORS", "none", "all", true},
                    EnvironmentCase{"W16_HEAP_LIMIT", "256M", "268435456", false},
                    EnvironmentCase{"W16_HEAP_LIMIT", "4096k", "4194304", false},
                    EnvironmentCase{"W16_HEAP_LIMIT", "1G", "1073741824", false},
                    EnvironmentCase{"W16_HEAP_LIMIT", "1024G", "1099511627776", false},
                    EnvironmentCase{"W16_HEAP_LIMIT", "1000", "1000", false},
                    EnvironmentCase{"W16_HEAP_LIMIT", "1025G", "268435456", true},
                    EnvironmentCase{"W16_HEAP_LIMIT", "0", "268435456", true},
                    EnvironmentCase{"W16_HEAP_LIMIT", "M", "268435456", true},
                    EnvironmentCase{"W16_HEAP_LIMIT", "12T", "268435456", true},
                    EnvironmentCase{"W16_HEAP_LIMIT", "1.5M", "268435456", true}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) {
        // GoogleTest wants unique names made of letters, digits and underscores. Values such as
        // "-5", "1.5M" or "" do not fit that as they stand, so the text goes through CaseName
        // together with the case's index.
        return w16test::CaseName(std::string(info.param.variable) + " " + info.param.value,
                                 info.index);
    });

// Where Xlib is to cache the compose table: under the user's cache directory, unless Xlib
// has a place already or cannot cache at all.
struct ComposeCacheCase {
    // Used unchanged as the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    bool home;              // HOME set to a fresh directory
    bool xdgCache;          // XDG_CACHE_HOME set to its xdg/
    bool given;             // XCOMPOSECACHE set
    // Needs home as well, since the directory counts as the user's only when HOME points to its
    // parent.
    bool userCache;         // its .compose-cache/ made, Xlib's own place for the user's
    const char* underHome;  // the cache chosen, under HOME; null for none
};

class SettingsComposeCache : public testing::TestWithParam<ComposeCacheCase> {};

// Builds the places a row asks for inside a fresh temporary directory, then compares the cache
// path the settings choose. The directories for XDG_CACHE_HOME and XCOMPOSECACHE are only named,
// not made here.
TEST_P(SettingsComposeCache, IsTheUsersUnlessXlibHasOne) {
    // With a system-wide cache present the expected paths would depend on the machine, so the test
    // is skipped there.
    if (struct stat st{}; ::stat("/var/cache/libx11/compose", &st) == 0)
        GTEST_SKIP() << "this system has a compose cache of its own";
    const ComposeCacheCase& c = GetParam();
    // Clears HOME, XDG_CACHE_HOME and XCOMPOSECACHE first, so a flag that is false in the row
    // really leaves its variable unset.
    Environment environment;
    w16test::TempDir home;
    if (c.home)
        setenv("HOME", home.path().c_str(), 1);
    if (c.xdgCache)
        setenv("XDG_CACHE_HOME", home.File("xdg").c_str(), 1);
    if (c.given)
        setenv("XCOMPOSECACHE", home.File("given").c_str(), 1);
    if (c.userCache) {
        ASSERT_EQ(::mkdir(home.File(".compose-cache").c_str(), 0700), 0);
    }
    // A null underHome must not reach File; it stands for an empty composeCache, meaning no place
    // is chosen.
    std::string expected = c.underHome ? home.File(c.underHome) : "";
    EXPECT_EQ(Settings::FromEnvironment().composeCache, expected);
}

// CacheHome sets both directories and shows that XDG_CACHE_HOME wins over HOME's .cache. NoHome
// shows that XDG_CACHE_HOME alone is not enough: without HOME no cache is chosen.
INSTANTIATE_TEST_SUITE_P(
    Places, SettingsComposeCache,
    testing::Values(ComposeCacheCase{"HomeOnly", true, false, false, false, ".cache/w16/compose"},
                    ComposeCacheCase{"CacheHome", true, true, false, false, "xdg/w16/compose"},
                    ComposeCacheCase{"Given", true, true, true, false, nullptr},
                    ComposeCacheCase{"UsersOwn", true, false, false, true, nullptr},
                    ComposeCacheCase{"NoHome", false, true, false, false, nullptr}),
    [](const testing::TestParamInfo<ComposeCacheCase>& info) { return info.param.name; });

// Each malformed value has a line of its own, and the others still take effect.
TEST(SettingsFromEnvironmentTogether, EveryMalformedValueWarnsOnce) {
    Environment clean;
    setenv("W16_TICK_MS", "fast", 1);
    setenv("W16_SCREEN", "1024x768", 1);
    setenv("W16_CLOCK", "-1", 1);
    // The same malformed values are read with a null pointer, so the reader must cope with having
    // nowhere to write, and the good screen size must still be taken.
    Settings settings = Settings::FromEnvironment(nullptr);  // without a place for warnings
    EXPECT_EQ(settings.screen.cx, 1024);
    std::string warnings;
    settings = Settings::FromEnvironment(&warnings);
    // The exact text also fixes the order, tick before clock, and shows that the valid W16_SCREEN
    // set between them adds no line.
    EXPECT_EQ(warnings,
              "W16_TICK_MS: ignoring malformed value 'fast'\n"
              "W16_CLOCK: ignoring malformed value '-1'\n");
    EXPECT_EQ(settings.screen.cx, 1024);
    // "fast" is refused, so the tick stays at its default of 55 although the screen size beside it
    // was changed.
    EXPECT_EQ(settings.tickMs, 55u);
}

}  // namespace
