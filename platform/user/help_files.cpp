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
A password keeps other people from turning off your screen saver while you are away.
When password protection is on, the screen saver asks for the password before it
clears, and it keeps running until the right password is typed.

To set the first password, type it in the New Password box, type it again in the
Retype New Password box, and choose OK. The Old Password box stays unavailable,
because there is no old password yet.

To change the password, type the current one in the Old Password box; the boxes for
the new password become available as you type. Then type the new password in both new
boxes and choose OK. To remove the password, type the current one and leave both new
boxes empty.

A password has up to 20 characters, shown as asterisks (*) while you type. Capital and
small letters count as the same. If the old password is wrong, or the two new entries
differ, a message says so and the boxes are emptied for another try.

Choose Cancel to leave the password as it was. The password is asked for only while
the Password Protected check box of the screen saver's setup is checked.
)HLP";
    static const BundledHelpFile kFiles[] = {{"control.hlp", kControl}};
    return kFiles;
}

}  // namespace w16::user
