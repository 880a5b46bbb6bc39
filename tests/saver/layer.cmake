# The walk with a fixed generator: for each folder here, the animal module built once more
# with its generator replaced by a constant (see the folder's *_grallo.cpp), as a test
# program of its own: test_saver_always_one, test_saver_never_one.
foreach(generator always_one never_one)
  file(GLOB GENERATOR_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/saver/${generator}/*.cpp)
  add_executable(test_saver_${generator} ${GENERATOR_SOURCES})
  target_link_libraries(test_saver_${generator} PRIVATE test_support GTest::gtest_main
                        grallix_resources grallix_program)
  gtest_discover_tests(test_saver_${generator} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endforeach()
