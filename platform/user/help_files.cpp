// The help files the platform brings with it, installed into the Windows directory when
// they are missing there. Each is a copy of its file under res/help (a test keeps them
// the same).
#include "user/help.h"

namespace w16::user {

std::span<const BundledHelpFile> BundledHelpFiles() {
    static constexpr char kControl[] = R"HLP(; control.hlp: help for the settings of the desktop, read by the platform's help engine.
;
; The format is plain text. A line starting with ';' is a comment. ".title TEXT" gives
; the caption of the help window. ".topic CONTEXT TITLE" starts a topic that
; WinHelp(..., HELP_CONTEXT, CONTEXT) shows; the lines up to the next ".topic" are its
; text. Lines next to each other form one paragraph; a blank line ends a paragraph.
; The first topic is the one HELP_INDEX and HELP_CONTENTS show.
.title Control Panel Help
.topic 1 Contents
This help file explains the settings of the desktop.

Screen-saver password: see the topic "Changing the Screen-Saver Password", shown by the
Help button of the Change Password dialog box.
.topic 9000 Changing the Screen-Saver Password
A password keeps other people from turning off your screen saver while you are away
from your computer. When password protection is on, the screen saver asks for the
password before it clears the screen, and it keeps running until the right password is
typed.

To set a password for the first time, type it in the New Password box, type it again in
the Retype New Password box, and then choose the OK button. The Old Password box stays
unavailable, because there is no old password yet.

To change the password, first type your current password in the Old Password box. The
boxes for the new password become available as soon as you start typing. Then type the
new password in the New Password box, type it once more in the Retype New Password box,
and choose OK.

To remove the password, type your current password in the Old Password box, leave both
new boxes empty, and choose OK. The screen saver then accepts an empty password.

A password can be up to 20 characters long. Capital and small letters count as the
same, so "Secret" and "SECRET" are the same password. Each character you type shows as
an asterisk (*), so nobody can read the password over your shoulder.

If the old password is wrong, or the two new entries differ, a message tells you so and
the boxes are emptied, so you can type the passwords again.

Choose Cancel to close the dialog box without changing the password.

Remember that the password only works while the "Password Protected" check box in the
screen saver's setup dialog box is checked.
)HLP";
    static const BundledHelpFile kFiles[] = {{"control.hlp", kControl}};
    return kFiles;
}

}  // namespace w16::user
