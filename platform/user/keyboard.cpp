// The keyboard: key state, the tap of the menu key, and the translation of keys into
// characters: those the driver says a key typed on the user's layout, else the US layout's.
#include "display/driver.h"
#include "display/keys.h"
#include "user/input.h"
#include "user/message.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

bool Down(int vk) {
    return TheUser().input().keys[vk & 0xFF] & 0x80;
}
bool Toggled(int vk) {
    return TheUser().input().keys[vk & 0xFF] & 0x01;
}

char NumpadCharacter(WORD vk) {
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Toggled(VK_NUMLOCK) ? '0' + (vk - VK_NUMPAD0) : 0;
    switch (vk) {
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return Toggled(VK_NUMLOCK) ? '.' : 0;
        case VK_DIVIDE:
            return '/';
        default:
            return 0;
    }
}

// The character a key types with the current Shift, Caps Lock and Ctrl state; 0 for none.
char CharacterOf(WORD vk) {
    if (char c = NumpadCharacter(vk))
        return c;
    bool shift = Down(VK_SHIFT);
    char c = display::CharacterOfKey(vk, shift);
    if (!c)
        return 0;
    bool letter = vk >= 'A' && vk <= 'Z';
    if (letter && Toggled(VK_CAPITAL))
        c = static_cast<char>(c ^ 0x20);
    if (!Down(VK_CONTROL))
        return c;
    if (Down(VK_MENU))
        return 0;
    if (letter)
        return static_cast<char>(vk - 'A' + 1);
    switch (c) {
        case '[':
            return 0x1B;
        case '\\':
            return 0x1C;
        case ']':
            return 0x1D;
        case '\r':
            return '\n';
        case '\b':
            return 0x7F;
        case ' ':
            return ' ';
        case '\x1B':
            return 0x1B;
        default:
            return 0;
    }
}

bool IsControlCharacter(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

void PostCharacter(const MSG& key, bool sys, char c) {
    PostMessage(key.hwnd, sys ? WM_SYSCHAR : WM_CHAR, static_cast<BYTE>(c), key.lParam);
}

// Posts what the driver says a key press typed. Empty: nothing printable, though the key's
// control character (Enter, Backspace, Ctrl+C) still comes from the key. A character the
// driver could not give in Windows-1252 is refused with a beep rather than dropped unseen.
// With Alt down a character is a WM_SYSCHAR (a mnemonic) only when it is the one the key
// types by itself; any other came through AltGr, which types characters (the 16-bit system
// saw AltGr as Ctrl+Alt, which gave WM_CHAR).
void PostTyped(const MSG& key, const std::string& typed) {
    bool sys = key.message == WM_SYSKEYDOWN;
    char own = CharacterOf(key.wParam);
    if (typed.empty() && own && IsControlCharacter(own))
        PostCharacter(key, sys, own);
    for (char c : typed) {
        bool altGr = Down(VK_MENU) && c != own;
        if (c == display::kUntypable)
            MessageBeep(0);
        else
            PostCharacter(key, sys && !altGr, c);
    }
}

}  // namespace

void SetKeyState(WORD vk, bool down) {
    InputState& input = TheUser().input();
    BYTE& key = input.keys[vk & 0xFF];
    if (down) {
        if (!(key & 0x80))
            key ^= 0x01;
        key |= 0x80;
    } else {
        key &= static_cast<BYTE>(~0x80);
    }
}

bool IsKeyDown(WORD vk) {
    return Down(vk);
}

void ArmMenuKeyTap(WORD vk) {
    if (vk == VK_MENU || vk == VK_F10)
        TheUser().input().menuKey = vk;
}

bool TakeMenuKeyTap(WORD vk) {
    WORD& menuKey = TheUser().input().menuKey;
    bool tapped = vk != 0 && menuKey == vk && !Down(vk);
    if (tapped)
        menuKey = 0;
    return tapped;
}

void ForgetMenuKeyTap() {
    TheUser().input().menuKey = 0;
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI TranslateMessage(const MSG FAR* lpmsg) {
    if (!lpmsg)
        return FALSE;
    UINT m = lpmsg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
        return m == WM_KEYUP || m == WM_SYSKEYUP;
    if (const std::string* typed = TypedBy(*lpmsg)) {
        PostTyped(*lpmsg, *typed);
    } else if (char c = CharacterOf(lpmsg->wParam)) {
        PostCharacter(*lpmsg, m == WM_SYSKEYDOWN, c);
    }
    return TRUE;
}

int WINAPI GetKeyState(int vkey) {
    BYTE key = TheUser().input().keys[vkey & 0xFF];
    return static_cast<int16_t>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
}
