// Contact sheet of the frames: all fourteen composed over a background, as a PNG.
//
// The frames stand in a fixed grid, left-facing frames 0..6 in the top row and right-facing
// ones below, each labelled "L<f>" or "R<f>". Each is composed as the saver draws it: the
// mask ANDed onto the background, then the image ORed on top.
#pragma once

#include <filesystem>
#include <string>

#include "tools/artgen/artgen.h"
#include "tools/artgen/palette.h"

namespace artgen {

bool WriteSheet(const std::filesystem::path& path, const Frames& frames, Rgb background,
                std::string& error);

}  // namespace artgen
