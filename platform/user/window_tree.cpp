// The window table and tree: finding a window by handle, walking parents, owners and
// z-order, placing a window in its parent's list, and the queries that only read them.
//
// It sends no message, so that sending and retrieving messages can find their windows
// here without depending on the creation and placing of windows.
#include <algorithm>

#include "kernel/handle_table.h"
#include "kernel/services.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

// Turns handles into window records and walks the tree they form. A record names its parent and
// owner by handle, and the parent's children list holds the z-order with the top at the front.
// Links are looked up again through PeekWindow at each step, so a handle that no longer resolves
// ends a walk instead of leaving a dangling pointer. The placing functions unlink a window before
// they insert it, which keeps it in the list once. The API functions at the end read the same
// links and change nothing in the tree.
Window* PeekWindow(HWND hwnd) {
    return TheUser().windows().Find(hwnd);
}

Window* GetWindowObject(HWND hwnd, const char* function) {
    Window* w = PeekWindow(hwnd);
    if (!w)
        kernel::ReportInvalidHandle(function, hwnd);
    return w;
}

// The lookup is dereferenced unchecked, so the desktop window must exist before anything here that
// reaches for it runs.
Window& Desktop() {
    return *PeekWindow(TheUser().desktop());
}

// WS_CHILD alone is not enough: with parent 0 the window counts as top-level and hangs under the
// desktop.
bool IsChildWindow(const Window& w) {
    return (w.style & WS_CHILD) && w.parent;
}

Window* TreeParent(const Window& w) {
    // The desktop is the root; without this test it would be its own parent.
    if (w.hwnd == TheUser().desktop())
        return nullptr;
    return IsChildWindow(w) ? PeekWindow(w.parent) : &Desktop();
}

Window* TopLevelOf(Window* w) {
    while (w && IsChildWindow(*w)) w = PeekWindow(w->parent);
    return w;
}

bool IsShown(const Window& w) {
    // The walk ends at the top-level window, so neither its owner nor the desktop has a say in the
    // result.
    for (const Window* c = &w; c; c = IsChildWindow(*c) ? PeekWindow(c->parent) : nullptr) {
        if (!(c->style & WS_VISIBLE))
            return false;
    }
    return true;
}

bool IsInside(HWND hwnd, HWND ancestor) {
    if (!ancestor)
        return false;
    for (Window* w = PeekWindow(hwnd); w; w = IsChildWindow(*w) ? PeekWindow(w->parent) : nullptr) {
        if (w->hwnd == ancestor)
            return true;
    }
    return false;
}

// Finds the list through w's present style and parent, so call it before changing either. A window
// that is not in the list is left alone.
void Unlink(Window& w) {
    if (Window* parent = TreeParent(w))
        std::erase(parent->children, w.hwnd);
}

bool IsTopmost(HWND hwnd) {
    Window* w = PeekWindow(hwnd);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Where the top of a window's band is in its parent's list.
std::size_t TopOfBand(const Window& parent, const Window& w) {
    if (IsChildWindow(w) || (w.exStyle & WS_EX_TOPMOST))
        return 0;
    // For an ordinary top-level window, the leading topmost ones are counted: in [T1, T2, A, B]
    // the answer is 2, the place just above A.
    std::size_t i = 0;
    while (i < parent.children.size() && IsTopmost(parent.children[i])) ++i;
    return i;
}

void BringToTop(Window& w) {
    Window* parent = TreeParent(w);
    if (!parent)
        return;
    Unlink(w);
    // The index is taken after the unlink. If w has just lost its topmost bit and still stood in
    // [T1, w, T2, A], the count would stop at 1 instead of reaching 2.
    parent->children.insert(parent->children.begin() + TopOfBand(*parent, w), w.hwnd);
    if (IsChildWindow(w))
        return;
    // The windows it owns go above it, keeping their order.
    std::vector<HWND> owned;
    // Handles are copied out first because the recursive calls below reorder this same list.
    for (HWND h : parent->children) {
        Window* o = PeekWindow(h);
        if (o && o->owner == w.hwnd)
            owned.push_back(h);
    }
    // Lowest first: with D1 above D2, raising D2 and then D1 gives [D1, D2, w]. Each call also
    // lifts the windows that one owns.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) BringToTop(*PeekWindow(*it));
}

void PlaceAtBottom(Window& w) {
    Window* parent = TreeParent(w);
    if (!parent)
        return;
    Unlink(w);
    parent->children.push_back(w.hwnd);
}

void PlaceAfter(Window& w, Window& after) {
    Window* parent = TreeParent(w);
    // Without the last test, w would be unlinked and then not found as its own anchor, landing at
    // the bottom.
    if (!parent || TreeParent(after) != parent || &w == &after)
        return;
    Unlink(w);
    // Searched after the unlink, which shifts positions: placing A after C in [A, B, C] gives [B,
    // C, A].
    auto it = std::find(parent->children.begin(), parent->children.end(), after.hwnd);
    parent->children.insert(it == parent->children.end() ? it : it + 1, w.hwnd);
}

// Moves a window and all its children by (dx, dy) on the screen.
void OffsetTree(Window& w, int dx, int dy) {
    // Children's rectangles are in screen coordinates too, so they must shift with the parent.
    // Owned windows stay where they are.
    w.rect = Offset(w.rect, dx, dy);
    w.client = Offset(w.client, dx, dy);
    for (HWND child : w.children) {
        if (Window* c = PeekWindow(child))
            OffsetTree(*c, dx, dy);
    }
}

namespace {

Window* Deepest(Window& parent, POINT pt) {
    for (HWND h : parent.children) {
        Window* c = PeekWindow(h);
        if (!c || !(c->style & WS_VISIBLE) || !Contains(c->rect, pt))
            continue;
        // A disabled child lets the point through to what lies behind it or to its parent; a
        // disabled top-level window is still a hit.
        if (IsChildWindow(*c) && (c->style & WS_DISABLED))
            continue;
        // Children are searched only inside the client area; a point on the frame belongs to the
        // window itself.
        if (Contains(c->client, pt)) {
            if (Window* inner = Deepest(*c, pt))
                return inner;
        }
        return c;
    }
    return nullptr;
}

}  // namespace

Window* WindowAt(POINT screen) {
    Window* w = Deepest(Desktop(), screen);
    // Falls back to the desktop, so callers need no null check.
    return w ? w : &Desktop();
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI IsWindow(HWND hwnd) {
    return PeekWindow(hwnd) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* w = PeekWindow(hwnd);
    return w && IsShown(*w);
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = PeekWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI IsChild(HWND hwndParent, HWND hwnd) {
    Window* w = PeekWindow(hwnd);
    // IsInside counts a window as inside itself, hence the separate test for equal handles.
    return w && hwnd != hwndParent && IsChildWindow(*w) && IsInside(hwnd, hwndParent);
}

HWND WINAPI GetParent(HWND hwnd) {
    Window* w = GetWindowObject(hwnd, "GetParent");
    if (!w)
        return 0;
    return IsChildWindow(*w) ? w->parent : w->owner;
}

HWND WINAPI GetWindow(HWND hwnd, UINT fuRel) {
    Window* w = GetWindowObject(hwnd, "GetWindow");
    if (!w)
        return 0;
    // Child and owner are answered before the sibling search, so they also work for the desktop,
    // which has no siblings.
    if (fuRel == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (fuRel == GW_OWNER)
        return IsChildWindow(*w) ? 0 : w->owner;
    Window* parent = TreeParent(*w);
    if (!parent)
        return 0;
    const auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return 0;
    switch (fuRel) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return it + 1 == list.end() ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return it == list.begin() ? 0 : *(it - 1);
        default:
            return 0;
    }
}

HWND WINAPI GetDesktopWindow(void) {
    return TheUser().desktop();
}

HWND WINAPI GetTopWindow(HWND hwnd) {
    Window* w = hwnd ? GetWindowObject(hwnd, "GetTopWindow") : &Desktop();
    return (w && !w->children.empty()) ? w->children.front() : 0;
}

void WINAPI GetClientRect(HWND hwnd, RECT FAR* lprc) {
    Window* w = GetWindowObject(hwnd, "GetClientRect");
    if (!lprc)
        return;
    *lprc = RECT{};
    if (!w)
        return;
    // Only the size is given, with left and top at 0: a client area from (10,30) to (110,80)
    // yields right 100 and bottom 50. A dead handle leaves the rectangle all zero.
    lprc->right = static_cast<int16_t>(w->client.right - w->client.left);
    lprc->bottom = static_cast<int16_t>(w->client.bottom - w->client.top);
}

void WINAPI GetWindowRect(HWND hwnd, RECT FAR* lprc) {
    Window* w = GetWindowObject(hwnd, "GetWindowRect");
    if (!lprc)
        return;
    *lprc = w ? w->rect : RECT{};
}

HWND WINAPI WindowFromPoint(POINT pt) {
    return WindowAt(pt)->hwnd;
}

HWND WINAPI ChildWindowFromPoint(HWND hwndParent, POINT pt) {
    Window* parent = GetWindowObject(hwndParent, "ChildWindowFromPoint");
    if (!parent)
        return 0;
    POINT screen{static_cast<int16_t>(pt.x + parent->client.left),
                 static_cast<int16_t>(pt.y + parent->client.top)};
    if (!Contains(parent->rect, screen))
        return 0;
    // Looks one level down only and, unlike WindowAt, also finds hidden and disabled children.
    for (HWND h : parent->children) {
        Window* c = PeekWindow(h);
        if (c && Contains(c->rect, screen))
            return h;
    }
    return hwndParent;
}
