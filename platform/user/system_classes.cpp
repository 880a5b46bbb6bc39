// The table of system classes: the classes that every task finds registered.
//
// Each row lives in the file of its window procedure (name, class style, procedure, window
// extra bytes, system cursor, background colour index + 1); User registers every row at
// start-up as a global class of instance 0, in this order.
#include "user/class.h"

namespace w16::user {

std::span<const SystemClass* const> SystemClasses() {
    static constexpr const SystemClass* kRows[] = {
        &kDialogClass, &kButtonClass, &kEditClass,    &kStaticClass,
        &kMenuClass,   &kHelpClass,   &kDesktopClass,
    };
    return kRows;
}

}  // namespace w16::user
