// Where settings and locks go when the environment does not say: the home from the
// password database, and only a runtime directory that is the user's own with mode 0700.
#include "kernel/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "support/test_system.h"

namespace {

using w16::Settings;

// Sets or unsets an environment variable for one test.
class Env {
  public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Env() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Settings, WithoutHomeTheSettingsGoUnderThePasswordDatabasesHome) {
    Env home("HOME", nullptr), config("XDG_CONFIG_HOME", nullptr), windir("WINDIR", nullptr);
    passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    EXPECT_EQ(Settings::FromEnvironment().windowsDir, std::string(pw->pw_dir) + "/.config/w16");
}

struct RuntimeCase {
    const char* name;
    mode_t mode;   // of the directory XDG_RUNTIME_DIR names
    bool symlink;  // XDG_RUNTIME_DIR names a link to it instead
    bool used;
};

void PrintTo(const RuntimeCase& c, std::ostream* os) {
    *os << c.name;
}

class RuntimeDir : public testing::TestWithParam<RuntimeCase> {};

TEST_P(RuntimeDir, IsUsedOnlyWhenPrivate) {
    const RuntimeCase& c = GetParam();
    w16test::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), c.mode), 0);
    std::string named = dir.path();
    if (c.symlink) {
        named = dir.path() + "-link";
        ASSERT_EQ(symlink(dir.path().c_str(), named.c_str()), 0);
    }
    std::string warnings;
    Settings settings;
    {
        Env runtime("XDG_RUNTIME_DIR", named.c_str());
        settings = Settings::FromEnvironment(&warnings);
    }
    if (c.symlink)
        unlink(named.c_str());
    if (c.used) {
        EXPECT_EQ(settings.runtimeDir, named);
        EXPECT_EQ(warnings, "");
        return;
    }
    EXPECT_NE(settings.runtimeDir, named);
    EXPECT_NE(warnings.find("XDG_RUNTIME_DIR: ignoring"), std::string::npos) << warnings;
    // The fallback is as private, or there is none.
    if (!settings.runtimeDir.empty()) {
        struct stat st {};
        ASSERT_EQ(lstat(settings.runtimeDir.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RuntimeDir,
                         testing::Values(RuntimeCase{"Private", 0700, false, true},
                                         RuntimeCase{"OpenToOthers", 0755, false, false},
                                         RuntimeCase{"Writable", 0777, false, false},
                                         RuntimeCase{"ThroughALink", 0700, true, false}),
                         [](const testing::TestParamInfo<RuntimeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
