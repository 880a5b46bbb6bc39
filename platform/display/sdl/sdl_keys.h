// SDL's keys as virtual-key codes.
//
// Keys that type a character map by the character they type on the user's layout (so an
// 'A' key is VK 'A' wherever the layout puts it, and punctuation takes the OEM codes of
// the US layout); every other key by its function, and a key with no virtual-key code on
// the 16-bit system as kVkUnassigned (display/keys.h).
#pragma once

#include <SDL.h>

#include "display/keys.h"
#include "wintypes.h"

namespace w16::display {

WORD VirtualKeyOfSdlKey(const SDL_Keysym& key);

}  // namespace w16::display
