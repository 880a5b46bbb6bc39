// SDL keycodes as the virtual-key codes of the 16-bit system.
#include "display/sdl/sdl_keys.h"

#include <array>

#include "display/keys.h"
#include "vkeys.h"

namespace w16::display {
namespace {

// Turns the keycode of an SDL key into a virtual-key code, with no state kept between calls.
// Contiguous key ranges are converted by arithmetic, then a fixed table is searched, and what is
// left goes to KeyOfCharacter as a typed character. The first match wins, and a key that matches
// nowhere comes back as kVkUnassigned.
struct KeyPair {
    SDL_Keycode sdl;
    WORD virtualKey;
};

constexpr std::array kFunctionKeys{
    KeyPair{SDLK_RETURN, VK_RETURN},
    KeyPair{SDLK_KP_ENTER, VK_RETURN},
    KeyPair{SDLK_ESCAPE, VK_ESCAPE},
    KeyPair{SDLK_BACKSPACE, VK_BACK},
    KeyPair{SDLK_TAB, VK_TAB},
    KeyPair{SDLK_SPACE, VK_SPACE},
    KeyPair{SDLK_LSHIFT, VK_SHIFT},
    KeyPair{SDLK_RSHIFT, VK_SHIFT},
    KeyPair{SDLK_LCTRL, VK_CONTROL},
    KeyPair{SDLK_RCTRL, VK_CONTROL},
    KeyPair{SDLK_LALT, VK_MENU},
    KeyPair{SDLK_RALT, VK_MENU},
    KeyPair{SDLK_PAUSE, VK_PAUSE},
    KeyPair{SDLK_CAPSLOCK, VK_CAPITAL},
    KeyPair{SDLK_PAGEUP, VK_PRIOR},
    KeyPair{SDLK_PAGEDOWN, VK_NEXT},
    KeyPair{SDLK_END, VK_END},
    KeyPair{SDLK_HOME, VK_HOME},
    KeyPair{SDLK_LEFT, VK_LEFT},
    KeyPair{SDLK_UP, VK_UP},
    KeyPair{SDLK_RIGHT, VK_RIGHT},
    KeyPair{SDLK_DOWN, VK_DOWN},
    KeyPair{SDLK_PRINTSCREEN, VK_SNAPSHOT},
    KeyPair{SDLK_INSERT, VK_INSERT},
    KeyPair{SDLK_DELETE, VK_DELETE},
    KeyPair{SDLK_HELP, VK_HELP},
    KeyPair{SDLK_KP_MULTIPLY, VK_MULTIPLY},
    KeyPair{SDLK_KP_PLUS, VK_ADD},
    KeyPair{SDLK_KP_MINUS, VK_SUBTRACT},
    KeyPair{SDLK_KP_PERIOD, VK_DECIMAL},
    KeyPair{SDLK_KP_DIVIDE, VK_DIVIDE},
    KeyPair{SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    KeyPair{SDLK_SCROLLLOCK, VK_SCROLL},
};

}  // namespace

WORD VirtualKeyOfSdlKey(const SDL_Keysym& key) {
    SDL_Keycode code = key.sym;
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<WORD>(VK_F1 + (code - SDLK_F1));
    // SDL numbers the keypad 1 to 9 and then 0, while the virtual keys start at 0, so zero needs
    // its own test. SDLK_KP_3 gives VK_NUMPAD1 + 2, which is VK_NUMPAD3.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        return static_cast<WORD>(VK_NUMPAD1 + (code - SDLK_KP_1));
    }
    if (code == SDLK_KP_0)
        return VK_NUMPAD0;
    // Searched before the character lookup because Return, Tab, Escape, Space and Delete also have
    // codes below 0x80.
    for (const auto& pair : kFunctionKeys) {
        if (pair.sdl == code)
            return pair.virtualKey;
    }
    // Printable keys report the unshifted character they type.
    if (code > 0 && code < 0x80) {
        if (auto typed = KeyOfCharacter(static_cast<char>(code)); typed && !typed->shift) {
            return typed->virtualKey;
        }
    }
    return kVkUnassigned;
}

}  // namespace w16::display
