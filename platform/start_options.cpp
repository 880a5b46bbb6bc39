// Reading the host options, --help and --version off the command line.
#include "start_options.h"

#include <strings.h>

#include <cstdint>

namespace w16 {
namespace {

// An X resource id has 29 bits; 0 is no window.
constexpr uint64_t kLargestWindowId = 0x1FFFFFFF;

// Accepts plain decimal, or hex after 0x or 0X: "0x600d5f" gives 6294879. A bare "0x" is too short
// to count as hex, so it is read as decimal and fails at the 'x'. Signs and blanks fail too.
std::optional<unsigned long> ParseWindowId(const std::string& text) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    // Ten digits stay below 2^40 even in hex, so the loop cannot overflow and the range check can
    // wait until after it. Leading zeros count towards the ten.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (value == 0 || value > kLargestWindowId)
        return std::nullopt;
    return static_cast<unsigned long>(value);
}

// Starts from a fresh StartOptions, so a refused start carries no host, clear setting or command
// line gathered before the error.
StartOptions Refusal(std::string error) {
    StartOptions refused;
    refused.action = StartOptions::Action::Refuse;
    refused.error = std::move(error);
    return refused;
}

std::string NotAWindowId(const std::string& where, const std::string& value) {
    return where + ": '" + value + "' is not a window id (a number, decimal or 0x-hex)";
}

}  // namespace

// The whole line must match, not just its first word: "/S" is a saver switch, "/s /c" is not.
bool IsSaverSwitch(const std::string& commandLine) {
    for (const char* saver : {"/s", "-s", "s"}) {
        if (strcasecmp(commandLine.c_str(), saver) == 0)
            return true;
    }
    return false;
}

// One pass takes the options off and joins the rest. The checks on combinations come after the
// loop because an option may stand before or after the switch it conflicts with: "-root /c" and
// "/c -root" are both refused.
StartOptions ReadStartOptions(const std::vector<std::string>& arguments,
                              const std::string& hostWindowVariable) {
    StartOptions options;
    std::string hostOption;   // the option that gave options.host, for messages
    std::string saverOption;  // the last option that sets the saver up, for messages
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty())
            continue;
        // Returns at once, so later arguments are not looked at, but a bad window id earlier on
        // the line is refused first.
        if (argument == "--help")
            return StartOptions{.action = StartOptions::Action::Help};
        if (argument == "--version")
            return StartOptions{.action = StartOptions::Action::Version};
        if (argument == "-window-id" || argument == "--window-id") {
            if (i + 1 == arguments.size())
                return Refusal(argument + ": a window id must follow");
            // The next argument is taken as the value whatever it looks like, so "-window-id
            // --help" is refused as a malformed id.
            const std::string& value = arguments[++i];
            auto id = ParseWindowId(value);
            if (!id)
                return Refusal(NotAWindowId(argument, value));
            // Assigns a whole new HostWindow, so the root flag of an earlier -root does not
            // linger.
            options.host = HostWindow{.id = *id, .given = value};
            hostOption = argument;
            continue;
        }
        if (argument == "-root" || argument == "--root") {
            options.host = HostWindow{.root = true, .given = argument};
            hostOption = argument;
            continue;
        }
        if (argument == "-clear" || argument == "--clear" || argument == "-no-clear" ||
            argument == "--no-clear") {
            // Only the two negative spellings contain "no-". With neither option given, clear
            // stays unset, which is different from false.
            options.clear = argument.find("no-") == std::string::npos;
            saverOption = argument;
            continue;
        }
        if (!options.commandLine.empty())
            options.commandLine += ' ';
        options.commandLine += argument;
    }
    // Decided before "/s" is filled in below, so an empty line has to count as a saver run here.
    bool saver = options.commandLine.empty() || IsSaverSwitch(options.commandLine);
    if (options.host && !saver) {
        // A hosted run has no input of its own, so a dialog there could never be closed.
        return Refusal(hostOption + " runs the saver only, not '" + options.commandLine + "'");
    }
    // Tests whether an option was given, not its value: "-no-clear /c" is refused just as "-clear
    // /c" is.
    if (options.clear && !saver) {
        // The configure dialog shows and saves the settings themselves.
        return Refusal(saverOption + " sets up the saver only, not '" + options.commandLine + "'");
    }
    // The variable names the host's virtual root: what -root means where it is set, and
    // the window of a saver run that names none.
    bool virtualRoot = !options.host || options.host->root;
    // With -window-id or a configure switch the variable is not even parsed, so a malformed value
    // there cannot stop the start.
    if (virtualRoot && saver && !hostWindowVariable.empty()) {
        auto id = ParseWindowId(hostWindowVariable);
        if (!id)
            return Refusal(NotAWindowId("XSCREENSAVER_WINDOW", hostWindowVariable));
        options.host = HostWindow{.id = *id, .given = hostWindowVariable};
    }
    // Comes last so that a host taken from the variable counts too. With neither a host nor a
    // clear option, an empty line stays empty and the program sees no switch.
    if ((options.host || options.clear) && options.commandLine.empty())
        options.commandLine = "/s";
    return options;
}

// A description "SCRNSAVE : NAME" gives the section "Screen Saver.NAME". The prefix must match
// exactly, including case and the blank after the colon.
std::vector<ProfileOverride> SaverOverrides(const StartOptions& options,
                                            const std::string& description) {
    // The system's desktop settings know a saver by this prefix of its description, and a
    // saver keeps its settings in control.ini under "Screen Saver." and the rest.
    static constexpr std::string_view kSaverPrefix = "SCRNSAVE : ";
    if (!options.clear || !description.starts_with(kSaverPrefix))
        return {};
    std::string section = "Screen Saver." + description.substr(kSaverPrefix.size());
    return {ProfileOverride{"control.ini", section, "Clear", *options.clear ? "1" : "0"}};
}

// The option spellings and the "/s" forms repeat what ReadStartOptions and IsSaverSwitch accept,
// so a change there needs one here.
std::string Usage(const std::string& program) {
    return "Usage: " + program + " [/s | /c] [-window-id ID | -root] [-clear | -no-clear]\n" +
           "       " + program +
           " --help | --version\n"
           "  /s                  run the screen saver (s and -s too, in any case)\n"
           "  /c                  show the configure dialog (also with no switch)\n"
           "  -window-id ID, --window-id ID\n"
           "                      run the saver in the X window ID (decimal or 0x-hex), as\n"
           "                      screen-saver hosts do; XSCREENSAVER_WINDOW=ID does the same\n"
           "  -root, --root       run the saver in the root window\n"
           "  -clear, --clear     run the saver on a black screen, whatever control.ini says\n"
           "  -no-clear, --no-clear\n"
           "                      run the saver over the desktop, whatever control.ini says\n"
           "  --help              print this and exit\n"
           "  --version           print the version and exit\n"
           "Exit status: 0 after the saver, 1 after the configure dialog, 2 when it cannot\n"
           "start, 124 when a headless run used up its input script, 143 when its X display\n"
           "was lost; ended by signal N, it dies by it (a shell reports 128 + N: 143 for\n"
           "SIGTERM).\n"
           "The settings, the environment and the files: see grallix(6).\n";
}

}  // namespace w16
