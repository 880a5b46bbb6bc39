// USER's state: windows, classes, the message queue, timers, hooks, input and cursor.
//
// One User lives in the System; the API functions reach it with TheUser().
#pragma once

#include <string>
#include <vector>

#include "kernel/settings.h"
#include "system.h"

namespace w16::user {

class User {
public:
    explicit User(const Settings& settings);
    ~User();

    // Lines for what is still alive: windows, timers, hooks.
    void ReportLive(std::vector<std::string>& lines) const;
};

inline User& TheUser() { return System::Current().user(); }

}  // namespace w16::user
