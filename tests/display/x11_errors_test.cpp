// The process's X error handler and its traps, on a real X server (Xvfb, started here): a
// trap catches the errors of its own connection's requests, and only those; an error
// outside every trap ends nothing.
#include "display/x11/x11_errors.h"

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None) would otherwise replace.
#include <X11/Xlib.h>

#include <memory>

#include "support/xvfb.h"

namespace {

using w16::display::X11ErrorTrap;

// An id no client made: every request on it fails with BadWindow.
constexpr Window kNoWindow = 0x1FFFFF;

class X11ErrorTraps : public testing::Test {
  protected:
    void SetUp() override {
        xvfb_ = std::make_unique<w16test::Xvfb>("320x240x24");
        if (!xvfb_->running() && w16test::Xvfb::MayBeMissing())
            GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(xvfb_->running()) << "Xvfb cannot start (set GRALLIX_ALLOW_NO_XVFB=1 to skip)";
        first_ = XOpenDisplay(xvfb_->display().c_str());
        second_ = XOpenDisplay(xvfb_->display().c_str());
        ASSERT_TRUE(first_ && second_);
    }
    void TearDown() override {
        if (first_)
            XCloseDisplay(first_);
        if (second_)
            XCloseDisplay(second_);
    }

    static void Fail(Display* display) { XMapWindow(display, kNoWindow); }

    std::unique_ptr<w16test::Xvfb> xvfb_;
    Display* first_ = nullptr;
    Display* second_ = nullptr;
};

TEST_F(X11ErrorTraps, CatchTheirOwnRequestsErrorsOnce) {
    X11ErrorTrap trap(first_);
    EXPECT_FALSE(trap.Failed());
    Fail(first_);
    EXPECT_TRUE(trap.Failed());
    EXPECT_FALSE(trap.Failed()) << "asking takes the error";
}

TEST_F(X11ErrorTraps, LeaveEarlierErrorsAndOtherConnectionsAlone) {
    Fail(first_);  // before the trap: the process's handler's, which ends nothing
    X11ErrorTrap trap(first_);
    EXPECT_FALSE(trap.Failed()) << "an error of a request made before the trap opened";
    Fail(second_);
    XSync(second_, False);
    EXPECT_FALSE(trap.Failed()) << "an error of another connection";
}

TEST_F(X11ErrorTraps, NestOnTheirConnections) {
    X11ErrorTrap outer(first_);
    {
        X11ErrorTrap inner(second_);
        Fail(first_);
        Fail(second_);
        EXPECT_TRUE(inner.Failed());
        EXPECT_TRUE(outer.Failed()) << "the inner trap took the outer's error";
    }
    Fail(first_);
    EXPECT_TRUE(outer.Failed());
}

}  // namespace
