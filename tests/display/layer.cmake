# The SDL driver's tests start an Xvfb server of their own and talk to it with Xlib and
# xdotool, as a window manager and a user would.
pkg_check_modules(TEST_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(test_display PRIVATE PkgConfig::TEST_X11)
