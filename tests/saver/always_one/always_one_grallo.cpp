// The animal module with a generator that returns 1 on every call.
//
// Its generator's definitions are parenthesised, so these function-like macros replace
// the calls and leave the definitions alone. This copy of the module stands in for the
// library's in the test program, whose linker then does not need that one. Nothing else
// may be in this file: the C library's own rand must not be declared next to the module's.
#pragma GCC diagnostic ignored "-Wunused-function"
#define rand() 1
#define srand(wSeed) ((void)(wSeed))
#include "saver/grallo.cpp"
