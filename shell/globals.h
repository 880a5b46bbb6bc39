// The globals that the shell and the saver module share: handles, switches and texts.
//
// WINMAIN sets hMainInstance first of all; hMainWindow is the saver window in saver mode
// and the configure dialog in configure mode. SetupScreenSaver fills the text buffers
// from the string resources and the switches from control.ini at the start of either
// mode; everything else only reads them, apart from the configure dialog, which toggles
// the switches. Each buffer's size counts the terminating zero and is the maximum that
// LoadString is given.
#pragma once

#include <windows.h>

// String resources and the sizes of the buffers they are loaded into.
#define IDS_ISPASSWORD 1000
#define IDS_INIFILE 1001
#define IDS_SCREENSAVER 1002
#define IDS_PASSWORD 1003
#define IDS_DIFFERENTPW 1004
#define IDS_CHANGEPW 1005
#define IDS_BADOLDPW 1006
#define IDS_APPNAME 1007
#define IDS_NOHELPMEMORY 1008
#define IDS_HELPFILE 1009
#define IDS_NOTSAVED 1010

#define CCH_APPNAME 40
#define CCH_ISPASSWORD 22
#define CCH_INIFILE 13
#define CCH_SCREENSAVER 22
#define CCH_PASSWORD 16
#define CCH_MESSAGE 255
#define CCH_CHANGEPW 30
#define CCH_HELPFILE 13
#define CCH_NAME 40

extern HINSTANCE hMainInstance;  // the program's instance
extern HWND hMainWindow;         // the saver window, or the configure dialog
extern UINT MyHelpMessage;       // the message posted on F1 in a dialog; 0 when none

extern BOOL IsConfigure;        // 1 while the configure dialog runs, 0 in saver mode
extern WORD ClearScreen;        // non-zero: the saver window paints itself black
extern WORD PasswordProtected;  // the password switch as read at the start of the mode

extern char szAppName[CCH_APPNAME];          // "Screen Saver.Grallix": section, help message
extern char szIsPassword[CCH_ISPASSWORD];    // key of the password switch
extern char szIniFile[CCH_INIFILE];          // "control.ini"
extern char szScreenSaver[CCH_SCREENSAVER];  // section of the password
extern char szPassword[CCH_PASSWORD];        // key of the password
extern char szDifferentPW[CCH_MESSAGE];      // the new passwords differ
extern char szChangePW[CCH_CHANGEPW];        // caption of the change-password messages
extern char szBadOldPW[CCH_MESSAGE];         // the old password is wrong
extern char szHelpFile[CCH_HELPFILE];        // "control.hlp"
extern char szNoHelpMemory[CCH_MESSAGE];     // help cannot start
extern char szNotSaved[CCH_MESSAGE];         // the settings could not be written; "%s" the file
extern char szName[CCH_NAME];                // the display name, "Grallix"
