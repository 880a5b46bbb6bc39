// A generator for the walk that gives one value on every call, linked into the test
// program in place of the saver's own (saver/random.h), so that a test can choose which
// of the walk's chances come up.
#pragma once

namespace w16test {

// What every later NextRandom gives (0 until set).
void SetFixedRandom(int value);

}  // namespace w16test
