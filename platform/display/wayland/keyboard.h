// A Wayland keyboard as the platform's key events: the compositor's keymap read with
// xkbcommon, its compose table for dead keys, the typed text in Windows-1252, and the key
// repeat that a Wayland client does itself at the rate the compositor gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/driver.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace w16::display {

class Keyboard {
  public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The keymap the compositor sent as a file of `size` bytes (XKB text); the file is
    // closed here. False when it cannot be read, and the keys then type nothing.
    bool UseKeymap(int fd, uint32_t size);
    void Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    // How fast a held key repeats: `rate` a second (0: never) after `delayMs`.
    void RepeatInfo(int32_t rate, int32_t delayMs);

    // An evdev key went down or up at `now` (Clock::Millis): the event it is, if any.
    std::optional<InputEvent> Key(uint32_t key, bool down, uint64_t now);
    // The keyboard's focus left: a held key repeats no more.
    void Leave() { repeating_.reset(); }

    // When the held key repeats next; none while none repeats.
    std::optional<uint64_t> RepeatDue() const;
    // The repeat that was due at or before `now`, with the next one planned after it.
    std::optional<InputEvent> Repeat(uint64_t now);

  private:
    WORD VirtualKeyOf(uint32_t key) const;
    std::optional<std::string> TextOf(uint32_t key);

    xkb_context* context_;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    int32_t rate_ = 25;
    int32_t delayMs_ = 600;
    struct Held {
        uint32_t key;
        InputEvent event;
        uint64_t next;
    };
    std::optional<Held> repeating_;
};

}  // namespace w16::display
