// Fonts as GDI objects, for the text code: the font a device context draws with.
//
// A font handle's record holds the logical font it was made from and, from its first use,
// the font it was realized as. The record of the stock system font also holds the task's
// font engine, so that the engine and its cache live exactly as long as GDI's objects do.
// GDI makes the stock font handles with the records StockFontRecord gives.
#pragma once

#include <memory>

#include "gdi/dc.h"
#include "gdi/font_face.h"
#include "gdi/object.h"

namespace w16::gdi {

// The realized font of the context's selected font; the system font for a handle that
// has none. Never null.
std::shared_ptr<Font> SelectedFont(const DeviceContext& dc);

// The record of a stock font (an index GetStockObject takes), for GDI to give the stock
// handle as it makes it; null for an index that is not a stock font. Touches no other
// platform state, so GDI may call it while it is being made.
std::unique_ptr<FontObject> StockFontRecord(int index);

}  // namespace w16::gdi
