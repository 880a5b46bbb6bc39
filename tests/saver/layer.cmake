# The walk with a generator that always returns 1: the animal module built once more, with
# its generator replaced by the constant, as a test program of its own.
file(GLOB ALWAYS_ONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/saver/always_one/*.cpp)
add_executable(test_saver_always_one ${ALWAYS_ONE_SOURCES})
target_link_libraries(test_saver_always_one PRIVATE test_support GTest::gtest_main
                      grallix_resources grallix_program)
gtest_discover_tests(test_saver_always_one DISCOVERY_TIMEOUT 60
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
