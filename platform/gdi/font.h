// Fonts as GDI objects, for the text code: the font a device context draws with.
//
// A font handle's record holds the logical font it was made from and the font it was
// realized as when it was made. The stock fonts get their records at their first use;
// the record of the system font also holds the task's font engine, so that the engine and
// its cache live exactly as long as GDI's objects do.
#pragma once

#include <memory>

#include "gdi/dc.h"
#include "gdi/font_face.h"

namespace w16::gdi {

// The realized font of the context's selected font; the system font for a handle that
// has none. Never null.
std::shared_ptr<Font> SelectedFont(const DeviceContext& dc);

}  // namespace w16::gdi
