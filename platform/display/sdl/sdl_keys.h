// SDL's keys as virtual-key codes.
//
// Keys that type a character map by the character they type on the user's layout (so an
// 'A' key is VK 'A' wherever the layout puts it, and punctuation takes the OEM codes of
// the US layout); every other key by its function. A key with no virtual-key code on the
// 16-bit system (the Windows logo keys, media keys) is still a key press: it arrives as
// kVkUnassigned, so that it ends a screen saver as any key does.
#pragma once

#include <SDL.h>

#include "wintypes.h"

namespace w16::display {

inline constexpr WORD kVkUnassigned = 0xFF;

WORD VirtualKeyOfSdlKey(const SDL_Keysym& key);

}  // namespace w16::display
