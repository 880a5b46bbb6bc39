// Comparing pictures in tests: an expected picture (built by the test or read from a PNG
// file) against what was drawn, with PNGs of both written for a person to look at when
// they differ.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/driver.h"
#include "wintypes.h"

namespace w16::display {
class Screen;
}

namespace w16test {

using w16::display::Picture;

// A rectangle of the screen as a picture.
Picture CaptureScreen(const w16::display::Screen& screen, const RECT& area);

// Where a test's pictures go: <build directory>/pictures/<name>.png.
std::string PicturePath(const std::string& name);
// Writes a picture as a PNG file; false when it cannot be written.
bool WritePicture(const Picture& picture, const std::string& path);

// Success when both pictures have the same size and pixels (0x00RRGGBB, the top byte
// ignored). Otherwise the failure names the first differing pixel (row by row) and both
// colours, and <name>.actual.png and <name>.expected.png are written next to
// PicturePath(name).
testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                       const std::string& name);

// The same against a PNG file of the source tree (a path relative to it). With
// W16_UPDATE_GOLDEN=1 in the environment the file is (re)written from `actual` instead.
testing::AssertionResult MatchesGolden(const Picture& actual, const std::string& goldenFile);

}  // namespace w16test
