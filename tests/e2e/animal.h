// Finding the animal on a screenshot: its frames' own colours in its frames' own shape,
// at whatever size a run shows it, so that an error box, a desktop, text or a black screen
// is never taken for it.
#pragma once

#include <optional>

#include "display/driver.h"

namespace w16test {

// A box of a picture, right and bottom exclusive.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return left >= right || top >= bottom; }
    bool operator==(const Box&) const = default;
};

// The animal as found: the box of its visible pixels (black ones on black do not show),
// the cell it shows (0..6 facing left, 7..13 facing right), its size against the frames'
// and the share of what a frame would show there that the picture does show.
struct AnimalSeen {
    Box box;
    int cell = 0;
    double scale = 1;
    double likeness = 0;
};

// The animal where one frame of it shows whole within `area` of the picture (all of it
// when `area` is empty), at a scale of 0.3 to 3; nullopt where none does.
std::optional<AnimalSeen> FindAnimal(const w16::display::Picture& picture, const Box& area = {});

}  // namespace w16test
