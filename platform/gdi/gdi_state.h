// GDI's state: every GDI object and device context of the running task.
//
// One Gdi lives in the System; the API functions reach it with TheGdi(). It makes the
// stock objects (brushes, pens, the default palette, the stock font handles and the 1 x 1
// monochrome bitmap that memory contexts start with) when it is made; they are never
// deleted and never listed as alive.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "gdi/held_mask.h"
#include "gdi/object.h"
#include "kernel/handle_table.h"
#include "system.h"

namespace w16::display {
class Display;
class Screen;
}  // namespace w16::display

namespace w16::gdi {

class Gdi {
  public:
    static constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;

    explicit Gdi(display::Display& display);
    ~Gdi();

    display::Display& display() { return display_; }
    display::Screen& screen();

    HandleTable<GdiObject>& objects() { return objects_; }
    HandleTable<DeviceContext>& dcs() { return dcs_; }
    // The stock object of an index GetStockObject takes (0 for an index without one),
    // and the 1 x 1 monochrome bitmap of a fresh memory context.
    HGDIOBJ stock(int index) const;
    HBITMAP stockBitmap() const { return stockBitmap_; }

    // Pixel storage for bitmaps. A compatible bitmap's pixels are undefined until drawn
    // on, as on the real system, so the storage of a deleted bitmap of the same size is
    // handed out again as it stands: the saver makes and deletes one such bitmap every
    // animation step. Other storage comes zero-filled.
    std::vector<uint32_t> TakePixels(std::size_t count, bool reuse);
    void GivePixels(std::vector<uint32_t> pixels);

    // The mask a memory bitmap holds back for the next call, if any (gdi/held_mask.h).
    std::unique_ptr<HeldMask>& heldMask() { return heldMask_; }

    // Lines for what is still alive: GDI objects and device contexts made by the task.
    void ReportLive(std::vector<std::string>& lines) const;

  private:
    HGDIOBJ MakeStock(std::unique_ptr<GdiObject> object);

    display::Display& display_;
    HandleTable<GdiObject> objects_{HandleKind::Gdi};
    HandleTable<DeviceContext> dcs_{HandleKind::Dc};
    std::array<HGDIOBJ, kStockCount> stock_{};
    HBITMAP stockBitmap_ = 0;
    std::vector<std::vector<uint32_t>> spare_;  // storage of recently deleted bitmaps
    std::unique_ptr<HeldMask> heldMask_;
};

inline Gdi& TheGdi() {
    return System::Current().gdi();
}

}  // namespace w16::gdi
