# The fuzz targets: each tests/fuzz/<name>/<name>.cpp defines one entry function. In the
# normal builds they all go into test_fuzz, whose replay test feeds each the committed
# inputs; with GRALLIX_FUZZ (the fuzz preset, clang) each is also a libFuzzer program
# fuzz_<name>, all of them made by the target fuzz_targets.
file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*/*.cpp)
list(FILTER FUZZ_TARGET_SOURCES EXCLUDE REGEX "/libfuzzer/")
target_sources(test_fuzz PRIVATE ${FUZZ_TARGET_SOURCES})
target_link_libraries(test_fuzz PRIVATE grallix_resources grallix_program w16rc_core)

if(GRALLIX_FUZZ)
  add_custom_target(fuzz_targets)
  foreach(source ${FUZZ_TARGET_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(fuzz_${name} ${source} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/libfuzzer/fuzz_main.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE GRALLIX_LIBFUZZER)
    target_link_libraries(fuzz_${name} PRIVATE test_support grallix_resources grallix_program
                                               w16rc_core)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets fuzz_${name})
  endforeach()
endif()
