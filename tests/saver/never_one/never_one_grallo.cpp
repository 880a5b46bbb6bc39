// The animal module with a generator that returns 0 on every call, so that no test of
// the walk ever hits (see ../always_one/always_one_grallo.cpp for how the macros work).
// Nothing else may be in this file: the C library's rand must not be declared here.
#pragma GCC diagnostic ignored "-Wunused-function"
#define rand() 0
#define srand(wSeed) ((void)(wSeed))
#include "saver/grallo.cpp"
