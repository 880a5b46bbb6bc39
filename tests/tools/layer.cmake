# The artwork test regenerates the frames in-process, with the generator's library.
target_link_libraries(test_tools PRIVATE artgen_core)
