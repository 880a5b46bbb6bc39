# The walk with a fixed generator: the program linked with fixed_generator/fixed_random.cpp
# in place of the saver's generator, as a test program of its own.
file(GLOB FIXED_GENERATOR_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/saver/fixed_generator/*.cpp)
add_executable(test_saver_fixed_generator ${FIXED_GENERATOR_SOURCES})
target_link_libraries(test_saver_fixed_generator PRIVATE test_support GTest::gtest_main
                      grallix_resources grallix_program)
gtest_discover_tests(test_saver_fixed_generator DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
