// The walk's generator.
#include "saver/random.h"

static DWORD dwRandState = 1;

void SeedRandom(WORD wSeed) {
    dwRandState = wSeed;
}

// Bits 16..30 of the new state.
int NextRandom(void) {
    dwRandState = dwRandState * 214013UL + 2531011UL;
    return (int)((dwRandState >> 16) & 0x7FFF);
}
