// The headless driver: virtual time and the input script.
#include "display/headless/headless_driver.h"

#include <algorithm>
#include <cstdio>

#include "display/display.h"
#include "kernel/clock.h"
#include "kernel/settings.h"

namespace w16::display {

// Plays a script of waits, input and snapshots as a display driver, moving the platform clock
// itself instead of sleeping. Wait runs steps through RunStep until one queues events in pending_,
// then Deliver hands them out one per call. The position in the script (next_, and waitEnd_ for a
// half-done wait) lives between calls, so a deadline can interrupt a wait and a later call resumes
// it.
HeadlessDriver::HeadlessDriver(SIZE screen, std::string desktop, std::vector<ScriptStep> script,
                               kernel::Clock& clock)
    : size_(screen), clock_(clock), desktopPath_(std::move(desktop)), script_(std::move(script)) {}

DriverResult CreateHeadlessDriver(const Settings& settings, kernel::Clock& clock) {
    std::string error;
    auto script = LoadInputScript(settings.input, error);
    if (!script)
        return Failure{error};
    return std::make_unique<HeadlessDriver>(settings.screen, settings.desktop, std::move(*script),
                                            clock);
}

// The headless screen is always W16_SCREEN: full screen means all of it.
Result<SIZE> HeadlessDriver::Open(const ScreenRequest& request) {
    if (!desktopPath_.empty()) {
        desktop_ = ReadPng(desktopPath_, size_);
        if (!desktop_)
            return Failure{"W16_DESKTOP: '" + desktopPath_ + "' is not a readable PNG file"};
    }
    pointer_ = POINT{static_cast<int16_t>(size_.cx / 2), static_cast<int16_t>(size_.cy / 2)};
    return size_;
}

std::optional<InputEvent> HeadlessDriver::Wait(std::optional<uint64_t> deadline) {
    // Tested before the queue and the script, and never consumed, so each later call returns
    // Terminate too.
    if (terminateRequested())
        return InputEvent{.kind = InputKind::Terminate};
    while (pending_.empty()) {
        if (scriptEnded_)
            return std::nullopt;
        if (next_ == script_.size()) {
            // A poll finding the script used up does not end the run. With the clock at 500,
            // deadline 500 leaves scriptEnded_ false; deadline 501, or none, sets it.
            bool poll = deadline && *deadline <= clock_.Millis();
            scriptEnded_ = !poll;
            return std::nullopt;
        }
        if (!RunStep(deadline))
            return std::nullopt;
    }
    return Deliver();
}

bool HeadlessDriver::RunStep(std::optional<uint64_t> deadline) {
    const ScriptStep& step = script_[next_];
    switch (step.kind) {
        case StepKind::Wait:
            if (!waitEnd_)
                waitEnd_ = clock_.Millis() + step.millis;
            // On a tie the deadline wins. A 100 ms wait begun at 0 with deadline 30 stops the
            // clock at 30 and stays the current step; waitEnd_ keeps 100, so the next call does
            // not start the wait afresh.
            if (deadline && *deadline <= *waitEnd_) {
                clock_.AdvanceTo(*deadline);
                return false;
            }
            clock_.AdvanceTo(*waitEnd_);
            waitEnd_.reset();
            break;
        case StepKind::Input:
            pending_.insert(pending_.end(), step.events.begin(), step.events.end());
            break;
        case StepKind::Snapshot:
            WriteSnapshot(step.path);
            break;
    }
    ++next_;
    return true;
}

InputEvent HeadlessDriver::Deliver() {
    InputEvent event = pending_.front();
    pending_.pop_front();
    if (event.kind == InputKind::MouseMove)
        pointer_ = event.position = Clamp(event.position);
    // Buttons act where the last delivered move left the pointer, whatever position the event
    // carried.
    if (event.kind == InputKind::ButtonDown || event.kind == InputKind::ButtonUp) {
        event.position = pointer_;
    }
    return event;
}

// A snapshot that cannot be written is reported and the run goes on: the program under
// test is not at fault.
void HeadlessDriver::WriteSnapshot(const std::string& path) {
    // This text is reported when screen_ is null, since WritePng is then not called.
    std::string error = "no screen yet";
    if (!screen_ || !WritePng(*screen_, path, &error)) {
        std::fprintf(stderr, "w16: snapshot: cannot write '%s': %s\n", path.c_str(), error.c_str());
    }
}

// The pointer never leaves the screen, as a real one does not.
POINT HeadlessDriver::Clamp(POINT p) const {
    // The last column is cx - 1: on a 640-wide screen, x = 700 becomes 639. std::clamp needs both
    // sizes to be at least 1.
    return POINT{std::clamp<int16_t>(p.x, 0, static_cast<int16_t>(size_.cx - 1)),
                 std::clamp<int16_t>(p.y, 0, static_cast<int16_t>(size_.cy - 1))};
}

}  // namespace w16::display
