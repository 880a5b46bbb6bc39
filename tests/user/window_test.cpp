// Classes and windows: creation and destruction in the system's order of messages, the
// tree, window words, text and subclassing.
#include "user_fixture.h"

namespace w16test {
namespace {

using WindowTest = UserTest;

// The tests drive the windowing calls directly and compare both the return values and the messages
// that reach the logging procedure. Most make windows with Make, clear the log once creation is
// over, perform one operation and then filter the log, since unfiltered message lists would tie
// them to unrelated traffic. Where a window must refuse or alter something, the test sets answer
// before the call that triggers it. Expected lists are exact in order and number, so a repeated or
// missing message fails as surely as a misplaced one.
TEST_F(WindowTest, VisibleOverlappedWindowGetsCreationMessagesInOrder) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, 0, 0, "Main");
    ASSERT_NE(hwnd, 0);
    std::vector<UINT> expected{
        WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,      WM_SIZE,
        WM_MOVE,          WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
        WM_ACTIVATE,      WM_SETFOCUS,   WM_WINDOWPOSCHANGED};
    EXPECT_EQ(Only({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                    WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                    WM_SETFOCUS, WM_WINDOWPOSCHANGED}),
              expected);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    char text[16];
    EXPECT_EQ(GetWindowText(hwnd, text, sizeof text), 4);
    EXPECT_STREQ(text, "Main");
    // WM_SIZE carries the client size: the window less a 4-pixel sizing frame and the caption.
    auto size = Of(WM_SIZE).front();
    // Two 4-pixel edges leave 192 of the 200 pixels across; the height also loses a 19-pixel
    // caption, so 150 becomes 123.
    EXPECT_EQ(LOWORD(size.lParam), 200 - 8);
    EXPECT_EQ(HIWORD(size.lParam), 150 - 8 - 19);
}

TEST_F(WindowTest, MovingGoesThroughWindowPosChangingAndItsDefaultSendsSizeAndMove) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The answer edits the caller's WINDOWPOS in place and returns nothing, so DefWindowProc still
    // runs. Returning a value here would cut off the default handling of this message.
    answer = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(l)->cx = 60;  // no wider than 60
        return std::nullopt;
    };
    // Creation has already logged a WM_SIZE and a WM_MOVE, and front() below would pick those up
    // instead of the ones from the move.
    ClearLog();
    MoveWindow(hwnd, 5, 6, 80, 40, TRUE);
    RECT r;
    GetWindowRect(hwnd, &r);
    // The move asked for 80 by 40; the answer cut the width to 60 and left the height alone.
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 40);
    EXPECT_EQ(Only({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE,
                                 WM_MOVE}));
    // A popup without a frame has a client area as large as the window, so WM_SIZE carries the
    // clamped 60 by 40 and WM_MOVE the requested origin.
    EXPECT_EQ(Of(WM_SIZE).front().lParam, MAKELPARAM(60, 40));
    EXPECT_EQ(Of(WM_MOVE).front().lParam, MAKELPARAM(5, 6));
    ClearLog();
    // The size asked for is the clamped one from before, so the answer's 60 changes nothing and
    // position and size both match the current ones.
    MoveWindow(hwnd, 5, 6, 60, 40, TRUE);  // no change: no WM_SIZE, no WM_MOVE
    EXPECT_TRUE(Only({WM_SIZE, WM_MOVE}).empty());
}

// Without WS_VISIBLE the popup is created but neither shown nor activated, which is why there is
// no WM_SHOWWINDOW and no active window afterwards. With no frame or caption to subtract, the
// client rectangle equals the full 640 by 480.
TEST_F(WindowTest, PopupWithoutFrameHasNoMinMaxQueryAndFullClientArea) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 640, 480, 0, WS_EX_TOPMOST);
    EXPECT_TRUE(Of(WM_GETMINMAXINFO).empty());
    EXPECT_TRUE(Of(WM_SHOWWINDOW).empty());
    RECT r;
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(WindowTest, CreateReturningMinusOneFailsAndDestroys) {
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Refusal at WM_CREATE is -1, unlike WM_NCCREATE, where 0 refuses. By now the window has
        // passed its non-client creation, so it gets the full pair of destruction messages.
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    EXPECT_EQ(Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10), 0);
    // WM_SHOWWINDOW is in the filter only to prove its absence: the window asked for WS_VISIBLE
    // but must fail before it is ever shown.
    auto after = Only({WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_SHOWWINDOW});
    EXPECT_EQ(after, (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    // An empty report shows that the failed creation left nothing registered with the user state.
    std::vector<std::string> live;
    w16::System::Current().user().ReportLive(live);
    EXPECT_TRUE(live.empty());
}

TEST_F(WindowTest, NcCreateRefusalGivesOnlyNcDestroy) {
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Refusing this early means WM_CREATE is never sent, so there is no WM_DESTROY to match
        // it; WM_NCDESTROY still comes, so a procedure can release what it set up.
        if (m == WM_NCCREATE)
            return 0;
        return std::nullopt;
    };
    EXPECT_EQ(Make(WS_POPUP, 0, 0, 10, 10), 0);
    EXPECT_EQ(Only({WM_CREATE, WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_NCDESTROY}));
}

// The owned popup goes completely, both messages, before its owner starts. Within the tree
// WM_DESTROY runs from the top down, main then a then b, while WM_NCDESTROY runs from the bottom
// up, a then b then main. A parent can therefore still reach its children in WM_DESTROY, and
// outlives them until its own WM_NCDESTROY.
TEST_F(WindowTest, DestroyGoesOwnedFirstThenParentBeforeChildrenAndNcDestroyChildrenFirst) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 0, "", 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, main, 0, "", 2);
    HWND owned = Make(WS_POPUP | WS_VISIBLE, 50, 50, 50, 50, main);
    ClearLog();
    EXPECT_TRUE(DestroyWindow(main));
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {main, WM_DESTROY}, {a, WM_DESTROY},
        {b, WM_DESTROY},     {a, WM_NCDESTROY},     {b, WM_NCDESTROY},  {main, WM_NCDESTROY}};
    EXPECT_EQ(Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND h : {main, a, b, owned}) EXPECT_FALSE(IsWindow(h));
    // The owned popup was created last and visible, so activation could have passed to main on the
    // way; once main is gone too, neither activation nor focus may name a dead window.
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, DestroyingTheActiveWindowActivatesTheOwnerAndKillsItsTimers) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND popup = Make(WS_POPUP | WS_VISIBLE, 50, 50, 50, 50, main);
    // Creating a visible popup activates it, and the rest of the test depends on that: destroying
    // an inactive window would not need to hand activation back to the owner.
    ASSERT_EQ(GetActiveWindow(), popup);
    SetTimer(popup, 7, 100, nullptr);
    ClearLog();
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    // Hidden and deactivated before WM_DESTROY.
    EXPECT_EQ(Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_DESTROY}),
              (std::vector<std::pair<HWND, UINT>>{{popup, WM_NCACTIVATE},
                                                  {popup, WM_ACTIVATE},
                                                  {main, WM_NCACTIVATE},
                                                  {main, WM_ACTIVATE},
                                                  {popup, WM_DESTROY}}));
    // The timer went with its window, so there is nothing left to kill and the call reports
    // failure.
    EXPECT_FALSE(KillTimer(popup, 7));
    // With the owner gone as well, nothing may remain live, the timer included.
    DestroyWindow(main);
    std::vector<std::string> live;
    w16::System::Current().user().ReportLive(live);
    EXPECT_TRUE(live.empty());
}

TEST_F(WindowTest, ClassNamesIgnoreCaseAndBelongToTheirInstance) {
    WNDCLASS wc{};
    wc.lpfnWndProc = LogProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "logwindow";
    EXPECT_EQ(RegisterClass(&wc), 0);  // taken, whatever the case
    // The instance is part of a class's identity, so the same name can be registered again under a
    // different one.
    wc.hInstance = kInstance + 0x10;
    EXPECT_NE(RegisterClass(&wc), 0);  // another instance's own class
    WNDCLASS info{};
    EXPECT_TRUE(GetClassInfo(kInstance, "LOGWINDOW", &info));
    // The brush tells the two classes apart: the fixture's has COLOR_WINDOW + 1, while the one
    // just registered left it at 0. The lookup must therefore have gone by instance.
    EXPECT_EQ(info.hbrBackground, COLOR_WINDOW + 1);
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    char name[32];
    // The name comes back as it was registered, nine characters in its own case, not as it was
    // spelled in the lookup.
    EXPECT_EQ(GetClassName(hwnd, name, sizeof name), 9);
    EXPECT_STREQ(name, "LogWindow");
    EXPECT_FALSE(UnregisterClass("LogWindow", kInstance));  // a window of it lives
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass("LogWindow", kInstance));
    // Once the class is unregistered, creation by its name fails.
    EXPECT_EQ(Make(WS_POPUP, 0, 0, 10, 10), 0);
}

// The dialog manager's classes are system classes from start-up: a control can be made
// before any dialog, message box or help window exists, and no global class of the
// program can take their names.
TEST_F(WindowTest, DialogManagerClassesExistFromStartUp) {
    // Mixed case in the list checks that the lookup ignores case for system classes too.
    for (const char* name : {"#32770", "BUTTON", "edit", "Static", "#32768", "W16Help"}) {
        WNDCLASS info{};
        EXPECT_TRUE(GetClassInfo(kInstance, name, &info)) << name;
        EXPECT_NE(info.lpfnWndProc, nullptr) << name;
    }
    HWND parent = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND button = CreateWindow("BUTTON", "&Go", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 4, 4, 80,
                               20, parent, 0, kInstance, nullptr);
    ASSERT_NE(button, 0);
    // The check state survives a round trip through the control's own procedure, so the class is
    // working and not merely registered.
    SendMessage(button, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), 1);
    HWND edit = CreateWindow("EDIT", "abc", WS_CHILD | WS_VISIBLE, 4, 30, 80, 20, parent, 0,
                             kInstance, nullptr);
    ASSERT_NE(edit, 0);
    EXPECT_EQ(GetWindowTextLength(edit), 3);
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = LogProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "Button";
    // Only case separates this name from the system's BUTTON, so a global registration collides
    // with it.
    EXPECT_EQ(RegisterClass(&wc), 0);
    DestroyWindow(parent);
}

TEST_F(WindowTest, RegisteredMessagesAreSharedByNameWithoutCase) {
    UINT help = RegisterWindowMessage("Screen Saver.Grallix");
    // Registered messages lie from 0xC000 up, clear of WM_USER and the system's own numbers.
    EXPECT_GE(help, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("screen saver.grallix"), help);
    EXPECT_NE(RegisterWindowMessage("Other"), help);
    // An empty or null name gets 0, which is the failure result and no message number.
    EXPECT_EQ(RegisterWindowMessage(""), 0);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0);
}

TEST_F(WindowTest, WindowWordsNameParentOwnerIdAndInstance) {
    // The main window sits at the screen origin, so its client and screen coordinates agree in the
    // checks below.
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND child = Make(WS_CHILD, 5, 5, 10, 10, main, 0, "", 107);
    HWND popup = Make(WS_POPUP, 0, 0, 10, 10, child);  // owned by the child's top-level window
    EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), main);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 107);
    EXPECT_EQ(GetWindowWord(child, GWW_HINSTANCE), kInstance);
    // The popup was given the child as parent, but ownership climbs to the top-level window, so
    // both GWW_HWNDPARENT and GetParent name main.
    EXPECT_EQ(GetWindowWord(popup, GWW_HWNDPARENT), main);
    EXPECT_EQ(GetParent(popup), main);
    EXPECT_EQ(GetParent(main), 0);
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLong(main, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(IsChild(main, child));
    // An owned window is not a descendant: ownership shows through GW_OWNER and plays no part in
    // IsChild.
    EXPECT_FALSE(IsChild(main, popup));
    EXPECT_EQ(GetWindow(main, GW_CHILD), child);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), main);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 5);
    // The child's origin maps to x = 5 on the screen. Going back through main, whose origin is 0,
    // subtracts nothing and leaves 5.
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 5);
    ScreenToClient(main, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(FindWindow("logwindow", nullptr), popup);  // the top of the z-order first
    EXPECT_EQ(GetWindowWord(0x7FF6, GWW_ID), 0);         // no such window
}

// Its 42 for WM_USER marks which procedure ran, since LogProc passes that message to DefWindowProc
// when no answer is set.
LRESULT CALLBACK AnswerProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
    return m == WM_USER ? 42 : DefWindowProc(hwnd, m, w, l);
}

// Host addresses do not fit in a LONG: GWL_WNDPROC hands out values that stand for them,
// which SetWindowLong and CallWindowProc take back.
TEST_F(WindowTest, WindowProcedureWordsTravelBetweenWindowsAndCallWindowProc) {
    WNDCLASS wc{};
    wc.lpfnWndProc = AnswerProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "Answer";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND answering = CreateWindow("Answer", "", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr);
    HWND logging = Make(WS_POPUP, 0, 0, 1, 1);
    // The logging window takes over the other window's procedure by value alone; old keeps the
    // value that stands for LogProc.
    LONG old = SetWindowLong(logging, GWL_WNDPROC, GetWindowLong(answering, GWL_WNDPROC));
    EXPECT_EQ(SendMessage(logging, WM_USER, 0, 0), 42);
    ClearLog();
    // Called through the old value, LogProc runs although the window is now subclassed. The log
    // was just cleared, so the single entry can only come from this call.
    CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<intptr_t>(old)), logging, WM_USER + 5, 0,
                   0);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_USER + 5}));
    // A plain function pointer works here as well as a value handed out by GetWindowLong.
    EXPECT_EQ(CallWindowProc(AnswerProc, logging, WM_USER, 0, 0), 42);
}

TEST_F(WindowTest, TextTravelsThroughSetTextAndGetText) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10, 0, 0, "Start");
    SetWindowText(hwnd, "Grallix");
    EXPECT_EQ(GetWindowTextLength(hwnd), 7);
    char small[4];
    // Four bytes hold three characters and the terminator, so the text is cut to "Gra" and the
    // count leaves the terminator out.
    EXPECT_EQ(GetWindowText(hwnd, small, sizeof small), 3);
    EXPECT_STREQ(small, "Gra");
    // The caption given at creation does not travel as WM_SETTEXT, so only the SetWindowText call
    // is counted.
    EXPECT_EQ(Of(WM_SETTEXT).size(), 1u);
}

}  // namespace
}  // namespace w16test

namespace w16test {
namespace {

// Built on first use and kept until the program exits, because the trace path is needed before the
// fixture's own members exist.
TempDir& TraceDir() {
    static TempDir dir;
    return dir;
}

w16::Settings Traced() {
    w16::Settings s = TestSettings("");
    s.trace = TraceDir().File("trace.txt");
    // Removes what an earlier test may have left, so the text read back belongs to this run. A
    // missing file is no error here.
    std::remove(s.trace.c_str());
    return s;
}

class TracedWindowTest : public UserTest {
  protected:
    // Traced() runs before the base class is constructed, so the system starts with the trace path
    // already set.
    TracedWindowTest() : UserTest(Traced()) {}
    std::string TraceText() {
        std::FILE* f = std::fopen(TraceDir().File("trace.txt").c_str(), "r");
        std::string text;
        // c is an int so that EOF stays distinct from every byte value. If the file cannot be
        // opened the loop never starts and the text is empty.
        for (int c; f && (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        if (f)
            std::fclose(f);
        return text;
    }
};

TEST_F(TracedWindowTest, TopLevelWindowsAndBeepsAreTraced) {
    HWND main = Make(WS_POPUP, 0, 0, 10, 10, 0, 0, "Saver");
    // A child window must leave no line: its caption is absent from the expected trace, both when
    // it is made and when it goes down with its parent.
    Make(WS_CHILD, 0, 0, 5, 5, main, 0, "secret");
    MessageBeep(0);
    DestroyWindow(main);
    EXPECT_EQ(TraceText(),
              "0 window created LogWindow \"Saver\"\n0 message beep 0\n"
              "0 window destroyed LogWindow \"Saver\"\n");
}

// The two queries differ on purpose. WindowFromPoint skips the disabled child at (10, 10) and the
// hidden one at (60, 10) and answers main; ChildWindowFromPoint returns each of them. Its point
// (60, 80) lies below both children but inside main, so the parent itself is the answer, while
// (160, 80) is outside main and gives 0.
TEST_F(WindowTest, PointQueriesPassOverHiddenAndDisabledChildren) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 50, 50, main);
    HWND hidden = Make(WS_CHILD, 50, 0, 50, 50, main);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), main);
    EXPECT_EQ(WindowFromPoint(POINT{60, 10}), main);
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), GetDesktopWindow());
    EXPECT_EQ(ChildWindowFromPoint(main, POINT{10, 10}), disabled);
    EXPECT_EQ(ChildWindowFromPoint(main, POINT{60, 10}), hidden);
    EXPECT_EQ(ChildWindowFromPoint(main, POINT{60, 80}), main);
    EXPECT_EQ(ChildWindowFromPoint(main, POINT{160, 80}), 0);
}

}  // namespace
}  // namespace w16test

namespace w16test {
namespace {

// Handles that are no window, null records and integer names give the failure result and
// touch nothing.
TEST_F(WindowTest, BadHandlesAndPointersGiveFailureResults) {
    for (HWND h : {HWND{0x7FF6}, HWND{0x0014}}) {
        // Filled with nonzero values so that the zero checked below proves GetClientRect cleared
        // the record for a bad handle.
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_EQ(SetFocus(h), 0);
        EXPECT_FALSE(SetWindowPos(h, 0, 0, 0, 1, 1, 0));
        GetClientRect(h, &r);
        EXPECT_EQ(r.right, 0);
        EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
        EXPECT_EQ(GetDC(h), 0);
        EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
    }
    // The desktop is a window, but not one a task may move, show, activate or destroy.
    HWND desktop = GetDesktopWindow();
    EXPECT_FALSE(DestroyWindow(desktop));
    EXPECT_EQ(SetFocus(desktop), 0);
    EXPECT_EQ(SetActiveWindow(desktop), 0);
    EXPECT_FALSE(SetWindowPos(desktop, 0, 0, 0, 1, 1, 0));
    EXPECT_FALSE(ShowWindow(desktop, SW_HIDE));
    EXPECT_TRUE(IsWindowVisible(desktop));
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(BeginPaint(hwnd, nullptr), 0);
    EXPECT_EQ(GetWindowText(hwnd, nullptr, 10), 0);
    EXPECT_EQ(GetWindowLong(hwnd, 0), 0);  // no extra bytes
    // Offset 100 lies beyond the window's extra bytes, of which this class has none.
    EXPECT_EQ(SetWindowWord(hwnd, 100, 1), 0);
    EXPECT_EQ(CreateWindow(nullptr, "", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr), 0);
    EXPECT_EQ(CreateWindow(MAKEINTATOM(0x1234), "", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr),
              0);
    // A child window needs a parent; with 0 given, creation fails even though the class exists.
    EXPECT_EQ(CreateWindow(kClass, "", WS_CHILD, 0, 0, 1, 1, 0, 0, kInstance, nullptr), 0);
    EXPECT_EQ(FindWindow(MAKEINTATOM(0x1234), nullptr), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);
    WNDCLASS noName{};
    noName.lpfnWndProc = LogProc;
    EXPECT_EQ(RegisterClass(&noName), 0);
    // False is also what WM_QUIT yields, so a message loop given a null record ends instead of
    // spinning.
    EXPECT_FALSE(GetMessage(nullptr, 0, 0, 0));
    EXPECT_EQ(DispatchMessage(nullptr), 0);
    EXPECT_FALSE(CallMsgFilter(nullptr, 0));
    EXPECT_EQ(DefHookProc(0, 0, 0, nullptr), 0);
    EXPECT_EQ(SetWindowsHook(99, nullptr), nullptr);
    EXPECT_EQ(CallWindowProc(nullptr, hwnd, WM_USER, 0, 0), 0);
    // An integer name is a small number in a pointer's place. It must not be read as an address,
    // and the window's text stays empty.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(5)));
    EXPECT_EQ(GetWindowTextLength(hwnd), 0);
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(GetSystemMetrics(-3), 0);
}

}  // namespace
}  // namespace w16test
