// The fixture of USER's tests.
#include "user_fixture.h"

#include <algorithm>

#include "kernel/services.h"

namespace w16test {

// Each fixture runs its own system and records what its window class receives. Windows procedures
// are plain functions, so the static LogProc finds the running fixture through current_, which the
// constructor sets and the destructor clears. Tests create windows with Make, drive the queue with
// Pump or RunUntil, then read log_ through queries that return copies in order of arrival.
UserTest* UserTest::current_ = nullptr;

UserTest::UserTest(w16::Settings settings) {
    settings.windowsDir = dir_.path();
    settings.runtimeDir = dir_.path();
    system_ = std::make_unique<w16::System>(std::move(settings), FakeDriver::Maker(driver_));
    current_ = this;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LogProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
}

UserTest::~UserTest() {
    // Cleared first because system_ outlives log_ during member destruction: a late message must
    // not reach the dead log.
    current_ = nullptr;
    system_->SkipExitReport();
}

LRESULT CALLBACK UserTest::LogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (current_) {
        // Logged before the answer runs, so messages sent from inside an answer come after the one
        // that caused them.
        current_->log_.push_back(Logged{hwnd, message, wParam, lParam});
        if (current_->answer) {
            // The optional is tested, not its value, so an answer of 0 still bypasses
            // DefWindowProc.
            if (auto result = current_->answer(hwnd, message, wParam, lParam))
                return *result;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND UserTest::Make(DWORD style, int x, int y, int cx, int cy, HWND parent, DWORD exStyle,
                    const char* caption, WORD id) {
    return CreateWindowEx(exStyle, kClass, caption, style, x, y, cx, cy, parent, id, kInstance,
                          nullptr);
}

std::vector<UINT> UserTest::Messages(HWND hwnd) const {
    std::vector<UINT> out;
    for (const Logged& l : log_) {
        if (!hwnd || l.hwnd == hwnd)
            out.push_back(l.message);
    }
    return out;
}

std::vector<UINT> UserTest::Only(std::initializer_list<UINT> wanted, HWND hwnd) const {
    std::vector<UINT> out;
    for (const Logged& l : log_) {
        if ((!hwnd || l.hwnd == hwnd) &&
            std::find(wanted.begin(), wanted.end(), l.message) != wanted.end())
            out.push_back(l.message);
    }
    return out;
}

std::vector<Logged> UserTest::Of(UINT message) const {
    std::vector<Logged> out;
    for (const Logged& l : log_) {
        if (l.message == message)
            out.push_back(l);
    }
    return out;
}

std::vector<std::pair<HWND, UINT>> UserTest::Sequence(std::initializer_list<UINT> wanted) const {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Logged& l : log_) {
        if (std::find(wanted.begin(), wanted.end(), l.message) != wanted.end())
            out.emplace_back(l.hwnd, l.message);
    }
    return out;
}

void UserTest::Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void UserTest::RunUntil(const std::function<bool()>& done) {
    try {
        MSG msg;
        // The condition comes first: if it already holds, no message is taken. WM_QUIT also ends
        // the loop.
        while (!done() && GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    } catch (const w16::kernel::TaskEnded&) {
    }
}

}  // namespace w16test
