// Messages: the queue's order, TranslateMessage's characters, hooks and their chain, the
// modal loop, the caret, and what is left alive.
#include "display/keys.h"
#include "user/message.h"
#include "user_fixture.h"

namespace w16test {
namespace {

using MessageTest = UserTest;
using w16::display::InputEvent;
using w16::display::InputKind;

struct CharCase {
    std::vector<WORD> held;  // keys held down while `key` is pressed
    WORD key;
    UINT message;  // WM_CHAR or WM_SYSCHAR; 0 for no character
    WPARAM character;
};

TEST_F(MessageTest, TranslateMessageTypesTheUsLayout) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    const CharCase cases[] = {
        {{}, 'A', WM_CHAR, 'a'},
        {{VK_SHIFT}, 'A', WM_CHAR, 'A'},
        {{VK_SHIFT}, '1', WM_CHAR, '!'},
        {{}, VK_OEM_1, WM_CHAR, ';'},
        {{VK_SHIFT}, VK_OEM_7, WM_CHAR, '"'},
        {{VK_CONTROL}, 'C', WM_CHAR, 0x03},
        {{}, VK_RETURN, WM_CHAR, '\r'},
        {{}, VK_BACK, WM_CHAR, '\b'},
        {{}, VK_SPACE, WM_CHAR, ' '},
        {{VK_MENU}, 'F', WM_SYSCHAR, 'f'},
        {{}, VK_F1, 0, 0},
        {{}, VK_LEFT, 0, 0},
    };
    for (const CharCase& c : cases) {
        for (WORD k : c.held) driver().KeyDown(k);
        driver().Key(c.key);
        for (WORD k : c.held) driver().KeyUp(k);
        ClearLog();
        Pump();
        auto chars = Only({WM_CHAR, WM_SYSCHAR}, hwnd);
        if (!c.message) {
            EXPECT_TRUE(chars.empty()) << c.key;
            continue;
        }
        ASSERT_EQ(chars.size(), 1u) << c.key;
        EXPECT_EQ(chars.front(), c.message) << c.key;
        EXPECT_EQ(Of(c.message).front().wParam, c.character) << c.key;
    }
    // Caps Lock turns letters to capitals, and comes before the key up.
    driver().Key(VK_CAPITAL);
    driver().Key('Q');
    ClearLog();
    Pump();
    EXPECT_EQ(Of(WM_CHAR).front().wParam, 'Q');
    EXPECT_EQ(Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}, hwnd).back(), UINT{WM_KEYUP});
    EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
    EXPECT_FALSE(GetKeyState('Q') & 0x8000);
}

struct TypedCase {
    std::vector<WORD> held;
    WORD key;
    std::optional<std::string> typed;  // what the driver says the press typed
    std::vector<std::pair<UINT, WPARAM>> characters;
};

// A driver that knows the user's layout says what a key typed; that replaces the US
// layout's guess, once, and keeps only the key's control characters when it typed nothing.
TEST_F(MessageTest, TranslateMessageTypesWhatTheDriverSaysAKeyTyped) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(hwnd);
    const TypedCase cases[] = {
        {{}, w16::display::kVkUnassigned, "\xE9", {{WM_CHAR, 0xE9}}},  // é on its own key
        {{}, '2', "\xE9", {{WM_CHAR, 0xE9}}},                          // not also a '2'
        {{}, 'E', "\x80\xFC", {{WM_CHAR, 0x80}, {WM_CHAR, 0xFC}}},     // an input method's
        {{}, VK_OEM_7, "", {}},                                        // a dead key
        {{}, VK_RETURN, "", {{WM_CHAR, '\r'}}},
        {{VK_CONTROL}, 'C', "", {{WM_CHAR, 0x03}}},
        {{}, w16::display::kVkUnassigned, std::string(1, w16::display::kUntypable), {}},
        {{VK_MENU}, 'F', "f", {{WM_SYSCHAR, 'f'}}},   // a mnemonic
        {{VK_MENU}, 'E', "\x80", {{WM_CHAR, 0x80}}},  // AltGr+E on a German layout
        {{}, 'A', std::nullopt, {{WM_CHAR, 'a'}}},    // unknown: the US layout's
    };
    for (const TypedCase& c : cases) {
        for (WORD k : c.held) driver().KeyDown(k);
        driver().Queue(InputEvent{InputKind::KeyDown, c.key, {}, {}, c.typed});
        driver().KeyUp(c.key);
        for (WORD k : c.held) driver().KeyUp(k);
        ClearLog();
        Pump();
        std::vector<std::pair<UINT, WPARAM>> got;
        for (UINT m : {WM_CHAR, WM_SYSCHAR}) {
            for (const Logged& l : Of(m)) got.emplace_back(m, l.wParam);
        }
        EXPECT_EQ(got, c.characters) << c.key << " " << c.typed.value_or("(unknown)");
    }
    // Text with no key of its own goes to the focus; a key-down the program posts itself
    // is translated by the US layout.
    driver().Queue(InputEvent{InputKind::Text, 0, {}, {}, "\xFC!"});
    ClearLog();
    Pump();
    ASSERT_EQ(Of(WM_CHAR).size(), 2u);
    EXPECT_EQ(Of(WM_CHAR)[0].wParam, 0xFC);
    EXPECT_EQ(Of(WM_CHAR)[1].wParam, '!');
    MSG copy{hwnd, WM_KEYDOWN, '2', 1, GetTickCount(), {}};
    ClearLog();
    TranslateMessage(&copy);
    Pump();
    ASSERT_EQ(Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(Of(WM_CHAR)[0].wParam, '2');
    // With the focus nowhere, keys are the system's, and so are their characters.
    SetFocus(0);
    driver().Queue(InputEvent{InputKind::KeyDown, w16::display::kVkUnassigned, {}, {}, "\xE9"});
    ClearLog();
    Pump();
    ASSERT_EQ(Of(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(Of(WM_SYSCHAR)[0].wParam, 0xE9);
    EXPECT_TRUE(Of(WM_CHAR).empty());
}

// The keypad's digits and its decimal point type only while Num Lock is on; its four
// operators type in either state. Num Lock toggles at each press.
TEST_F(MessageTest, TranslateMessageTypesTheKeypadByNumLock) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    struct KeypadCase {
        bool numLock;
        WORD key;
        WPARAM character;  // 0 for none
    };
    const KeypadCase cases[] = {
        {false, VK_NUMPAD0, 0},    {false, VK_NUMPAD7, 0},   {false, VK_DECIMAL, 0},
        {false, VK_MULTIPLY, '*'}, {false, VK_ADD, '+'},     {false, VK_SUBTRACT, '-'},
        {false, VK_DIVIDE, '/'},   {true, VK_NUMPAD0, '0'},  {true, VK_NUMPAD5, '5'},
        {true, VK_NUMPAD9, '9'},   {true, VK_DECIMAL, '.'},  {true, VK_MULTIPLY, '*'},
        {true, VK_ADD, '+'},       {true, VK_SUBTRACT, '-'}, {true, VK_DIVIDE, '/'},
        {false, VK_NUMPAD9, 0},
    };
    for (const KeypadCase& c : cases) {
        if (((GetKeyState(VK_NUMLOCK) & 1) != 0) != c.numLock) {
            driver().Key(VK_NUMLOCK);
            Pump();
            ASSERT_EQ((GetKeyState(VK_NUMLOCK) & 1) != 0, c.numLock);
        }
        driver().Key(c.key);
        ClearLog();
        Pump();
        auto chars = Of(WM_CHAR);
        if (!c.character) {
            EXPECT_TRUE(chars.empty()) << "Num Lock " << c.numLock << ", key " << c.key;
            continue;
        }
        ASSERT_EQ(chars.size(), 1u) << "Num Lock " << c.numLock << ", key " << c.key;
        EXPECT_EQ(chars.front().wParam, c.character) << "Num Lock " << c.numLock;
        EXPECT_EQ(chars.front().hwnd, hwnd);
    }
}

TEST_F(MessageTest, PostedMessagesComeFirstThenInputAndQuitEndsGetMessage) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    driver().Key('A');
    PostMessage(hwnd, WM_USER, 1, 2);
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 3);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_FALSE(PostMessage(0x7FF6, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(0x7FF6, WM_USER, 0, 0), 0);
}

HHOOK firstNext = nullptr;
HHOOK secondNext = nullptr;
std::vector<int> hookCalls;

LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
    hookCalls.push_back(1);
    return DefHookProc(code, wParam, lParam, &firstNext);
}

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    hookCalls.push_back(2);
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_F1)
        return 1;
    return DefHookProc(code, wParam, lParam, &secondNext);
}

TEST_F(MessageTest, HooksChainThroughDefHookProc) {
    firstNext = SetWindowsHook(WH_MSGFILTER, FirstHook);
    EXPECT_EQ(firstNext, nullptr);
    secondNext = SetWindowsHook(WH_MSGFILTER, SecondHook);
    EXPECT_EQ(secondNext, FirstHook);
    MSG f1{0, WM_KEYDOWN, VK_F1, 0, 0, {}};
    MSG other{0, WM_KEYDOWN, 'A', 0, 0, {}};
    hookCalls.clear();
    EXPECT_TRUE(CallMsgFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_FALSE(CallMsgFilter(&other, MSGF_DIALOGBOX));
    EXPECT_EQ(hookCalls, (std::vector<int>{2, 2, 1}));
    std::vector<std::string> live;
    w16::System::Current().user().ReportLive(live);
    EXPECT_EQ(live.size(), 2u);
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
    hookCalls.clear();
    CallMsgFilter(&f1, MSGF_DIALOGBOX);
    EXPECT_EQ(hookCalls, (std::vector<int>{1}));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, FirstHook));
}

TEST_F(MessageTest, ModalLoopFiltersEveryMessageAndPassesQuitOn) {
    hookCalls.clear();
    secondNext = SetWindowsHook(WH_MSGFILTER, SecondHook);
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND modal = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner);
    Pump();
    ClearLog();
    driver().Key(VK_F1);
    driver().Key('A', 20);
    bool done = false;
    answer = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYUP && w == 'A')
            done = true;
        return std::nullopt;
    };
    EXPECT_TRUE(w16::user::RunModalLoop(
        owner, [&] { return done; }, MSGF_DIALOGBOX));
    // F1's key-down went to the hook and never reached the window; its key-up did.
    EXPECT_EQ(Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR}, modal),
              (std::vector<UINT>{WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_FALSE(Of(WM_ENTERIDLE).empty());
    EXPECT_EQ(Of(WM_ENTERIDLE).front().hwnd, owner);
    PostQuitMessage(7);
    EXPECT_FALSE(w16::user::RunModalLoop(
        owner, [] { return false; }, MSGF_DIALOGBOX));
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 7);
    UnhookWindowsHook(WH_MSGFILTER, SecondHook);
}

TEST_F(MessageTest, CaretInvertsItsRectangleAndHidesWhilePainting) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    CreateCaret(hwnd, 0, 2, 10);
    SetCaretPos(5, 5);
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);  // hidden until shown
    ShowCaret(hwnd);
    EXPECT_EQ(Pixel(5, 5), 0u);
    EXPECT_EQ(Pixel(7, 5), 0xFFFFFFu);
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(5, 5), 0u);  // painted over, then shown again
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 5);
    DestroyCaret();
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
}

TEST(UserTeardown, NothingIsLeftAliveAfterEverythingIsDestroyed) {
    TestSystem test;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 0x0012;
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    HWND hwnd =
        CreateWindow("Plain", "x", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0x0012, nullptr);
    HWND child = CreateWindow("Plain", "", WS_CHILD, 0, 0, 5, 5, hwnd, 0, 0x0012, nullptr);
    SetTimer(child, 1, 10, nullptr);
    HDC hdc = GetDC(child);
    EXPECT_EQ(test.system().LiveObjects().size(), 4u);  // two windows, a timer, a DC
    ReleaseDC(child, hdc);
    DestroyWindow(hwnd);
    EXPECT_TRUE(test.system().LiveObjects().empty());
}

}  // namespace
}  // namespace w16test
