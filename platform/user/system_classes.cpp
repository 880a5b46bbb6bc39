// The table of system classes: the classes that every task finds registered.
//
// A module of USER adds its rows here (name, class style, window procedure, window extra
// bytes, system cursor, background colour index + 1); User registers every row at
// start-up as a global class of instance 0, in this order.
#include <vector>

#include "user/class.h"
#include "user/dialog.h"

namespace w16::user {

std::span<const SystemClass> SystemClasses() {
    static const std::vector<SystemClass> classes(DialogClasses().begin(), DialogClasses().end());
    return classes;
}

}  // namespace w16::user
