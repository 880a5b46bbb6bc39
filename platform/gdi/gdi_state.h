// GDI's state: every GDI object and device context of the running task.
//
// One Gdi lives in the System, drawing on the display's screen; while it lives it is
// current, and the API functions reach it with TheGdi(). It makes the stock objects
// (brushes, pens, the default palette, the stock font handles and the 1 x 1 monochrome
// bitmap that memory contexts start with) when it is made; they are never deleted and
// never listed as alive. Its accessors are inline, so that every file of GDI
// may use them while gdi_state.cpp, which makes the Gdi, stays above all of them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "display/screen.h"
#include "gdi/dc.h"
#include "gdi/held_mask.h"
#include "gdi/object.h"
#include "gdi/pixel_store.h"
#include "kernel/current.h"
#include "kernel/handle_table.h"

namespace w16::gdi {

// Called before anything but a held mask's own drawing reads or writes a bitmap's pixels.
using BitmapUseHandler = void (*)(HBITMAP bitmap);

class Gdi {
  public:
    static constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;

    explicit Gdi(display::Screen& screen);
    ~Gdi();

    display::Screen& screen() { return screen_; }

    HandleTable<GdiObject>& objects() { return objects_; }
    HandleTable<DeviceContext>& dcs() { return dcs_; }
    // The stock object of an index GetStockObject takes (0 for an index without one),
    // and the 1 x 1 monochrome bitmap of a fresh memory context.
    HGDIOBJ stock(int index) const { return index >= 0 && index < kStockCount ? stock_[index] : 0; }
    HBITMAP stockBitmap() const { return stockBitmap_; }

    // Pixel storage for bitmaps (gdi/pixel_store.h).
    PixelStore& pixels() { return pixels_; }

    // The mask a memory bitmap holds back for the next call, if any (gdi/held_mask.h).
    std::unique_ptr<HeldMask>& heldMask() { return heldMask_; }
    // To be called before a bitmap's pixels are read or written: draws the mask held for
    // it first. The files below dib.cpp, which holds the masks, call it through here; the
    // Gdi is given dib.cpp's DrawHeldMask when it is made.
    void BeforeBitmapUse(HBITMAP bitmap) const { beforeBitmapUse_(bitmap); }

    // Lines for what is still alive: GDI objects and device contexts made by the task.
    void ReportLive(std::vector<std::string>& lines) const;

  private:
    HGDIOBJ MakeStock(std::unique_ptr<GdiObject> object);

    Current<Gdi> current_{this, "GDI"};
    display::Screen& screen_;
    HandleTable<GdiObject> objects_{HandleKind::Gdi};
    HandleTable<DeviceContext> dcs_{HandleKind::Dc};
    std::array<HGDIOBJ, kStockCount> stock_{};
    HBITMAP stockBitmap_ = 0;
    PixelStore pixels_;
    std::unique_ptr<HeldMask> heldMask_;
    BitmapUseHandler beforeBitmapUse_;
};

inline Gdi& TheGdi() {
    return Current<Gdi>::Get();
}

}  // namespace w16::gdi
