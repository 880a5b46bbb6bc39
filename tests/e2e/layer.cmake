# The end-to-end tests run the real `grallix` binary, which must be built first; they store
# a password as the program scrambles it.
if(TARGET grallix)
  add_dependencies(test_e2e grallix)
endif()
target_link_libraries(test_e2e PRIVATE grallix_resources grallix_program)
# The attacks of the lock tests come from clients of their own: XInput 2 and XTest.
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11 xext xi xtst)
target_link_libraries(test_e2e PRIVATE PkgConfig::E2E_X11)
