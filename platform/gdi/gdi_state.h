// GDI's state: every GDI object and device context of the running task.
//
// One Gdi lives in the System; the API functions reach it with TheGdi().
#pragma once

#include <string>
#include <vector>

#include "kernel/settings.h"
#include "system.h"

namespace w16::display {
class Display;
}

namespace w16::gdi {

class Gdi {
public:
    Gdi(const Settings& settings, display::Display& display);
    ~Gdi();

    display::Display& display() { return display_; }

    // Lines for what is still alive: GDI objects and device contexts made by the task.
    void ReportLive(std::vector<std::string>& lines) const;

private:
    display::Display& display_;
};

inline Gdi& TheGdi() { return System::Current().gdi(); }

}  // namespace w16::gdi
