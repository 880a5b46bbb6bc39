// The walk's generator: the linear congruential one of the 16-bit C runtime, so that one
// seed gives the same walk on every host, and the host's C library keeps its own. It has
// a file of its own so that a test program may link another generator in its place.
#pragma once

#include <windows.h>

void SeedRandom(WORD wSeed);
int NextRandom(void);  // 0..32767
