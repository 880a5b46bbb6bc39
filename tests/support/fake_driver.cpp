// The scriptable display driver of USER's tests.
#include "support/fake_driver.h"

#include <algorithm>

#include "kernel/clock.h"

namespace w16test {

using w16::display::InputEvent;
using w16::display::InputKind;
using w16::display::MouseButton;

// Plays a test's input back to the platform on a virtual clock and records what the platform asks
// for. The queueing methods all append to one queue through Queue, and Wait takes only from its
// front, so an event queued behind a later one waits for it. Time moves only in Wait and Present.
// The factory holds `made` by reference, so that variable must outlive it; ownership of the driver
// passes on with the result.
w16::display::DriverFactory FakeDriver::Maker(FakeDriver*& made, SIZE screen, POINT pointer) {
    return [&made, screen, pointer](const w16::Settings&, w16::kernel::Clock& clock) {
        auto driver = std::make_unique<FakeDriver>(clock, screen, pointer);
        made = driver.get();
        return w16::display::DriverResult(std::move(driver));
    };
}

void FakeDriver::Present(const w16::display::Screen& screen, std::span<const RECT> dirty) {
    ++presents;
    Advance(Now() + presentMs_);
}

uint64_t FakeDriver::Now() const {
    return clock_.Millis();
}

void FakeDriver::Advance(uint64_t to) {
    clock_.AdvanceTo(to);
}

std::optional<InputEvent> FakeDriver::Wait(std::optional<uint64_t> deadline) {
    deadlines.push_back(deadline);
    if (terminateRequested())
        return InputEvent{InputKind::Terminate};
    uint64_t now = Now();
    // A deadline already reached makes this a poll: input that is due is still delivered, but the
    // clock does not move.
    bool poll = deadline && *deadline <= now;
    if (!events_.empty() && events_.front().at <= now) {
        InputEvent e = events_.front().event;
        events_.pop_front();
        return e;
    }
    if (poll)
        return std::nullopt;
    // Time passes: to the next event or the deadline, whichever comes first.
    std::optional<uint64_t> until = deadline;
    if (!events_.empty() && (!until || events_.front().at < *until))
        until = events_.front().at;
    // With the queue empty and RunUntil(500), a deadline of 500 moves the clock there, while 501,
    // or no deadline at all, ends the run.
    if (!until || (events_.empty() && (!runUntil_ || *until > *runUntil_))) {
        ended_ = true;
        return std::nullopt;
    }
    Advance(*until);
    // An event due exactly at the deadline is delivered rather than lost to a timeout.
    if (!events_.empty() && events_.front().at <= Now()) {
        InputEvent e = events_.front().event;
        events_.pop_front();
        return e;
    }
    return std::nullopt;
}

void FakeDriver::Queue(InputEvent event, uint64_t at) {
    // The pointer moves when the event is queued, not when it is delivered, so that a Press or
    // Release queued next gets the new position.
    if (event.kind == InputKind::MouseMove)
        pointer_ = event.position;
    events_.push_back(Timed{at, event});
}

void FakeDriver::KeyDown(WORD vk, uint64_t at) {
    Queue(InputEvent{InputKind::KeyDown, vk}, at);
}

void FakeDriver::KeyUp(WORD vk, uint64_t at) {
    Queue(InputEvent{InputKind::KeyUp, vk}, at);
}

void FakeDriver::Key(WORD vk, uint64_t at) {
    KeyDown(vk, at);
    KeyUp(vk, at);
}

void FakeDriver::Move(int x, int y, uint64_t at) {
    Queue(InputEvent{InputKind::MouseMove, 0, MouseButton::Left,
                     POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}},
          at);
}

// Buttons act where the last queued move left the pointer.
void FakeDriver::Press(MouseButton b, uint64_t at) {
    Queue(InputEvent{InputKind::ButtonDown, 0, b, pointer_}, at);
}

void FakeDriver::Release(MouseButton b, uint64_t at) {
    Queue(InputEvent{InputKind::ButtonUp, 0, b, pointer_}, at);
}

void FakeDriver::Click(int x, int y, uint64_t at) {
    Move(x, y, at);
    Press(MouseButton::Left, at);
    Release(MouseButton::Left, at);
}

void FakeDriver::CloseRequest(uint64_t at) {
    Queue(InputEvent{InputKind::CloseRequest}, at);
}

void FakeDriver::Terminate(uint64_t at) {
    Queue(InputEvent{InputKind::Terminate}, at);
}

}  // namespace w16test
