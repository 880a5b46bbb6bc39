// Naming a cache for Xlib's compiled compose table: the directory made where it is missing,
// and named only where it is a real directory of this user's that no one else may write.
#include "display/sdl/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/test_system.h"

namespace {

// XCOMPOSECACHE unset for one test, and put back as it was.
class ComposeVariable {
  public:
    ComposeVariable() {
        if (const char* value = std::getenv("XCOMPOSECACHE"))
            saved_ = value;
        unsetenv("XCOMPOSECACHE");
    }
    ~ComposeVariable() {
        if (saved_)
            setenv("XCOMPOSECACHE", saved_->c_str(), 1);
        else
            unsetenv("XCOMPOSECACHE");
    }

  private:
    std::optional<std::string> saved_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct CacheCase {
    const char* name;
    // Prepares the place under the test's directory; returns the directory to name.
    std::string (*prepare)(const w16test::TempDir& dir);
    bool named;
};

class ComposeCache : public testing::TestWithParam<CacheCase> {};

TEST_P(ComposeCache, IsNamedOnlyWhereItIsTheUsersAlone) {
    ComposeVariable variable;
    w16test::TempDir dir;
    std::string cache = GetParam().prepare(dir);
    EXPECT_EQ(w16::display::UseComposeCache(cache), GetParam().named);
    const char* value = std::getenv("XCOMPOSECACHE");
    EXPECT_EQ(value ? std::string(value) : "", GetParam().named ? cache : "");
}

INSTANTIATE_TEST_SUITE_P(
    Places, ComposeCache,
    testing::Values(
        CacheCase{"Missing", [](const w16test::TempDir& d) { return d.File("cache/w16/compose"); },
                  true},
        CacheCase{"Present",
                  [](const w16test::TempDir& d) {
                      ::mkdir(d.File("compose").c_str(), 0700);
                      return d.File("compose");
                  },
                  true},
        CacheCase{"OthersMayWrite",
                  [](const w16test::TempDir& d) {
                      ::mkdir(d.File("compose").c_str(), 0700);
                      ::chmod(d.File("compose").c_str(), 0777);
                      return d.File("compose");
                  },
                  false},
        CacheCase{"ALink",
                  [](const w16test::TempDir& d) {
                      ::mkdir(d.File("real").c_str(), 0700);
                      (void)!::symlink(d.File("real").c_str(), d.File("compose").c_str());
                      return d.File("compose");
                  },
                  false},
        CacheCase{"AFile",
                  [](const w16test::TempDir& d) {
                      std::ofstream(d.File("compose")) << "x";
                      return d.File("compose");
                  },
                  false},
        CacheCase{"None", [](const w16test::TempDir&) { return std::string(); }, false}),
    [](const testing::TestParamInfo<CacheCase>& info) { return info.param.name; });

TEST(ComposeCacheDirectories, AreMadePrivate) {
    ComposeVariable variable;
    w16test::TempDir dir;
    ASSERT_TRUE(w16::display::UseComposeCache(dir.File("cache/w16/compose")));
    for (const char* made : {"cache", "cache/w16", "cache/w16/compose"})
        EXPECT_EQ(ModeOf(dir.File(made)), 0700u) << made;
}

}  // namespace
