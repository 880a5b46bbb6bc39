// The globals that the shell and the saver module share.
#include "shell/globals.h"

// Defines the shared globals' storage, zeroed at load: handles are null and texts empty until
// start-up fills them.
HINSTANCE hMainInstance;
HWND hMainWindow;
UINT MyHelpMessage;

BOOL IsConfigure;
WORD ClearScreen;
WORD PasswordProtected;

char szAppName[CCH_APPNAME];
char szIsPassword[CCH_ISPASSWORD];
char szIniFile[CCH_INIFILE];
char szScreenSaver[CCH_SCREENSAVER];
// Names the profile entry only; the scrambled password is read into password.cpp's own buffers.
char szPassword[CCH_PASSWORD];
char szDifferentPW[CCH_MESSAGE];
char szChangePW[CCH_CHANGEPW];
char szBadOldPW[CCH_MESSAGE];
char szHelpFile[CCH_HELPFILE];
char szNoHelpMemory[CCH_MESSAGE];
char szNotSaved[CCH_MESSAGE];
char szName[CCH_NAME];
