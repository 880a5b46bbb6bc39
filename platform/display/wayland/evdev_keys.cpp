// Keys as virtual-key codes: the keysyms of the keys that are no characters, the characters
// of the US layout, and one table of the evdev key codes there are.
#include "display/wayland/evdev_keys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

#include "display/keys.h"
#include "vkeys.h"

namespace w16::display {
namespace {

// Maps keys to virtual-key codes by two separate routes. One takes a keysym and tries contiguous
// ranges, then a table of named keys, then the characters of the US layout, and gives nullopt when
// nothing fits. The other takes an evdev code, looks it up in a table of physical keys and yields
// a code for whatever number comes in. Keyboard::VirtualKeyOf asks by keysym first and goes to the
// evdev route on nullopt. The tables are constant and nothing is kept between calls, so the two
// may be called in any order.
struct KeyPair {
    uint32_t evdev;
    WORD virtualKey;
};

// Several keys share one virtual key (both Shifts, both Ctrls, both Alts, Enter and keypad Enter),
// so the table cannot be read backwards. Each evdev code stands here once, and the array takes its
// length from its rows, so a new key needs only a new row. The keypad digits map to VK_NUMPAD
// codes whatever the state of Num Lock.
constexpr std::array kKeys{
    KeyPair{KEY_ESC, VK_ESCAPE},
    KeyPair{KEY_1, '1'},
    KeyPair{KEY_2, '2'},
    KeyPair{KEY_3, '3'},
    KeyPair{KEY_4, '4'},
    KeyPair{KEY_5, '5'},
    KeyPair{KEY_6, '6'},
    KeyPair{KEY_7, '7'},
    KeyPair{KEY_8, '8'},
    KeyPair{KEY_9, '9'},
    KeyPair{KEY_0, '0'},
    KeyPair{KEY_MINUS, kVkOemMinus},
    KeyPair{KEY_EQUAL, kVkOemPlus},
    KeyPair{KEY_BACKSPACE, VK_BACK},
    KeyPair{KEY_TAB, VK_TAB},
    KeyPair{KEY_Q, 'Q'},
    KeyPair{KEY_W, 'W'},
    KeyPair{KEY_E, 'E'},
    KeyPair{KEY_R, 'R'},
    KeyPair{KEY_T, 'T'},
    KeyPair{KEY_Y, 'Y'},
    KeyPair{KEY_U, 'U'},
    KeyPair{KEY_I, 'I'},
    KeyPair{KEY_O, 'O'},
    KeyPair{KEY_P, 'P'},
    KeyPair{KEY_LEFTBRACE, kVkOemLBracket},
    KeyPair{KEY_RIGHTBRACE, kVkOemRBracket},
    KeyPair{KEY_ENTER, VK_RETURN},
    KeyPair{KEY_LEFTCTRL, VK_CONTROL},
    KeyPair{KEY_A, 'A'},
    KeyPair{KEY_S, 'S'},
    KeyPair{KEY_D, 'D'},
    KeyPair{KEY_F, 'F'},
    KeyPair{KEY_G, 'G'},
    KeyPair{KEY_H, 'H'},
    KeyPair{KEY_J, 'J'},
    KeyPair{KEY_K, 'K'},
    KeyPair{KEY_L, 'L'},
    KeyPair{KEY_SEMICOLON, kVkOemSemicolon},
    KeyPair{KEY_APOSTROPHE, kVkOemQuote},
    KeyPair{KEY_GRAVE, kVkOemBackquote},
    KeyPair{KEY_LEFTSHIFT, VK_SHIFT},
    KeyPair{KEY_BACKSLASH, kVkOemBackslash},
    KeyPair{KEY_Z, 'Z'},
    KeyPair{KEY_X, 'X'},
    KeyPair{KEY_C, 'C'},
    KeyPair{KEY_V, 'V'},
    KeyPair{KEY_B, 'B'},
    KeyPair{KEY_N, 'N'},
    KeyPair{KEY_M, 'M'},
    KeyPair{KEY_COMMA, kVkOemComma},
    KeyPair{KEY_DOT, kVkOemPeriod},
    KeyPair{KEY_SLASH, kVkOemSlash},
    KeyPair{KEY_RIGHTSHIFT, VK_SHIFT},
    KeyPair{KEY_KPASTERISK, VK_MULTIPLY},
    KeyPair{KEY_LEFTALT, VK_MENU},
    KeyPair{KEY_SPACE, VK_SPACE},
    KeyPair{KEY_CAPSLOCK, VK_CAPITAL},
    KeyPair{KEY_F1, VK_F1},
    KeyPair{KEY_F2, VK_F2},
    KeyPair{KEY_F3, VK_F3},
    KeyPair{KEY_F4, VK_F4},
    KeyPair{KEY_F5, VK_F5},
    KeyPair{KEY_F6, VK_F6},
    KeyPair{KEY_F7, VK_F7},
    KeyPair{KEY_F8, VK_F8},
    KeyPair{KEY_F9, VK_F9},
    KeyPair{KEY_F10, VK_F10},
    KeyPair{KEY_NUMLOCK, VK_NUMLOCK},
    KeyPair{KEY_SCROLLLOCK, VK_SCROLL},
    KeyPair{KEY_KP7, VK_NUMPAD7},
    KeyPair{KEY_KP8, VK_NUMPAD8},
    KeyPair{KEY_KP9, VK_NUMPAD9},
    KeyPair{KEY_KPMINUS, VK_SUBTRACT},
    KeyPair{KEY_KP4, VK_NUMPAD4},
    KeyPair{KEY_KP5, VK_NUMPAD5},
    KeyPair{KEY_KP6, VK_NUMPAD6},
    KeyPair{KEY_KPPLUS, VK_ADD},
    KeyPair{KEY_KP1, VK_NUMPAD1},
    KeyPair{KEY_KP2, VK_NUMPAD2},
    KeyPair{KEY_KP3, VK_NUMPAD3},
    KeyPair{KEY_KP0, VK_NUMPAD0},
    KeyPair{KEY_KPDOT, VK_DECIMAL},
    KeyPair{KEY_F11, VK_F11},
    KeyPair{KEY_F12, VK_F12},
    KeyPair{KEY_KPENTER, VK_RETURN},
    KeyPair{KEY_RIGHTCTRL, VK_CONTROL},
    KeyPair{KEY_KPSLASH, VK_DIVIDE},
    KeyPair{KEY_SYSRQ, VK_SNAPSHOT},
    KeyPair{KEY_RIGHTALT, VK_MENU},
    KeyPair{KEY_HOME, VK_HOME},
    KeyPair{KEY_UP, VK_UP},
    KeyPair{KEY_PAGEUP, VK_PRIOR},
    KeyPair{KEY_LEFT, VK_LEFT},
    KeyPair{KEY_RIGHT, VK_RIGHT},
    KeyPair{KEY_END, VK_END},
    KeyPair{KEY_DOWN, VK_DOWN},
    KeyPair{KEY_PAGEDOWN, VK_NEXT},
    KeyPair{KEY_INSERT, VK_INSERT},
    KeyPair{KEY_DELETE, VK_DELETE},
    KeyPair{KEY_PAUSE, VK_PAUSE},
    KeyPair{KEY_HELP, VK_HELP},
};

// Kept apart from KeyPair because keysyms and evdev codes are different number spaces: the A key
// is evdev code 30, while its keysym is 0x61.
struct KeysymPair {
    xkb_keysym_t keysym;
    WORD virtualKey;
};

// F1 to F12 and the keypad digits are absent because VirtualKeyOfKeysym handles them as ranges
// before it looks here. Space needs its row, since the character step starts above 0x20. Keypad
// keysyms such as XKB_KEY_KP_Home have no row, so they end in nullopt and the evdev code decides.
constexpr std::array kNamedKeysyms{
    KeysymPair{XKB_KEY_Return, VK_RETURN},
    KeysymPair{XKB_KEY_KP_Enter, VK_RETURN},
    KeysymPair{XKB_KEY_Escape, VK_ESCAPE},
    KeysymPair{XKB_KEY_BackSpace, VK_BACK},
    KeysymPair{XKB_KEY_Tab, VK_TAB},
    KeysymPair{XKB_KEY_ISO_Left_Tab, VK_TAB},
    KeysymPair{XKB_KEY_space, VK_SPACE},
    KeysymPair{XKB_KEY_Shift_L, VK_SHIFT},
    KeysymPair{XKB_KEY_Shift_R, VK_SHIFT},
    KeysymPair{XKB_KEY_Control_L, VK_CONTROL},
    KeysymPair{XKB_KEY_Control_R, VK_CONTROL},
    KeysymPair{XKB_KEY_Alt_L, VK_MENU},
    KeysymPair{XKB_KEY_Alt_R, VK_MENU},
    KeysymPair{XKB_KEY_Pause, VK_PAUSE},
    KeysymPair{XKB_KEY_Caps_Lock, VK_CAPITAL},
    KeysymPair{XKB_KEY_Prior, VK_PRIOR},
    KeysymPair{XKB_KEY_Next, VK_NEXT},
    KeysymPair{XKB_KEY_End, VK_END},
    KeysymPair{XKB_KEY_Home, VK_HOME},
    KeysymPair{XKB_KEY_Left, VK_LEFT},
    KeysymPair{XKB_KEY_Up, VK_UP},
    KeysymPair{XKB_KEY_Right, VK_RIGHT},
    KeysymPair{XKB_KEY_Down, VK_DOWN},
    KeysymPair{XKB_KEY_Print, VK_SNAPSHOT},
    KeysymPair{XKB_KEY_Insert, VK_INSERT},
    KeysymPair{XKB_KEY_Delete, VK_DELETE},
    KeysymPair{XKB_KEY_Help, VK_HELP},
    KeysymPair{XKB_KEY_KP_Multiply, VK_MULTIPLY},
    KeysymPair{XKB_KEY_KP_Add, VK_ADD},
    KeysymPair{XKB_KEY_KP_Subtract, VK_SUBTRACT},
    KeysymPair{XKB_KEY_KP_Decimal, VK_DECIMAL},
    KeysymPair{XKB_KEY_KP_Divide, VK_DIVIDE},
    KeysymPair{XKB_KEY_Num_Lock, VK_NUMLOCK},
    KeysymPair{XKB_KEY_Scroll_Lock, VK_SCROLL},
};

}  // namespace

// The order of the steps matters: the keypad operators also convert to characters, so keypad minus
// has to be found by name as VK_SUBTRACT before the character step could take it for the minus key
// of the main block.
std::optional<WORD> VirtualKeyOfKeysym(uint32_t keysym) {
    // Both sides are numbered without gaps, so the distance from F1 carries over: XKB_KEY_F5 is 4
    // past XKB_KEY_F1 and gives VK_F1 + 4, which is VK_F5.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
        return static_cast<WORD>(VK_F1 + (keysym - XKB_KEY_F1));
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return static_cast<WORD>(VK_NUMPAD0 + (keysym - XKB_KEY_KP_0));
    for (const KeysymPair& pair : kNamedKeysyms) {
        if (pair.keysym == keysym)
            return pair.virtualKey;
    }
    // A key that types a character of the US layout unshifted is that key; a letter is its
    // letter's key whatever its case.
    uint32_t c = xkb_keysym_to_utf32(xkb_keysym_to_lower(keysym));
    // The conversion gives 0 for a keysym without a character, which this range drops along with
    // space, DEL and whatever lies beyond ASCII. That also keeps the cast to char below lossless.
    if (c > 0x20 && c < 0x7F) {
        // A character that needs Shift on the US layout is not accepted: a French keymap puts & on
        // the key of evdev code KEY_1, and the refusal here lets that key become '1' by its
        // position.
        if (auto typed = KeyOfCharacter(static_cast<char>(c)); typed && !typed->shift)
            return typed->virtualKey;
    }
    // Empty rather than kVkUnassigned, so that the caller can tell that the evdev code should
    // still be tried.
    return std::nullopt;
}

// Knows nothing of the keymap: KEY_Q gives 'Q' even where the keymap puts another letter on that
// key.
WORD VirtualKeyOfEvdevKey(uint32_t key) {
    for (const KeyPair& pair : kKeys) {
        if (pair.evdev == key)
            return pair.virtualKey;
    }
    return kVkUnassigned;
}

}  // namespace w16::display
