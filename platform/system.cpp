// The platform context: making and tearing down all platform state.
#include "system.h"

#include <cstdio>

#include "display/display.h"
#include "gdi/gdi_state.h"
#include "kernel/kernel_state.h"
#include "user/user_state.h"

namespace w16 {

System::System(Settings settings, const display::DriverFactory& makeDriver,
               display::ScreenRequest request)
    : settings_(std::move(settings)) {
    // Comes first so that Current() already answers while the subsystems are being constructed.
    MakeCurrent(this);
    // One side of zero or less replaces both, so 800x0 becomes the whole settings.screen.
    if (request.size.cx <= 0 || request.size.cy <= 0)
        request.size = settings_.screen;
    kernel_ = std::make_unique<kernel::Kernel>(settings_);
    display_ = std::make_unique<display::Display>(settings_, kernel_->clock(), makeDriver, request);
    gdi_ = std::make_unique<gdi::Gdi>(display_->screen());
    user_ = std::make_unique<user::User>(settings_, *display_);
}

System::~System() {
    // Must run before the resets, since LiveObjects goes through the user, GDI and kernel
    // pointers.
    if (settings_.debug && !skipExitReport_) {
        for (const auto& line : LiveObjects())
            std::fprintf(stderr, "w16 debug: alive at exit: %s\n", line.c_str());
    }
    // Reset by hand rather than left to the members' destructors, so that this System is still
    // current while each subsystem goes.
    user_.reset();
    gdi_.reset();
    display_.reset();
    kernel_.reset();
    MakeCurrent(nullptr);
}

std::vector<std::string> System::LiveObjects() const {
    std::vector<std::string> lines;
    user_->ReportLive(lines);
    gdi_->ReportLive(lines);
    kernel_->ReportLive(lines);
    return lines;
}

}  // namespace w16
