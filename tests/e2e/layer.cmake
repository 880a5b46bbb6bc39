# The end-to-end tests run the real `grallix` binary, which must be built first.
if(TARGET grallix)
  add_dependencies(test_e2e grallix)
endif()
