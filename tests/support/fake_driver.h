// A scriptable display driver for USER's tests: input events queued by the test, each at
// a moment of the virtual clock, waits that move the clock to the deadline, and a record
// of what the platform asked of the driver.
//
// Wait delivers the next queued event once the clock has reached its moment, and
// otherwise moves the clock to the deadline (or to the event, whichever comes first). The
// run ends (Ended() true, status 124) at the first Wait that would let time pass beyond
// the end set by RunUntil (none: when no event is left), as the headless driver's used-up
// script does.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "display/driver.h"

namespace w16test {

class FakeDriver final : public w16::display::Driver {
  public:
    FakeDriver(w16::kernel::Clock& clock, SIZE screen, POINT pointer)
        : clock_(clock), size_(screen), pointer_(pointer) {}

    // A factory for the System that makes a FakeDriver on the platform's clock and keeps
    // its address in `made`.
    static w16::display::DriverFactory Maker(FakeDriver*& made, SIZE screen = SIZE{640, 480},
                                             POINT pointer = POINT{320, 240});

    w16::display::Result<SIZE> Open(const w16::display::ScreenRequest& request) override {
        return size_;
    }
    void UseScreen(w16::display::Screen& screen) override {}
    void Present(const w16::display::Screen& screen, std::span<const RECT> dirty) override;
    std::optional<w16::display::InputEvent> Wait(std::optional<uint64_t> deadline) override;
    bool Ended() const override { return ended_ || terminateRequested(); }
    POINT Pointer() const override { return pointer_; }
    void ShowCursor(bool visible) override { cursorShows.push_back(visible); }
    void WarpCursor(POINT to) override {
        warps.push_back(to);
        pointer_ = to;
    }
    void PlaceWindow(const w16::display::TopLevelWindow& window) override {
        windowCalls.push_back(WindowCall{WindowCall::Place, window});
    }
    void RemoveWindow(uint32_t id) override {
        windowCalls.push_back(WindowCall{WindowCall::Remove, {.id = id}});
    }
    void ActivateWindow(uint32_t id) override {
        windowCalls.push_back(WindowCall{WindowCall::Activate, {.id = id}});
    }

    // Lets waits move the clock up to `ms`; the run ends at the first wait past it.
    void RunUntil(uint64_t ms) { runUntil_ = ms; }
    // Each presentation moves the clock on by `ms`, as a slow real screen takes time.
    void PresentTakes(uint64_t ms) { presentMs_ = ms; }

    // Input, delivered in order once the clock has reached `at`.
    void Queue(w16::display::InputEvent event, uint64_t at = 0);
    void KeyDown(WORD vk, uint64_t at = 0);
    void KeyUp(WORD vk, uint64_t at = 0);
    void Key(WORD vk, uint64_t at = 0);  // down and up
    void Move(int x, int y, uint64_t at = 0);
    void Press(w16::display::MouseButton b, uint64_t at = 0);
    void Release(w16::display::MouseButton b, uint64_t at = 0);
    void Click(int x, int y, uint64_t at = 0);  // a move there, then a left press and release
    void CloseRequest(uint64_t at = 0);
    void Terminate(uint64_t at = 0);

    // What the platform did.
    int presents = 0;
    std::vector<std::optional<uint64_t>> deadlines;  // of every Wait
    std::vector<bool> cursorShows;
    std::vector<POINT> warps;
    // What USER told of its top-level windows, in order; Remove and Activate fill only the id.
    struct WindowCall {
        enum Kind { Place, Remove, Activate } kind;
        w16::display::TopLevelWindow window;
    };
    std::vector<WindowCall> windowCalls;

  private:
    struct Timed {
        uint64_t at;
        w16::display::InputEvent event;
    };
    uint64_t Now() const;
    void Advance(uint64_t to);

    w16::kernel::Clock& clock_;
    SIZE size_;
    POINT pointer_;
    std::deque<Timed> events_;
    std::optional<uint64_t> runUntil_;
    uint64_t presentMs_ = 0;
    bool ended_ = false;
};

}  // namespace w16test
