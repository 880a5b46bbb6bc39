// Telling whether a window manager runs, on a real X server (Xvfb, started here): the
// root's _NET_SUPPORTING_WM_CHECK must name a window that names itself, as a running
// manager keeps it; a bare server, a stale name or a window gone mean none.
#include "display/x11/window_manager.h"

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

#include "display/x11/x11_errors.h"
#include "support/xvfb.h"

namespace {

using w16::display::X11WindowManagerRuns;

class WindowManagerCheck : public testing::Test {
  protected:
    void SetUp() override {
        xvfb_ = std::make_unique<w16test::Xvfb>("640x480x24");
        if (!xvfb_->running() && w16test::Xvfb::MayBeMissing())
            GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(xvfb_->running()) << "Xvfb cannot start (set GRALLIX_ALLOW_NO_XVFB=1 to skip)";
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        // As the SDL driver has it before it asks: a vanished window is no fatal error.
        w16::display::IgnoreX11Errors();
        display_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(display_);
        root_ = DefaultRootWindow(display_);
        check_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    }
    void TearDown() override {
        if (display_)
            XCloseDisplay(display_);
    }

    Window MakeWindow() { return XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0); }
    // Makes `window`'s check property name `named`, as a manager does.
    void Name(Window window, Window named) {
        XChangeProperty(display_, window, check_, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&named), 1);
        XSync(display_, False);
    }

    std::unique_ptr<w16test::Xvfb> xvfb_;
    Display* display_ = nullptr;
    Window root_ = 0;
    Atom check_ = 0;
};

TEST_F(WindowManagerCheck, ABareServerHasNone) {
    EXPECT_FALSE(X11WindowManagerRuns());
}

TEST_F(WindowManagerCheck, ACheckWindowThatNamesItselfIsAManager) {
    Window check = MakeWindow();
    Name(check, check);
    Name(root_, check);
    EXPECT_TRUE(X11WindowManagerRuns());
}

TEST_F(WindowManagerCheck, AStaleNameIsNoManager) {
    Window check = MakeWindow();
    Name(root_, check);
    EXPECT_FALSE(X11WindowManagerRuns()) << "the check window does not name itself";
    Name(check, root_);
    EXPECT_FALSE(X11WindowManagerRuns()) << "it names another window";
    Name(check, check);
    XDestroyWindow(display_, check);
    XSync(display_, False);
    EXPECT_FALSE(X11WindowManagerRuns()) << "the manager is gone, its name left behind";
}

}  // namespace
