# The end-to-end tests run the real `grallix` binary, which must be built first; they store
# a password as the program scrambles it.
if(TARGET grallix)
  add_dependencies(test_e2e grallix)
endif()
target_link_libraries(test_e2e PRIVATE grallix_resources grallix_program)
