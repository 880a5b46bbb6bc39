// What task start-up reads before a program runs, as the system that starts programs
// would: the host's way of handing a saver a window, --help and --version, and the
// command line that the program gets.
//
// The hosts (idle daemons, lock screens, settings previews) give a saver its window
// through XSCREENSAVER_WINDOW (a window id, decimal or 0x-hex) or the options
// `-window-id ID` / `--window-id ID` and `-root` / `--root`, anywhere on the command line.
// They are taken off; what stays is joined with single blanks into the program's command
// line, and a hosted run with nothing left gets "/s". Empty arguments are dropped
// wherever they stand, so `'' /s` and `/s ''` are both "/s".
//
// A host's settings panel sets a saver up with options of the same kind: `-clear` and
// `-no-clear` (or `--clear`, `--no-clear`) turn the saver's "Clear Screen First" on or
// off for that run only. The system hands them to the program as the value of the key
// `Clear` in the saver's section of control.ini, "Screen Saver.NAME" after its module
// description "SCRNSAVE : NAME", which the program reads in place of the file's; the
// file is not written. Given alone they mean a saver run, as the host options do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/settings.h"

namespace w16 {

struct StartOptions {
    enum class Action {
        Run,      // run the program with commandLine (hosted when host is set)
        Help,     // print the usage and exit 0
        Version,  // print the version and exit 0
        Refuse,   // print error and exit 2: a malformed window id, a host option misused
    };
    Action action = Action::Run;
    std::string commandLine;
    std::optional<HostWindow> host;
    std::optional<bool> clear;  // -clear / -no-clear: Clear Screen First for this run
    std::string error;
};

// The values of control.ini that `options` hand the program named by `description` (its
// module description) for its run; none for a module that is not a screen saver.
std::vector<ProfileOverride> SaverOverrides(const StartOptions& options,
                                            const std::string& description);

// Reads the arguments after the program name and the value of XSCREENSAVER_WINDOW ("" when
// unset). The variable is the host's virtual root, as the hosts hand it to the savers they
// run: the window of a saver run that names none, and what -root means where it is set (a
// lock screen runs its saver with -root and the variable, its own window covering the
// real root). It counts only for a saver run (nothing else left, or a saver switch): a
// configure dialog started from a host's environment is an ordinary one. -window-id wins
// over the variable; of several host options the last wins.
StartOptions ReadStartOptions(const std::vector<std::string>& arguments,
                              const std::string& hostWindowVariable);

// Whether the command line is the switch that starts a saver: "/s", "-s" or "s" in any case.
bool IsSaverSwitch(const std::string& commandLine);

// The usage that --help prints, for the program named `program`.
std::string Usage(const std::string& program);

}  // namespace w16
