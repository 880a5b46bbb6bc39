// Icons and cursors: USER's internal interface to their pictures and the table of them.
//
// An icon is two packed DIBs of one size: the AND mask (1 bit, white where the screen
// shows through) and the colour image that is XORed over it. LoadIcon and LoadCursor make
// them from a module's RT_GROUP_ICON and RT_ICON resources, or, for the system's icons and
// cursors (instance 0), from pictures drawn here in the look of Windows 3.1. Icons are
// immutable and shared: loading the same picture again gives the same handle. User keeps
// them in its IconTable until it is torn down; DestroyIcon leaves a shared icon in place,
// as the 16-bit system did with the system's icons and those loaded from resources, which
// are not the program's to free (so none is listed as alive at exit). A cursor is an icon
// with a hot spot.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/handle_table.h"
#include "wintypes.h"

namespace w16::user {

struct IconPicture {
    int cx = 0;
    int cy = 0;
    std::vector<BYTE> mask;    // BITMAPINFOHEADER, black and white, the AND bits
    std::vector<BYTE> colour;  // BITMAPINFOHEADER, colour table, the XOR bits
    POINT hotSpot{};           // for a cursor: the pixel that points
};

// Every icon and cursor of the System, shared by content: one handle per distinct picture.
class IconTable {
  public:
    // The handle of a picture: the one it already has, else a new one; 0 when full.
    HICON Add(IconPicture picture);
    // The picture behind a handle, or null.
    const IconPicture* Find(HICON icon) const;

  private:
    HandleTable<IconPicture> pictures_{HandleKind::Icon};
    // Keyed by the picture's bytes in a string: GCC 12 at -O2 misreads the bound of the
    // memcmp that ordering vectors of bytes compiles to (-Wstringop-overread).
    std::map<std::string, HICON> byContent_;
};

// The picture behind a handle from LoadIcon or LoadCursor, or null.
const IconPicture* FindIcon(HICON icon);

}  // namespace w16::user
