// Window classes, the atom table of class and message names, and the tokens that stand
// for window procedures.
//
// A class is found by name without regard to case: first among the classes the given
// instance registered, then among the global and system classes. Class and registered
// message names share one atom table (0xC000 and up), so the same name always gives the
// same number. System classes are the rows of system_classes.cpp, registered by User at
// start-up with instance 0; each row is defined by the file of its window procedure.
#pragma once

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "user/user.h"
#include "wintypes.h"

namespace w16::user {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    LPCSTR cursorName = nullptr;  // a system class's cursor, loaded when the class is first used
    HBRUSH background = 0;
    LPCSTR menuName = nullptr;  // an integer id, or points into menuText
    std::string menuText;
    std::vector<BYTE> extra;
    bool system = false;
    int windows = 0;  // windows of the class still alive
};

// One row of the table of system classes: a class every task finds registered.
struct SystemClass {
    const char* name;
    UINT style;
    WNDPROC proc;
    int wndExtra;         // the size of the record the window keeps in its extra bytes
    LPCSTR cursor;        // a system cursor id for LoadCursor(NULL, ...), or null
    int backgroundIndex;  // a COLOR_* index + 1 as the class brush, or 0 for none
};

// The rows, each in the file of its window procedure.
extern const SystemClass kDialogClass;   // dialog.cpp
extern const SystemClass kButtonClass;   // controls/button.cpp
extern const SystemClass kEditClass;     // controls/edit.cpp
extern const SystemClass kStaticClass;   // controls/static.cpp
extern const SystemClass kMenuClass;     // menu.cpp: the system menu's drop-down
extern const SystemClass kHelpClass;     // help.cpp: the help window
extern const SystemClass kDesktopClass;  // defwindow.cpp

class AtomTable {
  public:
    static constexpr ATOM kFirst = 0xC000;
    // The atom of a name, added when new; 0 for an empty name or a full table.
    ATOM Add(const char* name);
    // The atom of a name already added, or 0.
    ATOM Find(const char* name) const;
    // The name of an atom, or null.
    const char* Name(ATOM atom) const;

  private:
    std::vector<std::string> names_;
};

class ClassTable {
  public:
    WindowClass* Find(LPCSTR name, HINSTANCE instance) const;
    // A class registered by exactly this instance (or, for 0, a system or global class).
    WindowClass* FindOwn(LPCSTR name, HINSTANCE instance) const;
    // A class of the program registered by this instance (0 included), global or not.
    WindowClass* FindLocal(LPCSTR name, HINSTANCE instance) const;
    WindowClass* Add(std::unique_ptr<WindowClass> cls);
    void Remove(WindowClass* cls);

  private:
    template <class Pred>
    WindowClass* FindWhere(LPCSTR name, Pred pred) const;
    std::list<std::unique_ptr<WindowClass>> classes_;
};

// The class a name (or MAKEINTATOM atom) names for an instance: its own first, then the
// global and system classes.
WindowClass* LookUpClass(LPCSTR name, HINSTANCE instance);

class User;
// Registers a class; `system` makes it a system class of instance 0. 0 when the class
// description is bad or the name is taken.
ATOM RegisterClassFor(User& user, const WNDCLASS& wc, bool system);
// Registers the system classes, in the order of system_classes.cpp's list; User does it
// once at start-up.
void RegisterSystemClasses(User& user);

// The window procedure behind a value that GetWindowLong(GWL_WNDPROC) handed out.
// Host procedure addresses do not fit in a LONG, so the procedure words of the API are
// small tokens: -(index + 1) - 0x10000, which no code address can be.
LONG ProcToLong(WNDPROC proc);
WNDPROC LongToProc(LONG value);
// A procedure pointer as CallWindowProc receives it: a token or a real address.
WNDPROC ResolveProc(WNDPROC proc);

void ReportExtraOutOfRange(const char* function);

// The value at a byte offset of a class's or window's extra bytes; 0, with a debug report
// naming the function, when it does not fit.
template <class T>
T GetExtra(const std::vector<BYTE>& extra, int offset, const char* function) {
    T value = 0;
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(T) > extra.size()) {
        ReportExtraOutOfRange(function);
        return 0;
    }
    std::memcpy(&value, extra.data() + offset, sizeof(T));
    return value;
}

// Stores a value there and returns the one it replaced; 0 with a report when it does not fit.
template <class T>
T SetExtra(std::vector<BYTE>& extra, int offset, T value, const char* function) {
    T old = GetExtra<T>(extra, offset, function);
    if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof(T) <= extra.size())
        std::memcpy(extra.data() + offset, &value, sizeof(T));
    return old;
}

// Case-insensitive comparison with the ANSI character set's case rules.
bool SameName(const char* a, const char* b);

}  // namespace w16::user
