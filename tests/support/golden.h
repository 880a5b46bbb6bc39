// Comparing pictures in tests: what was drawn against an expected picture (built by the
// test or read from a golden PNG of the source tree), with the pictures of a mismatch
// written for a person to look at.
//
// Every picture a test writes goes to one folder, <build directory>/pictures/. A mismatch
// there is <name>.actual.png, <name>.expected.png and <name>.difference.png (what both
// share faded, every differing pixel red); the failure names the first differing pixel
// and both its colours. W16_UPDATE_GOLDEN=1 in the environment rewrites the golden files
// from what was drawn instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
// ignored). Otherwise the failure names the first differing pixel (row by row) with both
// colours, and the three pictures of a mismatch are written under `name`.
testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                       const std::string& name);

// The smallest rectangle holding every pixel where two pictures of the same size differ;
// an empty one (left > right) when none does.
RECT DifferenceBounds(const Picture& a, const Picture& b);

// `actual` against a golden PNG of the source tree (a path relative to it), or the golden
// rewritten from `actual` with W16_UPDATE_GOLDEN=1. Text in golden pictures is drawn with
// the bitmap fonts of Debian's fonts-wine and nothing else: without them, or with other
// bitmap fonts where the platform also looks, the comparison fails saying so rather than
// comparing a picture drawn with other fonts.
testing::AssertionResult MatchesGolden(const Picture& actual, const std::string& goldenFile);

// What keeps text in golden pictures from being drawn with the pinned fonts alone, given
// the font mapper's bitmap font directories: the first must hold the pinned fonts, the
// others no bitmap fonts at all. Empty when nothing does.
std::string PinnedFontsProblem(const std::vector<std::string>& directories);
// The same for a PNG a run wrote (a snapshot step of an input script).
testing::AssertionResult SnapshotMatchesGolden(const std::string& snapshot,
                                               const std::string& goldenFile);

}  // namespace w16test
