// What the X11 helpers read from the window system's text, apart from a display.
#include "display/x11/x11.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Xft.dpi in a resource database's text, as desktops set it; anything else is none.
TEST(XftDpi, IsReadFromTheResourceText) {
    struct Case {
        const char* resources;
        std::optional<float> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192.0f},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0f},
        {"Xft.dpi: 120.5", 120.5f},
        {"Xft.dpi:\t96\t\n", 96.0f},
        {"", std::nullopt},
        {"Xft.dpix:\t192\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t96 dpi\n", std::nullopt},
        {"Xft.dpi:\t1e9\n", std::nullopt},
        {"  Xft.dpi:\t192\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w16::display::XftDpiIn(c.resources), c.dpi) << c.resources;
}

}  // namespace
