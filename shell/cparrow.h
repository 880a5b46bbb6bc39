// The spin arrow control: the "cpArrow" up/down window class that configure dialogs may hold.
//
// A "cpArrow" control draws an upper and a lower triangle split by a line and reports to its
// parent like a vertical scroll bar: WM_VSCROLL with the scroll code as the word parameter
// and, as the long parameter, the control's id in the low word and its window in the high
// word. A left press sends SB_LINEUP or SB_LINEDOWN, a right press SB_PAGEUP or SB_PAGEDOWN,
// repeated after 200 ms and then every 50 ms while the button stays down, the code following
// the half under the mouse; the release sends SB_ENDSCROLL. With Shift held, or on a
// double-click, a left press sends SB_TOP or SB_BOTTOM and a right one SB_THUMBPOSITION or
// SB_THUMBTRACK, each followed by SB_ENDSCROLL, and nothing repeats. The row between the
// halves belongs to neither and sends nothing. One control at a time tracks the mouse: the
// tracking state is shared by every control of the class.
//
// ARROWVSCROLLPROC turns such a code into a new value held within the limits of an
// ARROWSTEPS record, in 16-bit arithmetic; ODDARROWWINDOW widens a control of even width by
// one pixel so that the triangles' tips fall on a pixel. RegisterArrowClass must run before
// a dialog holding the control is made.
#pragma once

#include <windows.h>

// What ARROWVSCROLLPROC adds or sets for each scroll code; bStatus is its answer.
typedef struct tagARROWSTEPS {
    int16_t nLineUp;         // added for SB_LINEUP
    int16_t nLineDown;       // added for SB_LINEDOWN
    int16_t nPageUp;         // added for SB_PAGEUP
    int16_t nPageDown;       // added for SB_PAGEDOWN
    int16_t nTop;            // upper limit, and the value for SB_TOP
    int16_t nBottom;         // lower limit, and the value for SB_BOTTOM
    int16_t nThumbPosition;  // the value for SB_THUMBPOSITION
    int16_t nThumbTrack;     // the value for SB_THUMBTRACK
    BYTE bStatus;            // ARROW_INRANGE, ARROW_ATTOP or ARROW_ATBOTTOM
} ARROWSTEPS;
typedef ARROWSTEPS FAR* LPARROWSTEPS;

#define ARROW_INRANGE 0   // the value lies within the limits
#define ARROW_ATTOP 2     // the value was held at nTop
#define ARROW_ATBOTTOM 4  // the value was held at nBottom

#define ARROW_FIRSTDELAY 200  // milliseconds from a press to its first repeat
#define ARROW_REPEATDELAY 50  // milliseconds between the later repeats

BOOL RegisterArrowClass(HINSTANCE hInstance);
LRESULT CALLBACK ArrowControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
WORD ODDARROWWINDOW(HWND hWnd);
int16_t ARROWVSCROLLPROC(WORD wScroll, int16_t nCurrent, LPARROWSTEPS lpAS);
