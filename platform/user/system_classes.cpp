// The table of system classes, the classes that every task finds registered, and their
// registration.
//
// Each row lives in the file of its window procedure (name, class style, procedure, window
// extra bytes, system cursor, background colour index + 1); User registers every row at
// start-up as a global class of instance 0, in this order.
#include "user/class.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

constexpr const SystemClass* kSystemClasses[] = {
    &kDialogClass, &kButtonClass, &kEditClass,    &kStaticClass,
    &kMenuClass,   &kHelpClass,   &kDesktopClass,
};

}  // namespace

// Runs while User is being made: the cursors load on first use of a class.
void RegisterSystemClasses(User& user) {
    for (const SystemClass* row : kSystemClasses) {
        WNDCLASS wc{};
        wc.style = row->style | CS_GLOBALCLASS;
        wc.lpfnWndProc = row->proc;
        wc.cbWndExtra = static_cast<int16_t>(row->wndExtra);
        wc.hbrBackground = static_cast<HBRUSH>(row->backgroundIndex);
        wc.lpszClassName = row->name;
        if (RegisterClassFor(user, wc, true))
            user.classes().FindOwn(row->name, 0)->cursorName = row->cursor;
    }
}

}  // namespace w16::user
