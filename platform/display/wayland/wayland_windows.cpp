// Where the Wayland driver's windows stand and what they show: each visible top-level window
// of the platform as an xdg_toplevel of its own, or in saver mode every output covered, in a
// session lock where the compositor offers one; and the screen presented into them.
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "display/keys.h"
#include "display/screen.h"
#include "display/wayland/wayland_driver_class.h"
#include "display/window_rules.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace w16::display {
namespace {

const ext_session_lock_v1_listener kLockListener{
    .locked = [](void* data, ext_session_lock_v1*) { static_cast<WaylandDriver*>(data)->Locked(); },
    .finished = [](void* data,
                   ext_session_lock_v1*) { static_cast<WaylandDriver*>(data)->Finished(); },
};

}  // namespace

Output* WaylandDriver::Primary() {
    for (auto& output : outputs_) {
        if (output->done && output->width > 0)
            return output.get();
    }
    return nullptr;
}

void WaylandDriver::PlaceWindow(const TopLevelWindow& window) {
    if (lost_)
        return;
    auto known = placed_.find(window.id);
    // A new owner or title is a toplevel of another kind: it is made anew.
    if (known != placed_.end() &&
        (known->second.owner != window.owner || known->second.title != window.title)) {
        toplevels_.erase(window.id);
    }
    placed_.insert_or_assign(window.id, window);
    switch (SaverModeChangeOf(window, size_, saver_)) {
        case SaverModeChange::Enter:
            EnterSaverMode(window.id);
            return;
        case SaverModeChange::Leave:
            LeaveSaverMode();
            break;
        case SaverModeChange::None:
            break;
    }
    if (saver_)
        return;
    auto shown = toplevels_.find(window.id);
    if (shown == toplevels_.end()) {
        ShowAsToplevel(window);
        return;
    }
    const RECT& r = window.rect;
    shown->second->Show(r, SIZE{static_cast<int16_t>((r.right - r.left) * pixel_),
                                static_cast<int16_t>((r.bottom - r.top) * pixel_)});
}

void WaylandDriver::RemoveWindow(uint32_t id) {
    placed_.erase(id);
    toplevels_.erase(id);
    if (id == saver_)
        LeaveSaverMode();
}

// A toplevel for the platform's window, its owner's made first, which it is the child of.
void WaylandDriver::ShowAsToplevel(const TopLevelWindow& window) {
    auto placedOwner = placed_.find(window.owner);
    if (placedOwner != placed_.end() && !toplevels_.contains(window.owner))
        ShowAsToplevel(placedOwner->second);
    Output* primary = Primary();
    auto surface = std::make_unique<Surface>(globals_, window.rect, primary ? primary->scale : 1);
    auto owner = toplevels_.find(window.owner);
    const RECT& r = window.rect;
    ToplevelShape shape{
        .title = Utf8OfAnsi(window.title),
        .parent = owner != toplevels_.end() ? owner->second->toplevel() : nullptr,
        .logicalSize = SIZE{static_cast<int16_t>(std::max(1.0, (r.right - r.left) * pixel_)),
                            static_cast<int16_t>(std::max(1.0, (r.bottom - r.top) * pixel_))}};
    uint32_t id = window.id;
    surface->onClose = [this, id] {
        Queue(InputEvent{.kind = InputKind::CloseRequest, .window = id});
    };
    surface->BecomeToplevel(shape);
    toplevels_.insert_or_assign(window.id, std::move(surface));
}

// The saver's window covers the screen: the toplevels go and every output is covered, in a
// session lock where the compositor offers one. The lock holds before anything of the
// saver shows; a compositor that refuses it (another locker holds the session) ends the run.
void WaylandDriver::EnterSaverMode(uint32_t id) {
    saver_ = id;
    toplevels_.clear();
    if (!lockManager_) {
        if (!warned_) {
            std::fprintf(stderr,
                         "w16: this Wayland compositor offers no session lock "
                         "(ext-session-lock-v1): the saver covers the outputs, but a password "
                         "cannot keep others out\n");
            warned_ = true;
        }
        for (auto& output : outputs_) {
            if (output->done)
                CoverOutput(*output);
        }
        return;
    }
    lock_ = ext_session_lock_manager_v1_lock(lockManager_);
    ext_session_lock_v1_add_listener(lock_, &kLockListener, this);
    while (!locked_ && !finished_ && !lost_) {
        if (wl_display_dispatch(display_) < 0)
            Lose();
    }
    if (finished_) {
        std::fprintf(stderr, "w16: the session is locked by another screen locker already\n");
        ext_session_lock_v1_destroy(lock_);
        lock_ = nullptr;
        refused_ = true;
        return;
    }
    for (auto& output : outputs_) {
        if (output->done)
            CoverOutput(*output);
    }
}

// The primary output shows the screen; the others are black.
void WaylandDriver::CoverOutput(Output& output) {
    bool primary = &output == Primary();
    RECT part = primary ? RECT{0, 0, size_.cx, size_.cy} : RECT{0, 0, 0, 0};
    output.surface = std::make_unique<Surface>(globals_, part, output.scale);
    if (lock_) {
        output.surface->BecomeLockSurface(lock_, output.output);
    } else {
        output.surface->BecomeToplevel(ToplevelShape{
            .title = title_, .fullscreenOn = output.output, .logicalSize = output.Logical()});
    }
    if (primary)
        output.surface->onClose = [this] { Queue(InputEvent{.kind = InputKind::CloseRequest}); };
}

// The saver's window went: where that is the program's own end, the session is unlocked,
// the compositor told before the process can exit. A run ended from outside (SIGTERM, a
// lost compositor) leaves the session locked.
void WaylandDriver::LeaveSaverMode() {
    saver_ = 0;
    for (auto& output : outputs_) output->surface.reset();
    if (!lock_)
        return;
    if (terminateRequested() || lost_)
        return;
    ext_session_lock_v1_unlock_and_destroy(lock_);
    lock_ = nullptr;
    locked_ = false;
    Roundtrip();
}

Surface* WaylandDriver::SurfaceOf(wl_surface* surface, uint32_t* window) {
    *window = 0;
    if (!surface)
        return nullptr;
    for (auto& output : outputs_) {
        if (output->surface && output->surface->wl() == surface)
            return output->surface.get();
    }
    for (auto& [id, shown] : toplevels_) {
        if (shown->wl() == surface) {
            *window = id;
            return shown.get();
        }
    }
    return nullptr;
}

void WaylandDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (lost_ || refused_)
        return;
    for (auto& output : outputs_) {
        if (output->surface)
            output->surface->Changed(dirty);
    }
    for (auto& [id, shown] : toplevels_) shown->Changed(dirty);
    if (!saver_) {
        for (const auto& [id, window] : placed_) {
            if (!toplevels_.contains(id))
                ShowAsToplevel(window);
        }
    }
    CommitAll();
}

}  // namespace w16::display
