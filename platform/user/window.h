// Windows inside USER: the window record, the tree of parents, owners and z-order
// (window_tree.cpp), and the operations that create and destroy windows (window.cpp) and
// that move and show them (windowpos.cpp).
//
// Rectangles are kept in screen coordinates; the API converts to client or parent
// coordinates at its edge. Every parent (the desktop for top-level windows) keeps its
// children in z-order, the top first; among top-level windows the WS_EX_TOPMOST band
// comes first, and an owned window always stays above its owner.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "user/rects.h"
#include "wintypes.h"

namespace w16::user {

struct WindowClass;

struct Window {
    HWND hwnd = 0;
    WindowClass* cls = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    HWND parent = 0;  // a child's parent; 0 for top-level windows (their parent is the desktop)
    HWND owner = 0;   // a top-level window's owner
    WORD id = 0;      // a child's id (the hMenu of CreateWindow)
    HMENU menu = 0;   // a top-level window's menu
    std::string text;
    RECT rect{};    // window rectangle, screen coordinates
    RECT client{};  // client rectangle, screen coordinates
    std::vector<BYTE> extra;
    std::vector<HWND> children;  // z-order, top first

    RectList update;                 // invalid part of the client area, client coordinates
    bool erase = false;              // WM_ERASEBKGND due with the next BeginPaint
    bool frame = false;              // WM_NCPAINT due
    bool ncActive = false;           // the frame is drawn active (DefWindowProc's WM_NCACTIVATE)
    bool systemBoxSelected = false;  // the system-menu box is drawn inverted (menu.cpp)
    bool destroying = false;         // DestroyWindow is under way
};

// The tree (window_tree.cpp), which sends no message.

// The live window behind a handle, or null (with a debug report naming the function).
Window* GetWindowObject(HWND hwnd, const char* function);
// The live window behind a handle, or null, without a report.
Window* PeekWindow(HWND hwnd);
Window& Desktop();
// The parent in the tree: the parent of a child, the desktop for a top-level window.
Window* TreeParent(const Window& w);
bool IsChildWindow(const Window& w);
// The top-level window that holds w (w itself when it is top-level).
Window* TopLevelOf(Window* w);
// WS_VISIBLE on the window and every ancestor.
bool IsShown(const Window& w);
// True when `w` is `ancestor` or lies inside it.
bool IsInside(HWND w, HWND ancestor);

// Moves a window to the top of its z-order band (top-level: with the windows it owns above
// it).
void BringToTop(Window& w);

void PlaceAtBottom(Window& w);
// Puts w right below `after`, a sibling.
void PlaceAfter(Window& w, Window& after);
// Takes w out of its parent's list of children.
void Unlink(Window& w);
bool IsTopmost(HWND hwnd);
// Where the top of a window's band is in its parent's list of children.
std::size_t TopOfBand(const Window& parent, const Window& w);
// Moves a window and all its children on the screen.
void OffsetTree(Window& w, int dx, int dy);
// The deepest visible window under a screen point; disabled children are passed over.
Window* WindowAt(POINT screen);

// Placing (windowpos.cpp).

// The client rectangle WM_NCCALCSIZE gives for a window rectangle (screen coordinates).
RECT CalcClient(Window& w, const RECT& windowRect);
// Sends WM_SIZE (the client size) or WM_MOVE (the client origin in the parent's client
// coordinates) for the window as it is now.
void SendSize(Window& w);
void SendMove(Window& w);

}  // namespace w16::user
