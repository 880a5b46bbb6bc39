// The headless driver's input script: steps of virtual time, input and snapshots.
//
// A script is a list of steps separated by ';' or new lines; blanks around a step and
// empty steps are ignored, verbs and key names match without regard to case:
//   wait MS         let MS milliseconds of virtual time pass (0 to 4294967295)
//   key NAME        press and release a key; modifiers join with '+': shift+tab, alt+f4
//   down NAME       press it (modifiers first) and leave it down
//   up NAME         release it (modifiers last)
//   type TEXT       the keys that type TEXT (the rest of the step) on the US layout,
//                   with Shift around each character that needs it; TEXT is UTF-8, and
//                   a character beyond ASCII is the press of kVkUnassigned typing it
//                   (in Windows-1252, or kUntypable where the set lacks it)
//   move X Y        the mouse to a screen point
//   click, rclick, mclick   a left, right or middle button pressed and released where
//                   the mouse is
//   press [BUTTON]  a button (left, right or middle; left when none is named) pressed
//                   where the mouse is, and held: a move while it is down is a drag
//   release [BUTTON]  that button released where the mouse is
//   snapshot PATH   the screen as a PNG file
// Modifiers arrive as their own key events (VK_SHIFT, VK_CONTROL, VK_MENU) around the
// key, as a real keyboard delivers them. A press or click of a button the script holds
// down, and a release of one it does not, are malformed: no mouse sends them, and the
// script's buttons are its own (nothing else presses them), so such a script is wrong as
// written. A button still down at the end of the script stays down. A malformed step is
// refused with its line, its number in the script and the reason; nothing of a malformed
// script runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/driver.h"

namespace w16::display {

enum class StepKind {
    Wait,      // millis of virtual time pass
    Input,     // events arrive, in order, taking no time
    Snapshot,  // the screen is written to path
};

struct ScriptStep {
    StepKind kind = StepKind::Input;
    uint64_t millis = 0;
    // Button events are delivered where the mouse is at the time, not where the script
    // last moved it: the program may have moved the cursor meanwhile.
    std::vector<InputEvent> events;
    std::string path;
};

// The steps of a script, or nullopt with `error` saying where and why it is malformed.
std::optional<std::vector<ScriptStep>> ParseInputScript(std::string_view text, std::string& error);

// The script that W16_INPUT gives: the script itself, or "@FILE" to read it from FILE.
std::optional<std::vector<ScriptStep>> LoadInputScript(const std::string& setting,
                                                       std::string& error);

}  // namespace w16::display
