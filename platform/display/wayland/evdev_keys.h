// The keys of a Wayland keyboard (Linux evdev key codes, the physical keys) as the
// virtual-key codes of the 16-bit system, by where they stand on the US layout.
#pragma once

#include <cstdint>

#include "wintypes.h"

namespace w16::display {

// The virtual key of an evdev key code; kVkUnassigned (keys.h) for a key the 16-bit system
// had none for, which still counts as a key press.
WORD VirtualKeyOfEvdevKey(uint32_t key);

}  // namespace w16::display
