// Per-kind tables of 16-bit handles, shared by every subsystem that hands out handles.
//
// A handle is (slot << 4) | kind: the low four bits name the kind of object, so a handle
// of one kind is never valid in another kind's table, and 0 is never a handle. Slots are
// handed out round-robin, so a freed handle is not reused until the other 4095 slots of
// its kind have been, and a stale handle is caught rather than silently reaching a new
// object.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "wintypes.h"

namespace w16 {

enum class HandleKind : WORD {
    Global = 1,    // global memory blocks (HGLOBAL, and resources loaded into them)
    Module = 2,    // modules and instances (HMODULE, HINSTANCE)
    Resource = 3,  // resources found in a module (HRSRC)
    Gdi = 4,       // GDI objects: pens, brushes, fonts, bitmaps, palettes, regions
    Dc = 5,        // device contexts
    Window = 6,    // windows (HWND)
    Menu = 7,      // menus (HMENU)
    Icon = 8,      // icons and cursors (HICON, HCURSOR)
};

template <class T>
class HandleTable {
  public:
    static constexpr WORD kSlots = 4096;

    explicit HandleTable(HandleKind kind) : kind_(static_cast<WORD>(kind)), slots_(kSlots) {}

    // Stores an object and returns its new handle, or 0 when every slot is in use.
    WORD Add(std::unique_ptr<T> object) {
        for (WORD tried = 0; tried < kSlots; ++tried) {
            WORD slot = next_;
            next_ = static_cast<WORD>((next_ + 1) % kSlots);
            if (!slots_[slot]) {
                slots_[slot] = std::move(object);
                ++count_;
                return static_cast<WORD>((slot << 4) | kind_);
            }
        }
        return 0;
    }

    // The live object behind a handle of this kind, or null for 0, a stale handle or a
    // handle of another kind.
    T* Find(WORD handle) const {
        if (handle == 0 || (handle & 0xF) != kind_)
            return nullptr;
        return slots_[handle >> 4].get();
    }

    // Takes the object out of the table; null when the handle is not live.
    std::unique_ptr<T> Remove(WORD handle) {
        if (!Find(handle))
            return nullptr;
        --count_;
        return std::move(slots_[handle >> 4]);
    }

    std::size_t Count() const { return count_; }

    // Calls f(handle, object&) for every live object, in slot order.
    template <class F>
    void ForEach(F&& f) const {
        for (WORD slot = 0; slot < kSlots; ++slot) {
            if (slots_[slot])
                f(static_cast<WORD>((slot << 4) | kind_), *slots_[slot]);
        }
    }

  private:
    WORD kind_;
    WORD next_ = 1;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<T>> slots_;
};

}  // namespace w16
