// Window classes: RegisterClass and its queries, the atom table of names, and the tokens
// that stand for window procedures in the API's LONG values.
#include "user/class.h"

#include <algorithm>
#include <cstring>

#include "kernel/services.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Registers window classes and finds them by name, ignoring case. Registration checks the
// description, turns the name into an atom and hands the class to ClassTable, which owns it;
// windows keep plain pointers to it, so a class must outlive its windows. Lookups take a string or
// an atom and prefer the caller's own class to global and system ones. Window procedures leave
// through LONG values as tokens, which ResolveProc turns back. The tables all live in the User
// that TheUser returns.
bool IsAtomName(LPCSTR name) {
    return name && IS_INTRESOURCE(name);
}

// A class named by an atom (MAKEINTATOM) is found by the atom's name; an integer that is
// no atom stands for the name "#number", as on the 16-bit system.
const char* NameOf(LPCSTR name, std::string& storage) {
    if (!IsAtomName(name))
        return name;
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    if (const char* known = TheUser().atoms().Name(atom))
        return known;
    // The text lives in the caller's storage, which must outlast the returned pointer. An integer
    // 5 that is no atom gives "#5".
    storage = "#" + std::to_string(atom);
    return storage.c_str();
}

void ReportBad(const char* function, const char* what) {
    kernel::ReportMisuse(std::string(function) + ": " + what);
}

}  // namespace

void ReportExtraOutOfRange(const char* function) {
    ReportBad(function, "offset out of range");
}

bool SameName(const char* a, const char* b) {
    // A null on either side matches nothing, not even another null.
    return a && b && lstrcmpi(a, b) == 0;
}

ATOM AtomTable::Find(const char* name) const {
    if (!name || !*name)
        return 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (SameName(names_[i].c_str(), name))
            return static_cast<ATOM>(kFirst + i);
    }
    return 0;
}

const char* AtomTable::Name(ATOM atom) const {
    // The first test keeps the subtraction from going negative, the second rejects atoms not yet
    // given out.
    if (atom < kFirst || atom - kFirst >= static_cast<int>(names_.size()))
        return nullptr;
    return names_[atom - kFirst].c_str();
}

ATOM AtomTable::Add(const char* name) {
    if (ATOM atom = Find(name))
        return atom;
    // Atoms are 16-bit: the limit lets the last one be 0xFFFF and stops before the value would
    // wrap to 0, which means failure.
    if (!name || !*name || names_.size() >= 0x10000u - kFirst)
        return 0;
    names_.emplace_back(name);
    return static_cast<ATOM>(kFirst + names_.size() - 1);
}

template <class Pred>
WindowClass* ClassTable::FindWhere(LPCSTR name, Pred pred) const {
    // Classes are tried in the order they were registered, and the first match wins.
    for (const auto& cls : classes_) {
        if (pred(*cls) && SameName(cls->name.c_str(), name))
            return cls.get();
    }
    return nullptr;
}

WindowClass* ClassTable::FindLocal(LPCSTR name, HINSTANCE instance) const {
    return FindWhere(name,
                     [&](const WindowClass& c) { return !c.system && c.instance == instance; });
}

WindowClass* ClassTable::FindOwn(LPCSTR name, HINSTANCE instance) const {
    // Unlike Find, this does not fall back: an instance sees only its own classes, and 0 sees only
    // the global and system ones.
    if (instance)
        return FindLocal(name, instance);
    return FindWhere(name,
                     [](const WindowClass& c) { return c.system || (c.style & CS_GLOBALCLASS); });
}

// The instance's own classes first (instance 0 too: a class registered without one), then
// the global classes of any instance, then the system's.
WindowClass* ClassTable::Find(LPCSTR name, HINSTANCE instance) const {
    if (WindowClass* own = FindLocal(name, instance))
        return own;
    if (WindowClass* global = FindWhere(
            name, [](const WindowClass& c) { return !c.system && (c.style & CS_GLOBALCLASS); }))
        return global;
    return FindWhere(name, [](const WindowClass& c) { return c.system; });
}

WindowClass* ClassTable::Add(std::unique_ptr<WindowClass> cls) {
    // The table takes ownership; the returned pointer stays good until Remove frees the class.
    classes_.push_back(std::move(cls));
    return classes_.back().get();
}

void ClassTable::Remove(WindowClass* cls) {
    // Frees the class, so no window may still point to it; UnregisterClass checks that first.
    classes_.remove_if([cls](const auto& c) { return c.get() == cls; });
}

ATOM RegisterClassFor(User& user, const WNDCLASS& wc, bool system) {
    std::string storage;
    // A new class must be named by a string; an atom becomes null here and is refused below.
    const char* name = IsAtomName(wc.lpszClassName) ? nullptr : wc.lpszClassName;
    if (!name || !*name || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
        if (!system)
            ReportBad("RegisterClass", "bad class description");
        return 0;
    }
    HINSTANCE owner = system ? 0 : wc.hInstance;
    bool shared = system || (wc.style & CS_GLOBALCLASS);
    // A name must be new within its instance, and a shared class must also be new among the shared
    // ones. A program may thus register a private "Button" beside a system class of that name, and
    // Find then gives that instance its own.
    if ((!system && user.classes().FindLocal(name, owner)) ||
        (shared && user.classes().FindOwn(name, 0)))
        return 0;
    // Added only after the checks, so a refused registration leaves no name in the atom table.
    ATOM atom = user.atoms().Add(name);
    if (!atom)
        return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->atom = atom;
    cls->name = name;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->clsExtra = wc.cbClsExtra;
    cls->wndExtra = wc.cbWndExtra;
    cls->instance = owner;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        // The text is copied, since the caller's string need not outlive the call. menuName points
        // into the class object itself, which stays at its address when the unique_ptr moves into
        // the table.
        cls->menuText = wc.lpszMenuName;
        cls->menuName = cls->menuText.c_str();
    } else {
        // A null or an integer resource id is no text to copy and is kept as it is.
        cls->menuName = wc.lpszMenuName;
    }
    cls->extra.assign(wc.cbClsExtra, 0);
    cls->system = system;
    user.classes().Add(std::move(cls));
    return atom;
}

WindowClass* LookUpClass(LPCSTR name, HINSTANCE instance) {
    std::string storage;
    const char* text = NameOf(name, storage);
    WindowClass* cls = text ? TheUser().classes().Find(text, instance) : nullptr;
    // A class that gives its cursor by name gets it loaded at the first lookup that needs it, and
    // later lookups reuse the handle.
    if (cls && cls->cursorName && !cls->cursor)
        cls->cursor = LoadCursor(0, cls->cursorName);
    return cls;
}

namespace {

WindowClass* ClassOfWindow(HWND hwnd, const char* function) {
    Window* w = GetWindowObject(hwnd, function);
    return w ? w->cls : nullptr;
}

// The token's index, or -1 when the value is no token.
long TokenIndex(intptr_t value) {
    // Undoes the arithmetic of ProcToLong: -65539 gives 65539 - 1 - 65536 = 2. A positive address
    // gives a negative index, and so counts as no token.
    long index = -static_cast<long>(value) - 1 - 0x10000;
    if (index < 0 || index >= static_cast<long>(TheUser().procTokens().size()))
        return -1;
    return index;
}

}  // namespace

LONG ProcToLong(WNDPROC proc) {
    if (!proc)
        return 0;
    auto& tokens = TheUser().procTokens();
    // A procedure seen before gets its old token again, so equal procedures compare equal as
    // LONGs. The table must only grow, as a token is a place in it.
    auto it = std::find(tokens.begin(), tokens.end(), proc);
    std::size_t index = it - tokens.begin();
    if (it == tokens.end())
        tokens.push_back(proc);
    // Index 0 becomes -65537 and index 2 becomes -65539; 0 stays free for a null procedure.
    return -static_cast<LONG>(index) - 1 - 0x10000;
}

WNDPROC LongToProc(LONG value) {
    // Widened through intptr_t to keep the sign, without which TokenIndex would not recognise the
    // token.
    return ResolveProc(reinterpret_cast<WNDPROC>(static_cast<intptr_t>(value)));
}

WNDPROC ResolveProc(WNDPROC proc) {
    long index = TokenIndex(reinterpret_cast<intptr_t>(proc));
    // A real procedure passes through unchanged, so callers may hand in either form.
    return index < 0 ? proc : TheUser().procTokens()[index];
}

}  // namespace w16::user

using namespace w16::user;

ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc) {
    if (!lpwc)
        return 0;
    return RegisterClassFor(TheUser(), *lpwc, false);
}

BOOL WINAPI UnregisterClass(LPCSTR lpszClassName, HINSTANCE hinst) {
    std::string storage;
    const char* name = NameOf(lpszClassName, storage);
    if (!name)
        return FALSE;
    // FindOwn keeps an instance from removing another's class through its own handle; with hinst 0
    // the shared classes are searched, and system ones are refused below.
    WindowClass* cls = TheUser().classes().FindOwn(name, hinst);
    // A window holds a plain pointer to its class, so a class with windows has to stay. The name's
    // atom remains in the table even after removal.
    if (!cls || cls->system || cls->windows > 0)
        return FALSE;
    TheUser().classes().Remove(cls);
    return TRUE;
}

BOOL WINAPI GetClassInfo(HINSTANCE hinst, LPCSTR lpszClassName, WNDCLASS FAR* lpwc) {
    if (!lpwc)
        return FALSE;
    WindowClass* cls = LookUpClass(lpszClassName, hinst);
    if (!cls)
        return FALSE;
    lpwc->style = cls->style;
    // The procedure itself, not a token as GetClassLong gives, since this field can hold a
    // pointer.
    lpwc->lpfnWndProc = cls->proc;
    lpwc->cbClsExtra = static_cast<int16_t>(cls->clsExtra);
    lpwc->cbWndExtra = static_cast<int16_t>(cls->wndExtra);
    lpwc->hInstance = cls->instance;
    lpwc->hIcon = cls->icon;
    lpwc->hCursor = cls->cursor;
    lpwc->hbrBackground = cls->background;
    lpwc->lpszMenuName = cls->menuName;
    // Points into the class, as a textual menu name does, so it is good only until the class is
    // unregistered.
    lpwc->lpszClassName = cls->name.c_str();
    return TRUE;
}

int WINAPI GetClassName(HWND hwnd, LPSTR lpszClassName, int cchClassName) {
    WindowClass* cls = ClassOfWindow(hwnd, "GetClassName");
    if (!cls || !lpszClassName || cchClassName <= 0)
        return 0;
    // Leaves room for the terminator: "Button" with a buffer of 4 is cut to "But" and returns 3.
    int n = std::min<int>(cls->name.size(), cchClassName - 1);
    std::memcpy(lpszClassName, cls->name.data(), n);
    lpszClassName[n] = '\0';
    return n;
}

LONG WINAPI GetClassLong(HWND hwnd, int nIndex) {
    WindowClass* cls = ClassOfWindow(hwnd, "GetClassLong");
    if (!cls)
        return 0;
    // A pointer may not fit in a LONG, so the procedure goes out as a token; any other index is an
    // offset into the class's extra bytes.
    if (nIndex == GCL_WNDPROC)
        return ProcToLong(cls->proc);
    return GetExtra<LONG>(cls->extra, nIndex, "GetClassLong");
}

WORD WINAPI GetClassWord(HWND hwnd, int nIndex) {
    WindowClass* cls = ClassOfWindow(hwnd, "GetClassWord");
    if (!cls)
        return 0;
    switch (nIndex) {
        case GCW_HBRBACKGROUND:
            return cls->background;
        case GCW_HCURSOR:
            return cls->cursor;
        case GCW_HICON:
            return cls->icon;
        case GCW_HMODULE:
            return cls->instance;
        case GCW_CBWNDEXTRA:
            return static_cast<WORD>(cls->wndExtra);
        case GCW_CBCLSEXTRA:
            return static_cast<WORD>(cls->clsExtra);
        case GCW_STYLE:
            return cls->style;
        default:
            break;
    }
    // An index that names none of the fields above is read as an offset into the extra bytes.
    return GetExtra<WORD>(cls->extra, nIndex, "GetClassWord");
}
