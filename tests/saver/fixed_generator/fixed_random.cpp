// The walk's generator replaced by a constant (fixed_random.h). Defining both of the
// generator's functions here keeps the linker from taking saver/random.cpp's from the
// program's library; a program that got both would fail to link.
#include "saver/fixed_generator/fixed_random.h"

#include "saver/random.h"

namespace {
int fixedValue = 0;
}

namespace w16test {

void SetFixedRandom(int value) {
    fixedValue = value;
}

}  // namespace w16test

void SeedRandom(WORD) {}

int NextRandom(void) {
    return fixedValue;
}
