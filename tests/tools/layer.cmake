# The resource compiler's tests compile scripts in-process, with its library; the artwork
# test regenerates the frames in-process, with the generator's library.
target_link_libraries(test_tools PRIVATE w16rc_core artgen_core)
