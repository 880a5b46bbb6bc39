// Key names and characters as virtual-key codes: what the headless input script and the
// drivers deliver.
//
// Names are those of the input script (letters, digits, F1..F12, Enter, Esc, Tab, Space,
// Backspace, Delete, Home, End, the arrows, and the modifiers Shift, Ctrl and Alt),
// matched without regard to case. Characters map as on the US keyboard layout: a
// character that needs Shift says so. Punctuation keys use the published OEM key codes
// of that layout (VK_OEM_1 0xBA ";:" ... VK_OEM_7 0xDE "'\""), which USER's
// TranslateMessage maps back to characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wintypes.h"

namespace w16::display {

// The OEM keys of the US layout, which the 16-bit headers left unnamed.
inline constexpr WORD kVkOemSemicolon = 0xBA;  // ; :
inline constexpr WORD kVkOemPlus = 0xBB;       // = +
inline constexpr WORD kVkOemComma = 0xBC;      // , <
inline constexpr WORD kVkOemMinus = 0xBD;      // - _
inline constexpr WORD kVkOemPeriod = 0xBE;     // . >
inline constexpr WORD kVkOemSlash = 0xBF;      // / ?
inline constexpr WORD kVkOemBackquote = 0xC0;  // ` ~
inline constexpr WORD kVkOemLBracket = 0xDB;   // [ {
inline constexpr WORD kVkOemBackslash = 0xDC;  // \ |
inline constexpr WORD kVkOemRBracket = 0xDD;   // ] }
inline constexpr WORD kVkOemQuote = 0xDE;      // ' "

// A key with no virtual-key code on the 16-bit system (the Windows logo keys, media keys,
// a key that types a character the US layout has not, such as é) is still a key press:
// it arrives as kVkUnassigned, so that it ends a screen saver as any key does.
inline constexpr WORD kVkUnassigned = 0xFF;

// The virtual-key code a key name stands for; nullopt for a name that is none.
std::optional<WORD> VirtualKeyOfName(std::string_view name);

struct CharacterKey {
    WORD virtualKey = 0;
    bool shift = false;
};

// The key that types a character on the US layout; nullopt where no key does.
std::optional<CharacterKey> KeyOfCharacter(char c);

// The character a key types on the US layout, with or without Shift (Tab, Enter,
// Backspace and Esc type their control characters); 0 when it types none. The inverse of
// KeyOfCharacter, for TranslateMessage.
char CharacterOfKey(WORD virtualKey, bool shift);

// UTF-8 text as the characters it types: each its Windows-1252 byte, or kUntypable
// (driver.h) for one that the set lacks. Nullopt when the text is not well-formed UTF-8.
std::optional<std::string> TypedOfUtf8(std::string_view utf8);
// Windows-1252 text (a window's caption) as UTF-8, for the window system.
std::string Utf8OfAnsi(std::string_view ansi);

}  // namespace w16::display
