// The Wayland keyboard: keymap, compose sequences, typed text and key repeat.
#include "display/wayland/keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>

#include "display/keys.h"
#include "display/wayland/evdev_keys.h"

namespace w16::display {
namespace {

// Evdev codes are the keymap's key codes less 8, as on X11.
constexpr uint32_t kXkbOffset = 8;

// The locale whose compose table serves dead keys and compose sequences: the one the
// environment names, as the input methods of the desktop take it.
const char* ComposeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

}  // namespace

Keyboard::Keyboard() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (context_) {
        composeTable_ = xkb_compose_table_new_from_locale(context_, ComposeLocale(),
                                                          XKB_COMPOSE_COMPILE_NO_FLAGS);
    }
    if (composeTable_)
        compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}

Keyboard::~Keyboard() {
    xkb_compose_state_unref(compose_);
    xkb_compose_table_unref(composeTable_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

bool Keyboard::UseKeymap(int fd, uint32_t size) {
    void* text = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (text == MAP_FAILED || !context_)
        return false;
    // The file holds the text and its terminating NUL; a map without one is refused.
    xkb_keymap* keymap =
        static_cast<const char*>(text)[size - 1] == '\0'
            ? xkb_keymap_new_from_string(context_, static_cast<const char*>(text),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr;
    munmap(text, size);
    if (!keymap)
        return false;
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

void Keyboard::Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    // A keyboard without a keymap (a virtual one that sent none yet) has no state to move.
    if (state_)
        xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void Keyboard::RepeatInfo(int32_t rate, int32_t delayMs) {
    rate_ = std::max(0, rate);
    delayMs_ = std::max(0, delayMs);
    if (rate_ == 0)
        repeating_.reset();
}

// What a press typed on the keymap, through the compose table: the characters in
// Windows-1252; empty for nothing printable (a control character comes from the key
// itself) or a compose sequence under way.
std::optional<std::string> Keyboard::TextOf(uint32_t key) {
    if (!state_)
        return std::nullopt;
    xkb_keycode_t code = key + kXkbOffset;
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, code);
    char utf8[64] = {};
    if (compose_ && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
            case XKB_COMPOSE_COMPOSING:
                return std::string();
            case XKB_COMPOSE_COMPOSED:
                xkb_compose_state_get_utf8(compose_, utf8, sizeof utf8);
                xkb_compose_state_reset(compose_);
                return TypedOfUtf8(utf8).value_or(std::string(1, kUntypable));
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(compose_);
                return std::string();
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    xkb_state_key_get_utf8(state_, code, utf8, sizeof utf8);
    unsigned char first = static_cast<unsigned char>(utf8[0]);
    if (first < 0x20 || first == 0x7F)
        return std::string();
    return TypedOfUtf8(utf8).value_or(std::string(1, kUntypable));
}

// The key by what the keymap puts on it at its first level, unshifted, as on X11: a
// keymap may put any keysym on any key code (a virtual keyboard's does: wtype's gives the
// first codes to the keysyms it types). A key whose keysym is none of the US layout's keys
// goes by where it stands.
WORD Keyboard::VirtualKeyOf(uint32_t key) const {
    xkb_keycode_t code = key + kXkbOffset;
    const xkb_keysym_t* syms = nullptr;
    if (state_) {
        xkb_layout_index_t layout = xkb_state_key_get_layout(state_, code);
        if (layout != XKB_LAYOUT_INVALID &&
            xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &syms) == 1) {
            if (auto virtualKey = VirtualKeyOfKeysym(syms[0]))
                return *virtualKey;
        }
    }
    return VirtualKeyOfEvdevKey(key);
}

std::optional<InputEvent> Keyboard::Key(uint32_t key, bool down, uint64_t now) {
    WORD virtualKey = VirtualKeyOf(key);
    if (!down) {
        if (repeating_ && repeating_->key == key)
            repeating_.reset();
        return InputEvent{.kind = InputKind::KeyUp, .virtualKey = virtualKey};
    }
    InputEvent event{.kind = InputKind::KeyDown, .virtualKey = virtualKey, .text = TextOf(key)};
    bool repeats = rate_ > 0 && keymap_ && xkb_keymap_key_repeats(keymap_, key + kXkbOffset);
    if (repeats)
        repeating_ = Held{key, event, now + static_cast<uint64_t>(delayMs_)};
    else if (repeating_)
        repeating_.reset();
    return event;
}

std::optional<uint64_t> Keyboard::RepeatDue() const {
    if (!repeating_)
        return std::nullopt;
    return repeating_->next;
}

std::optional<InputEvent> Keyboard::Repeat(uint64_t now) {
    if (!repeating_ || now < repeating_->next)
        return std::nullopt;
    // A repeat that fell behind (a busy loop) is one repeat, not a burst of them.
    repeating_->next = std::max(repeating_->next + 1000 / rate_, now);
    return repeating_->event;
}

}  // namespace w16::display
