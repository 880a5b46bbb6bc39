// The native windows: what the driver is told of the visible top-level windows (placed,
// removed, activated), by dialogs, message boxes and plain windows alike.
#include <map>
#include <string>

#include "kernel/kernel_state.h"
#include "kernel/module.h"
#include "user/dialog_rig.h"
#include "user_fixture.h"

namespace w16test {
namespace {

// The user fixture with a module holding one dialog template, and the driver's record
// of top-level windows as text, windows named by the test.
class NativeWindowTest : public UserTest {
  public:
    void Name(HWND hwnd, std::string name) { names_[hwnd] = std::move(name); }

  protected:
    NativeWindowTest() {
        DialogLayout layout;
        layout.caption = "Options";
        layout.items = {{116, 8, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "BUTTON", "Cancel"}};
        bytes_ = TemplateBytes(layout);
        entries_[0] = {{5, nullptr}, {kDialogId, nullptr}, bytes_.data(), bytes_.size()};
        image_.name = "NATIVE";
        image_.resources = entries_;
        instance_ = w16::kernel::TheKernel().modules().Load(image_);
    }

    // The owner of the dialogs: an overlapped window at 10, 10, named "main".
    HWND MakeMain();

    int RunDialog(HWND owner, DLGPROC proc) {
        return DialogBox(instance_, MAKEINTRESOURCE(kDialogId), owner, proc);
    }

    std::string NameOf(uint32_t id) const {
        auto it = names_.find(static_cast<HWND>(id));
        return it == names_.end() ? "?" : it->second;
    }

    // One line a call: "place NAME x,y WxH "TITLE" [owner NAME] [popup] [topmost]",
    // "remove NAME", "activate NAME".
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (const FakeDriver::WindowCall& call : driver().windowCalls) {
            const w16::display::TopLevelWindow& w = call.window;
            std::string name = NameOf(w.id);
            switch (call.kind) {
                case FakeDriver::WindowCall::Remove:
                    out.push_back("remove " + name);
                    continue;
                case FakeDriver::WindowCall::Activate:
                    out.push_back("activate " + name);
                    continue;
                case FakeDriver::WindowCall::Place:
                    break;
            }
            std::string line = "place " + name + " " + std::to_string(w.rect.left) + "," +
                               std::to_string(w.rect.top) + " " +
                               std::to_string(w.rect.right - w.rect.left) + "x" +
                               std::to_string(w.rect.bottom - w.rect.top) + " \"" + w.title + "\"";
            if (w.owner)
                line += " owner " + NameOf(w.owner);
            if (w.popup)
                line += " popup";
            if (w.topmost)
                line += " topmost";
            out.push_back(line);
        }
        return out;
    }

    void ClearCalls() { driver().windowCalls.clear(); }

  private:
    std::vector<BYTE> bytes_;
    w16::kernel::ResourceEntry entries_[1];
    w16::kernel::ModuleImage image_;
    HINSTANCE instance_ = 0;
    std::map<HWND, std::string> names_;
};

NativeWindowTest* current = nullptr;

HWND NativeWindowTest::MakeMain() {
    current = this;
    HWND main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, "Main");
    Name(main, "main");
    return main;
}

// Once running, the dialog moves, takes a new caption, hides and ends.
BOOL CALLBACK MovingDialog(HWND dlg, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            current->Name(dlg, "dialog");
            PostMessage(dlg, WM_USER, 0, 0);
            return TRUE;
        case WM_USER: {
            RECT r;
            GetWindowRect(dlg, &r);
            MoveWindow(dlg, 50, 60, r.right - r.left, r.bottom - r.top, TRUE);
            SetWindowText(dlg, "Renamed");
            ShowWindow(dlg, SW_HIDE);
            EndDialog(dlg, 1);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Names the dialog for the record, then ends it.
BOOL CALLBACK EndingDialog(HWND dlg, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        current->Name(dlg, "dialog");
        PostMessage(dlg, WM_USER, 0, 0);
        return TRUE;
    }
    if (message == WM_USER)
        EndDialog(dlg, 1);
    return FALSE;
}

TEST_F(NativeWindowTest, DialogWithOwnerIsPlacedMovedRetitledAndRemoved) {
    HWND main = MakeMain();
    EXPECT_EQ(RunDialog(main, MovingDialog), 1);
    // 160 x 80 dialog units of MS Sans Serif 8 (7 x 13 base units) with the dialog frame
    // and the caption, its client area at 20, 20 in the owner's. Hidden, it gives the
    // activation to nobody, its owner being disabled still.
    std::vector<std::string> expected{
        "place main 10,10 300x200 \"Main\"",
        "activate main",
        "place dialog 45,42 288x157 \"Options\" owner main popup",
        "activate dialog",
        "place dialog 50,60 288x157 \"Options\" owner main popup",
        "place dialog 50,60 288x157 \"Renamed\" owner main popup",
        "remove dialog",
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(NativeWindowTest, DialogDestroyedWhileShownIsRemovedAfterItsOwnerIsActivated) {
    HWND main = MakeMain();
    ClearCalls();
    EXPECT_EQ(RunDialog(main, EndingDialog), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "place dialog 45,42 288x157 \"Options\" owner main popup",
                           "activate dialog",
                           "activate main",
                           "remove dialog",
                       }));
}

TEST_F(NativeWindowTest, MessageBoxIsToldWithItsOwner) {
    HWND main = MakeMain();
    ClearCalls();
    driver().Key(VK_RETURN);
    EXPECT_EQ(MessageBox(main, "Text", "Caption", MB_OK), IDOK);
    std::vector<FakeDriver::WindowCall>& calls = driver().windowCalls;
    ASSERT_EQ(calls.size(), 4u);
    Name(static_cast<HWND>(calls[0].window.id), "box");
    EXPECT_EQ(calls[0].kind, FakeDriver::WindowCall::Place);
    EXPECT_EQ(calls[0].window.title, "Caption");
    EXPECT_EQ(calls[0].window.owner, main);
    EXPECT_EQ(Calls()[1], "activate box");
    EXPECT_EQ(Calls()[2], "activate main");
    EXPECT_EQ(Calls()[3], "remove box");
}

// Children, hidden windows and changes that change nothing are never told; a window
// moved while hidden is placed where it then stands when it shows again.
TEST_F(NativeWindowTest, OnlyChangesOfVisibleTopLevelWindowsAreTold) {
    HWND main = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, 0, 0, "Main");
    Name(main, "main");
    HWND child = Make(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, main);
    HWND hidden = Make(WS_POPUP, 0, 0, 50, 50, main, WS_EX_TOPMOST, "Hidden");
    Name(hidden, "hidden");
    ClearCalls();
    MoveWindow(child, 8, 8, 30, 30, TRUE);
    SetWindowText(child, "child");
    MoveWindow(hidden, 100, 100, 60, 60, TRUE);
    SetWindowText(hidden, "Later");
    MoveWindow(main, 0, 0, 200, 100, TRUE);  // where it is
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowText(main, "Main");
    EXPECT_TRUE(Calls().empty());

    ShowWindow(hidden, SW_SHOWNA);
    ShowWindow(hidden, SW_HIDE);
    ShowWindow(hidden, SW_HIDE);
    DestroyWindow(hidden);
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(main);
    std::vector<std::string> expected{
        "place hidden 100,100 60x60 \"Later\" owner main popup topmost",
        "remove hidden",
        "place main 0,0 200x100 \"Main\" popup topmost",
        "remove main",
    };
    EXPECT_EQ(Calls(), expected);
}

// What the window system reports of a native window, as the driver delivers it.
w16::display::InputEvent FromWindowSystem(w16::display::InputKind kind, HWND hwnd, POINT at = {}) {
    return w16::display::InputEvent{.kind = kind, .position = at, .window = hwnd};
}

// A move the window system made is the window's, in SetWindowPos's messages, and is not
// told back; what the window changes of it is.
TEST_F(NativeWindowTest, MoveOfTheWindowSystemMovesTheWindowWithoutAnEcho) {
    HWND main = MakeMain();
    ClearCalls();
    ClearLog();
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowMoved, main, {100, 120}));
    Pump();
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(Only({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, main),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(Of(WM_MOVE).back().lParam, MAKELPARAM(100 + 4, 120 + 4 + 19));  // the client's
    EXPECT_TRUE(Calls().empty());

    answer = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(l)->y =
                std::max<int16_t>(0, reinterpret_cast<WINDOWPOS*>(l)->y);
        return std::nullopt;
    };
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowMoved, main, {30, -40}));
    // Windows the platform does not show are no one's to move.
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowMoved, 0x7777, {1, 1}));
    Pump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"place main 30,0 300x200 \"Main\""}));
}

// The focus the window system gives is the activation, in the system's order of messages,
// and is not told back.
TEST_F(NativeWindowTest, FocusOfTheWindowSystemActivatesTheWindow) {
    HWND main = MakeMain();
    HWND other = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 10, 100, 100, 0, 0, "Other");
    Name(other, "other");
    ASSERT_EQ(GetActiveWindow(), other);
    ClearCalls();
    ClearLog();
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowActivated, main));
    Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    std::vector<std::pair<HWND, UINT>> expected{{other, WM_NCACTIVATE}, {other, WM_ACTIVATE},
                                                {main, WM_NCACTIVATE},  {main, WM_ACTIVATE},
                                                {other, WM_KILLFOCUS},  {main, WM_SETFOCUS}};
    EXPECT_EQ(Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}), expected);
    EXPECT_TRUE(Calls().empty());
}

// A window kept disabled by the pop-up it owns gives the activation to that pop-up, and the
// window system's focus goes there; so does a refused activation go back where it was.
TEST_F(NativeWindowTest, FocusOnADisabledOwnerOrARefusedOneGoesBackToTheActiveWindow) {
    HWND main = MakeMain();
    HWND popup = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 80, main, 0, "Popup");
    Name(popup, "popup");
    HWND other = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 10, 100, 100, 0, 0, "Other");
    Name(other, "other");
    EnableWindow(main, FALSE);
    ClearCalls();
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowActivated, main));
    Pump();
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"activate popup"}));

    // Again, with the pop-up active already: only the focus goes back to it.
    ClearCalls();
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowActivated, main));
    Pump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"activate popup"}));

    answer = [&](HWND hwnd, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == popup && m == WM_NCACTIVATE && !w)
            return 0;  // keeps the activation
        return std::nullopt;
    };
    ClearCalls();
    driver().Queue(FromWindowSystem(w16::display::InputKind::WindowActivated, other));
    Pump();
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"activate popup"}));
}

// A close request is the Close command of the window it names, or of the active window;
// a window that a modal dialog keeps disabled takes none.
TEST_F(NativeWindowTest, CloseRequestIsTheCloseCommandOfItsWindow) {
    HWND main = MakeMain();
    HWND popup = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 80, main, 0, "Popup");
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_SYSCOMMAND)
            return 0;  // closes nothing
        return std::nullopt;
    };
    auto closed = [&] {
        std::vector<HWND> out;
        for (const Logged& l : Of(WM_SYSCOMMAND)) {
            if (l.wParam == SC_CLOSE)
                out.push_back(l.hwnd);
        }
        return out;
    };
    ClearLog();
    driver().Queue(FromWindowSystem(w16::display::InputKind::CloseRequest, main));
    driver().Queue(FromWindowSystem(w16::display::InputKind::CloseRequest, 0));
    Pump();
    EXPECT_EQ(closed(), (std::vector<HWND>{main, popup}));
    EnableWindow(main, FALSE);
    ClearLog();
    driver().Queue(FromWindowSystem(w16::display::InputKind::CloseRequest, main));
    driver().Queue(FromWindowSystem(w16::display::InputKind::CloseRequest, 0x7777));
    Pump();
    EXPECT_TRUE(closed().empty());
}

}  // namespace
}  // namespace w16test
