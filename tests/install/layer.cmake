# The installed tree: `cmake --install` and `cpack -G DEB` of this build, and the icon
# theme's pictures, which must be made first. The test runs the tools of this CMake and is
# told where GNUInstallDirs puts each kind of file.
add_dependencies(test_install grallix_icons)
if(TARGET grallix)
  add_dependencies(test_install grallix)
endif()
target_link_libraries(test_install PRIVATE artgen_core)
target_compile_definitions(test_install PRIVATE
  GRALLIX_CMAKE="${CMAKE_COMMAND}" GRALLIX_CPACK="${CMAKE_CPACK_COMMAND}"
  GRALLIX_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
  GRALLIX_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}"
  GRALLIX_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  GRALLIX_INSTALL_LIBEXECDIR="${CMAKE_INSTALL_LIBEXECDIR}"
  GRALLIX_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
  GRALLIX_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}")
