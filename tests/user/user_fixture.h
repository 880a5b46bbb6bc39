// The fixture of USER's tests: a fresh platform on the fake driver, a window class whose
// procedure logs every message it gets, and helpers to run the queue.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "display/display.h"
#include "support/fake_driver.h"
#include "system.h"
#include "user/user_state.h"
#include "support/test_system.h"
#include "windows.h"

namespace w16test {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UserTest : public ::testing::Test {
  protected:
    static constexpr HINSTANCE kInstance = 0x0012;
    static constexpr const char* kClass = "LogWindow";

    explicit UserTest(w16::Settings settings = TestSettings(""));
    ~UserTest() override;

    FakeDriver& driver() { return *driver_; }
    w16::display::Screen& screen() { return system_->display().screen(); }
    uint32_t Pixel(int x, int y) { return screen().Row(y)[x] & 0xFFFFFF; }

    // A window of the logging class.
    HWND Make(DWORD style, int x, int y, int cx, int cy, HWND parent = 0, DWORD exStyle = 0,
              const char* caption = "", WORD id = 0);

    // The messages logged so far, optionally only those of one window or a set of numbers.
    std::vector<UINT> Messages(HWND hwnd = 0) const;
    std::vector<UINT> Only(std::initializer_list<UINT> wanted, HWND hwnd = 0) const;
    std::vector<Logged> Of(UINT message) const;
    // (window, message) pairs in the order logged, for the given messages.
    std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> wanted) const;
    void ClearLog() { log_.clear(); }

    // Retrieves and dispatches every message there is, without waiting.
    void Pump();
    // Dispatches messages until `done` or the run ends; the virtual clock moves as needed.
    void RunUntil(const std::function<bool()>& done);

    // Answers a message for the logging windows instead of DefWindowProc.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

    static LRESULT CALLBACK LogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    TempDir dir_;
    FakeDriver* driver_ = nullptr;
    std::unique_ptr<w16::System> system_;
    std::vector<Logged> log_;
    static UserTest* current_;
};

}  // namespace w16test
