// The work each presentation peer does a tick: one 206 x 200 rectangle, centred in the
// screen's height, moving 6 pixels sideways and turning back at the screen's edges.
#pragma once

#include <cstdio>

struct MovingRect {
    static constexpr int kWidth = 206, kHeight = 200, kStep = 6;
    int x = 0, y = 0, dx = kStep, screenWidth = 0;

    // Places the rectangle on a screen of this size; false, with a line on stderr, when
    // the screen cannot hold it and its step.
    bool Place(int width, int height) {
        if (width < kWidth + kStep || height < kHeight) {
            std::fprintf(stderr, "a screen of %d x %d is too small for a %d x %d step\n", width,
                         height, kWidth, kHeight);
            return false;
        }
        screenWidth = width;
        y = (height - kHeight) / 2;
        return true;
    }

    // Moves on by one step.
    void Advance() {
        if (x + dx < 0 || x + dx + kWidth > screenWidth)
            dx = -dx;
        x += dx;
    }
};
