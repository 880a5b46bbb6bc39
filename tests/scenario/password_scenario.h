// What the dialog and password scenarios share: the scrambled form of a typed password,
// a control.ini with protection on, and a run of the configure dialog.
#pragma once

#include <optional>
#include <string>

#include "scenario/scenario.h"
#include "shell/password.h"

namespace w16test {

// A password as the program stores it.
inline std::string Scrambled(const std::string& typed) {
    char buffer[64] = {};
    typed.copy(buffer, sizeof buffer - 1);
    ConvertString(buffer);
    return buffer;
}

// control.ini with protection on, and with the password stored when one is given.
inline std::string ProtectedIni(const std::optional<std::string>& password) {
    std::string ini = "[Screen Saver.Grallix]\nPWProtected=1\n";
    if (password)
        ini += "[ScreenSaver]\nPassword=" + Scrambled(*password) + "\n";
    return ini;
}

// The configure dialog: `input` runs 200 ms after the start, and 100 ms pass after it.
inline Outcome RunConfigure(const std::string& input, const TempDir& windir,
                            const std::string& ini = "") {
    Scenario scenario;
    scenario.args = {"/c"};
    scenario.controlIni = ini;
    scenario.input = "wait 200; " + input + "; wait 100";
    return RunScenario(scenario, windir);
}

}  // namespace w16test
