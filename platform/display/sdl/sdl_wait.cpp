// The SDL driver's wait for input: on X11 a sleep on the connection, which wakes SDL only
// when the X server has sent something; elsewhere SDL's own wait.
#include "display/sdl/sdl_driver_class.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "display/x11/x11_wait.h"

namespace w16::display {

std::optional<InputEvent> SdlDriver::Wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (terminateRequested())
            return InputEvent{.kind = InputKind::Terminate};
        // The lock's own checks wake the wait too, but end it only at the deadline.
        std::optional<uint64_t> wake = deadline;
        if (lock_) {
            lock_->Hold(clock_.Millis());
            wake = std::min(deadline.value_or(UINT64_MAX), lock_->due());
        }
        SDL_Event event;
        bool got =
            xDisplay_ && wakeFd_ >= 0 ? NextX11Event(&event, wake) : NextSdlEvent(&event, wake);
        if (got) {
            if (auto input = Translate(event))
                return input;
        } else if (deadline && clock_.Millis() >= *deadline) {
            return std::nullopt;
        }
    }
}

// SDL's next event on X11, sleeping on the connection until `wake` at most: false at
// `wake` or when the sleep was woken. SDL's own wait pumps its events before and after
// every sleep, which costs a tick several reads and polls of the connection; here SDL
// takes in events only when the connection has some, and for a moment after (kSettleMs),
// while SDL finishes on its own time what they began: a change of the focus comes from
// SDL 200 ms after the X server's.
bool SdlDriver::NextX11Event(SDL_Event* event, std::optional<uint64_t> wake) {
    constexpr uint64_t kSettleMs = 250;
    // A sleep that ran out found the connection quiet: nothing is read again before the
    // time is given back.
    bool quiet = false;
    for (;;) {
        uint64_t now = clock_.Millis();
        bool pump = !quiet && X11EventsPending(xDisplay_);
        if (pump) {
            settleUntil_ = now + kSettleMs;
        } else if (settleUntil_) {
            pump = true;
            if (now >= settleUntil_)
                settleUntil_ = 0;
        }
        if (pump)
            SDL_PumpEvents();
        if (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            return true;
        uint64_t until = wake.value_or(UINT64_MAX);
        if (settleUntil_)
            until = std::min(until, settleUntil_);
        if (until <= now)
            return false;
        int timeout =
            until == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>(until - now, 1u << 30));
        quiet = !SleepOnX11(xDisplay_, wakeFd_, timeout, pump);
        if (terminateRequested())
            return false;
    }
}

// SDL's next event, waiting in SDL until `wake` at most (none: for ever).
bool SdlDriver::NextSdlEvent(SDL_Event* event, std::optional<uint64_t> wake) {
    if (!wake) {
        if (SDL_WaitEvent(event))
            return true;
        // An error of SDL's (it returns at once) must not turn into a busy loop.
        SDL_Delay(10);
        return false;
    }
    uint64_t now = clock_.Millis();
    if (*wake <= now)
        return SDL_PollEvent(event);
    uint64_t left = std::min<uint64_t>(*wake - now, 1u << 30);
    return SDL_WaitEventTimeout(event, static_cast<int>(left));
}

void SdlDriver::RequestTerminate() {
    Driver::RequestTerminate();
    // Wakes a Wait that sleeps on the X11 connection or in SDL; writing an eventfd and
    // SDL_PushEvent are both safe from any thread.
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
}

}  // namespace w16::display
