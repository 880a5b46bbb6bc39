// The SDL driver refuses to start where SDL reaches no window system: no X server at the
// display named, a name that is no display, a Wayland name alone, or SDL told to use a
// video driver that shows nothing. The start ends with 2 and one line naming the display,
// before the instance lock is taken, so a later saver on a real display is not kept out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/test_system.h"
#include "task.h"

namespace {

// Sets (or, given null, unsets) an environment variable for as long as it lives.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

bool ran = false;
int NoteRun(HINSTANCE, HINSTANCE, LPSTR, int) {
    ran = true;
    return 0;
}

TEST(SdlRefusal, WithoutARealVideoDriverTheStartFailsWith2NamingTheDisplay) {
    struct Case {
        const char* name;
        const char* display;
        const char* wayland;
        const char* videoDriver;
        const char* said;  // the display as the line names it
    };
    const Case cases[] = {
        {"no server at the display", ":179", nullptr, nullptr, "':179'"},
        {"no display by that name", "garbage", nullptr, nullptr, "'garbage'"},
        {"a Wayland display alone", nullptr, "w16-no-such-wayland", nullptr,
         "'w16-no-such-wayland'"},
        {"SDL told to draw offscreen", ":179", nullptr, "offscreen", "':179'"},
        {"SDL told to use its dummy", ":179", nullptr, "dummy", "':179'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w16test::TempDir dir;
        w16::Settings settings = w16test::TestSettings(dir.path());
        settings.driver = "sdl";
        settings.xDisplay = c.display ? c.display : "";
        ScopedVariable display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
            video("SDL_VIDEODRIVER", c.videoDriver);
        const w16::kernel::ModuleImage saver{.name = "SAVER", .description = "SCRNSAVE : Test"};
        ran = false;
        testing::internal::CaptureStderr();
        int status = w16::RunTask(settings, saver, NoteRun, {"/s"});
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2);
        EXPECT_FALSE(ran);
        EXPECT_NE(said.find("cannot open the display " + std::string(c.said)), std::string::npos)
            << said;
        // (libwayland may add a line of its own about the session's runtime directory.)
        std::size_t first = said.find("w16: ");
        EXPECT_EQ(said.find("w16: ", first + 1), std::string::npos) << "one line: " << said;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_NE(entry.path().extension(), ".lock") << entry.path();
    }
}

}  // namespace
