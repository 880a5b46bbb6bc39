// Pointing Xlib at a cache of the compiled compose table before SDL opens its input method.
#pragma once

#include <string>

namespace w16::display {

// Makes `dir` where it is missing (its missing parents too, each mode 0700) and names it
// in XCOMPOSECACHE (the settings choose it only where that is unset): Xlib then reads the
// compose table compiled from there and writes it there the first time, instead of
// parsing the table at every start. Only a real directory of this user's that no one else
// may write is named (Xlib would refuse another); whether `dir` is named now.
bool UseComposeCache(const std::string& dir);

}  // namespace w16::display
