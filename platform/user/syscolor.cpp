// System colours: the default colour scheme of Windows 3.1.
#include "display/display.h"
#include "windows.h"

namespace {

// Screen colours hold red in the high byte, a COLORREF holds it in the low one, so the bytes swap
// ends: 0x123456 becomes 0x563412.
constexpr COLORREF FromScreen(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// GetSysColor indexes this table directly with the COLOR_* value, so the rows must follow the
// numeric order of those constants without gaps, from COLOR_SCROLLBAR at 0 to COLOR_BTNHIGHLIGHT
// at 20. The background row takes its value from the display code, so both use one desktop colour.
constexpr COLORREF kScheme[] = {
    RGB(0xC0, 0xC0, 0xC0),                     // COLOR_SCROLLBAR
    FromScreen(w16::display::kDesktopColour),  // COLOR_BACKGROUND
    RGB(0x00, 0x00, 0x80),                     // COLOR_ACTIVECAPTION
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_INACTIVECAPTION
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_MENU
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_WINDOW
    RGB(0x00, 0x00, 0x00),                     // COLOR_WINDOWFRAME
    RGB(0x00, 0x00, 0x00),                     // COLOR_MENUTEXT
    RGB(0x00, 0x00, 0x00),                     // COLOR_WINDOWTEXT
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_CAPTIONTEXT
    RGB(0xC0, 0xC0, 0xC0),                     // COLOR_ACTIVEBORDER
    RGB(0xC0, 0xC0, 0xC0),                     // COLOR_INACTIVEBORDER
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_APPWORKSPACE
    RGB(0x00, 0x00, 0x80),                     // COLOR_HIGHLIGHT
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_HIGHLIGHTTEXT
    RGB(0xC0, 0xC0, 0xC0),                     // COLOR_BTNFACE
    RGB(0x80, 0x80, 0x80),                     // COLOR_BTNSHADOW
    RGB(0x80, 0x80, 0x80),                     // COLOR_GRAYTEXT
    RGB(0x00, 0x00, 0x00),                     // COLOR_BTNTEXT
    RGB(0x00, 0x00, 0x00),                     // COLOR_INACTIVECAPTIONTEXT
    RGB(0xFF, 0xFF, 0xFF),                     // COLOR_BTNHIGHLIGHT
};

}  // namespace

COLORREF WINAPI GetSysColor(int nDspElement) {
    // The table size is cast to int to keep the comparison signed. An index outside it, such as -1
    // or 21, gives 0, which a caller cannot tell from a black entry.
    if (nDspElement < 0 || nDspElement >= static_cast<int>(std::size(kScheme)))
        return 0;
    return kScheme[nDspElement];
}
