// A small Wayland compositor of the tests' own, on libwayland-server, running in a thread
// with its own socket in a private runtime directory: wl_compositor, wl_shm, wl_outputs
// with scales (and fractional ones, through wp_fractional_scale_v1 and wp_viewporter), a
// wl_seat whose keyboard (an xkb keymap sent as a file) and pointer a test types and moves
// on, xdg_wm_base, xdg-decoration and ext_session_lock_manager_v1 (which
// can hold back its answer, refuse with `finished`, or be left out). It keeps each
// surface's last committed buffer, so that a test reads what a client shows. Every call
// runs on the compositor's thread and returns once done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/driver.h"

namespace w16test {

class WaylandCompositor {
  public:
    struct OutputShape {
        int width = 1280;  // device pixels
        int height = 960;
        int scale = 1;
        int fractional = 0;  // the preferred scale in 120ths (wp_fractional_scale_v1); 0: none
    };
    struct Options {
        std::vector<OutputShape> outputs{OutputShape{}};
        bool offerLock = true;
        std::string layout = "us";  // the keymap's xkb layout
    };
    enum class Role { None, Toplevel, Lock };
    // What a client's surface is and shows.
    struct SurfaceState {
        int id = 0;  // in order of making, from 1
        bool alive = true;
        Role role = Role::None;
        int output = -1;  // a lock surface's or a full-screen toplevel's output
        std::string title, appId;
        int parent = 0;  // the parent toplevel's surface id
        bool fullscreen = false;
        bool clientSideDecoration = false;  // asked for through xdg-decoration
        int bufferScale = 1;
        int viewportWidth = 0, viewportHeight = 0;  // wp_viewport's destination; 0: none
        int moves = 0;                              // xdg_toplevel.move requests
        bool lockedBeforeFirstBuffer = true;        // a lock surface: no buffer before `locked`
        w16::display::Picture picture;              // the last committed buffer
    };
    enum class LockState { None, Locked, Unlocked, Refused };

    explicit WaylandCompositor(Options options);
    WaylandCompositor() : WaylandCompositor(Options{}) {}
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    bool running() const;
    // For a client: XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    const std::string& runtimeDir() const;
    const std::string& socket() const;

    // Lock requests wait for AnswerLocks (held), or are refused.
    void HoldLocks(bool hold);
    void RefuseLocks(bool refuse);
    void AnswerLocks();
    // Lock requests held, not yet answered.
    std::size_t LocksWaiting() const;
    LockState lockState() const;

    void AddOutput(OutputShape output);
    // Cuts every client's connection.
    void DropClients();

    // The keyboard focus goes to surface `id` (0: the first lock surface, else the newest
    // toplevel); a key goes down or up (an evdev code); text is typed on the us layout.
    void Focus(int id = 0);
    void Key(uint32_t evdevKey, bool down);
    void Press(uint32_t evdevKey);
    // The pointer to (x, y) on surface `id`, in its logical pixels; a button down or up.
    void Point(int id, double x, double y);
    void Button(uint32_t button, bool down);

    std::vector<SurfaceState> Surfaces() const;
    std::optional<SurfaceState> Surface(int id) const;

    // The compositor's own state, which only its thread touches.
    struct State;

  private:
    void Run(const std::function<void(State&)>& work) const;
    std::unique_ptr<State> state_;
};

}  // namespace w16test
