// Naming a cache for Xlib's compiled compose table: the directory made where it is missing,
// and named only where it is a real directory of this user's that no one else may write.
#include "display/x11/compose_cache.h"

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

// What stands where the cache is to be.
enum class Place { Missing, Private, OthersMayWrite, Link, File, NoneGiven };

// Makes the place under the test's directory; the directory to name there.
std::string Prepare(Place place, const w16test::TempDir& dir) {
    std::string cache = dir.File("compose");
    switch (place) {
        case Place::Missing:
            return dir.File("cache/w16/compose");
        case Place::Private:
        case Place::OthersMayWrite:
            ::mkdir(cache.c_str(), 0700);
            ::chmod(cache.c_str(), place == Place::Private ? 0700 : 0777);
            return cache;
        case Place::Link:
            ::mkdir(dir.File("real").c_str(), 0700);
            (void)!::symlink(dir.File("real").c_str(), cache.c_str());
            return cache;
        case Place::File:
            std::ofstream(cache) << "x";
            return cache;
        case Place::NoneGiven:
            break;
    }
    return "";
}

struct CacheCase {
    const char* name;
    Place place;
    bool named;
};

class ComposeCache : public testing::TestWithParam<CacheCase> {};

TEST_P(ComposeCache, IsNamedOnlyWhereItIsTheUsersAlone) {
    ComposeVariable variable;
    w16test::TempDir dir;
    std::string cache = Prepare(GetParam().place, dir);
    EXPECT_EQ(w16::display::UseComposeCache(cache), GetParam().named);
    const char* value = std::getenv("XCOMPOSECACHE");
    EXPECT_EQ(value ? std::string(value) : "", GetParam().named ? cache : "");
}

INSTANTIATE_TEST_SUITE_P(Places, ComposeCache,
                         testing::Values(CacheCase{"Missing", Place::Missing, true},
                                         CacheCase{"Private", Place::Private, true},
                                         CacheCase{"OthersMayWrite", Place::OthersMayWrite, false},
                                         CacheCase{"ALink", Place::Link, false},
                                         CacheCase{"AFile", Place::File, false},
                                         CacheCase{"NoneGiven", Place::NoneGiven, false}),
                         [](const testing::TestParamInfo<CacheCase>& info) {
                             return info.param.name;
                         });

TEST(ComposeCacheDirectories, AreMadePrivate) {
    ComposeVariable variable;
    w16test::TempDir dir;
    ASSERT_TRUE(w16::display::UseComposeCache(dir.File("cache/w16/compose")));
    for (const char* made : {"cache", "cache/w16", "cache/w16/compose"})
        EXPECT_EQ(ModeOf(dir.File(made)), 0700u) << made;
}

}  // namespace
