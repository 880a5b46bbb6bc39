// The artwork generator: the animal's fourteen frames, their BMP files and the icon.
//
// MakeFrames renders frames 0..6 of the animal facing left and mirrors them to face right.
// MakeArtFiles turns them into the 28 BMP images of the "DIB" resources (walk_left_<f>.bmp,
// walk_left_<f>_mask.bmp, walk_right_<f>.bmp, walk_right_<f>_mask.bmp) and grallix.ico.
// The left masks record biSizeImage, the right ones leave it 0, so the program's loader
// meets both header forms. Everything is computed from the description in grallo.cpp, so
// the same source always gives the same bytes.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/artgen/encode.h"
#include "tools/artgen/grallo.h"

namespace artgen {

struct Frames {
    std::array<Sprite, kFrameCount> left, right;
};

struct ArtFile {
    std::string name;
    Bytes bytes;
};

inline constexpr int kIconSize = 32;

Frames MakeFrames();
Sprite MakeIconImage();
std::vector<ArtFile> MakeArtFiles(const Frames& frames);

// Writes each file whole under a temporary name and renames it into place, so that a
// failure leaves no half-written file. False with a reason in `error` on failure.
bool WriteArtFiles(const std::filesystem::path& dir, const std::vector<ArtFile>& files,
                   std::string& error);

}  // namespace artgen
