// Password scrambling: the form in which the screen-saver password is stored and compared.
//
// ConvertString turns a typed password, in place, into its scrambled form: it upper-cases
// the text (AnsiUpper) and runs Encrypt, a chained XOR over the characters in a forward
// and a backward pass, each single XOR step (TwiddleBits) taken only when its result is
// a byte an initialization file keeps as it is: above the space, outside 0x7F..0x90 and
// 0x93..0x9F, and none of '=', '[' and ']'. The scrambled form is as long as the text and
// never holds a zero byte; it is never turned back.
//
// The key byte mixed into the first position of each pass is 0xA5. Every program that
// reads or writes the password under the key "Password" of the section "ScreenSaver" must
// use this same value: a password stored under another key byte is not accepted.
#pragma once

#include <windows.h>

void ConvertString(LPSTR lpszText);
void Encrypt(LPSTR lpszText);
BOOL TwiddleBits(LPBYTE lpbChar, WORD wValue);

// The dialog procedures of the change-password dialog, the password prompt and the
// incorrect-password box, exported by ordinal from the module definition.
BOOL CALLBACK DlgChangePassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DlgGetPassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DlgInvalidPassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
