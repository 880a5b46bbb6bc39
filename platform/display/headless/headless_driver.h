// The headless driver: a screen in memory, virtual time, input from a script.
//
// Time moves only here: Wait jumps the clock to the deadline or to the end of the script's
// current wait step, whichever comes first (a timer due at the same moment comes first).
// Input and snapshot steps take no time and run in order. A run always ends: once every
// step has run, the first Wait that would let time pass (a deadline after now, or none)
// ends the run instead: Ended() turns true and EndStatus() is 124. A poll (a deadline at
// or before now) never ends it. The pointer starts at the centre of the screen; buttons
// are pressed wherever it is at the time.
#pragma once

#include <deque>
#include <vector>

#include "display/driver.h"
#include "display/headless/input_script.h"

namespace w16::display {

// The headless driver of the settings (W16_SCREEN, W16_DESKTOP, W16_INPUT), moving
// `clock`; a Failure when the input script is malformed or cannot be read.
DriverResult CreateHeadlessDriver(const Settings& settings, kernel::Clock& clock);

class HeadlessDriver final : public Driver {
  public:
    // `desktop` names a PNG the screen starts as (none: the desktop colour).
    HeadlessDriver(SIZE screen, std::string desktop, std::vector<ScriptStep> script,
                   kernel::Clock& clock);

    Result<SIZE> Open(const ScreenRequest& request) override;
    std::optional<Picture> Desktop() override { return std::move(desktop_); }
    void UseScreen(Screen& screen) override { screen_ = &screen; }
    void Present(const Screen& screen, std::span<const RECT> dirty) override {}
    std::optional<InputEvent> Wait(std::optional<uint64_t> deadline) override;
    bool Ended() const override { return scriptEnded_ || terminateRequested(); }

    POINT Pointer() const override { return pointer_; }
    void ShowCursor(bool visible) override {}
    void WarpCursor(POINT to) override { pointer_ = Clamp(to); }

  private:
    // Runs the current step, or the part of its wait that ends before `deadline`. False
    // when the wait goes on past the deadline, and Wait must time out.
    bool RunStep(std::optional<uint64_t> deadline);
    InputEvent Deliver();
    void WriteSnapshot(const std::string& path);
    POINT Clamp(POINT p) const;

    SIZE size_;
    kernel::Clock& clock_;
    Screen* screen_ = nullptr;  // what a snapshot step writes
    std::string desktopPath_;
    std::optional<Picture> desktop_;
    std::vector<ScriptStep> script_;
    std::size_t next_ = 0;             // the step that runs next
    std::optional<uint64_t> waitEnd_;  // when the wait step under way ends
    std::deque<InputEvent> pending_;   // events of the last input step not yet delivered
    POINT pointer_{};
    bool scriptEnded_ = false;
};

}  // namespace w16::display
