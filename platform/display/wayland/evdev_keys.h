// The keys of a Wayland keyboard as the virtual-key codes of the 16-bit system: by the
// keysym the keymap gives a key, as on X11, else by the evdev key code (the physical key),
// by where it stands on the US layout.
#pragma once

#include <cstdint>
#include <optional>

#include "wintypes.h"

namespace w16::display {

// The virtual key of an evdev key code; kVkUnassigned (keys.h) for a key the 16-bit system
// had none for, which still counts as a key press.
WORD VirtualKeyOfEvdevKey(uint32_t key);

// The virtual key of a keysym (the one a key gives without modifiers): a key that is no
// character by its name, else the key of the US layout that types its character unshifted;
// nullopt for a keysym of neither kind (é, &), whose key goes by its evdev code.
std::optional<WORD> VirtualKeyOfKeysym(uint32_t keysym);

}  // namespace w16::display
