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

// The change-password dialog (2000), the password prompt (2001) and the incorrect-password
// box (2002), exported by ordinal from the module definition and each run through a
// procedure instance made right before DialogBox.
//
// DlgChangePassword ends with 1 once it has written a new password, scrambled, under
// "Password" of [ScreenSaver], and with 0 after Cancel. With a password stored it first
// asks for the old one; the new one is typed twice; Help and F1 (the shell's MyHelpMessage)
// open topic 9000 of the help file, and once help has been opened every later closing of
// the dialog sends HELP_QUIT. DlgGetPassword ends with 1 when the typed password matches
// the stored one, read afresh at OK, and with 0 after Cancel or after a wrong password,
// which it answers with the incorrect-password box first. The prompt refuses its Close
// command, the task list, hot keys and switching windows, and answers its loss of the
// activation as handled; the box refuses the same but Close, which ends it as OK does and
// so leaves the saver running. Scrambled forms are compared exactly: letter case is
// already taken out of the typed text before it is scrambled.
#define IDD_INVALIDPASSWORD 2002

#define IDC_OLDPWLABEL 100  // change password: the labels of the three fields
#define IDC_NEWPWLABEL 101
#define IDC_RETYPEPWLABEL 102
#define IDC_OLDPW 104  // ... the old, new and retyped password fields
#define IDC_NEWPW 105
#define IDC_RETYPEPW 106
#define IDC_PWHELP 109   // ... the Help button
#define IDC_TYPEDPW 107  // the prompt's password field
#define IDC_PWICON 108   // the icon of the prompt and of the incorrect-password box

#define CCH_PASSWORDFIELD 21        // a password field's text: 20 characters and the zero
#define HELPID_CHANGEPASSWORD 9000  // the help topic on setting the password

BOOL CALLBACK DlgChangePassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DlgGetPassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DlgInvalidPassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
