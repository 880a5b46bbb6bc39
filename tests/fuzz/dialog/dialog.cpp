// Dialog templates, through DialogBoxParam: the bytes of a dialog resource in the 16-bit
// template layout, run as a modal dialog while a short script clicks, tabs and types
// through its controls; the dialog ends itself once the script is used up. An input is
// one byte choosing the script, then the template. Properties: no fault; the dialog ends
// with the value it was ended with, or -1 when it cannot be made; once ended it leaves
// nothing alive.
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_target.h"
#include "kernel/services.h"
#include "windows.h"

namespace {

using w16::kernel::ModuleImage;
using w16::kernel::ResourceEntry;

constexpr WORD kDialogId = 300;
constexpr int kEnded = 7;

// Each ends with two Esc presses, which close a menu that the script may have opened.
const char* const kScripts[] = {
    "wait 60; key Enter; key Space; wait 100; key Esc; key Esc",
    "wait 60; key Tab; type ab1; key Space; key Down; key Tab; key Space; wait 100; key Esc; key "
    "Esc",
    "wait 60; click; move 100 80; click; move 30 30; click; key alt+f4; wait 100; key Esc; key Esc",
    "wait 60; key F1; key shift+tab; key Up; key Home; key End; key Backspace; key alt+c; wait "
    "100; "
    "key Esc; key Esc",
};

DWORD dwEndAt;  // when the dialog ends itself, on the platform's clock

BOOL CALLBACK EndWhenScriptDone(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetTimer(hDlg, 1, 50, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && GetTickCount() >= dwEndAt) {
        KillTimer(hDlg, 1);
        EndDialog(hDlg, kEnded);
        return TRUE;
    }
    return FALSE;
}

void FuzzDialog(const uint8_t* data, std::size_t size) {
    w16fuzz::FuzzInput input(data, size);
    const char* script = kScripts[input.Byte() % std::size(kScripts)];
    std::string bytes = input.Rest();

    w16fuzz::KeptPlatform& platform = w16fuzz::Kept();
    ResourceEntry entries[] = {{{5, nullptr},
                                {kDialogId, nullptr},
                                reinterpret_cast<const BYTE*>(bytes.data()),
                                bytes.size()}};
    ModuleImage image{"FUZZDLG", "", 0, 0, 0x030A, entries, {}};
    HINSTANCE instance = w16::kernel::TheKernel().modules().Load(image);
    FUZZ_CHECK(instance != 0);
    platform.Queue(script, 1000);
    dwEndAt = GetTickCount() + 400;
    try {
        int result = DialogBoxParam(instance, MAKEINTRESOURCE(kDialogId), 0, EndWhenScriptDone, 0);
        FUZZ_CHECK(result == -1 || result == kEnded);
    } catch (const w16::kernel::TaskEnded&) {
        // Still up when the run ended: a loop of its own (a menu opened from the keyboard)
        // can hold an ended dialog, as on the real system. The platform goes with the run.
        w16fuzz::DropKept();
        return;
    }
    w16::kernel::TheKernel().modules().Unload(instance);
    FUZZ_CHECK(platform.NothingNewAlive());
}

}  // namespace

GRALLIX_FUZZ_TARGET(dialog, FuzzDialog)
