// Reading the host options, --help and --version off the command line.
#include "start_options.h"

#include <strings.h>

#include <cstdint>

namespace w16 {
namespace {

// An X resource id has 29 bits; 0 is no window.
constexpr uint64_t kLargestWindowId = 0x1FFFFFFF;

std::optional<unsigned long> ParseWindowId(const std::string& text) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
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

bool IsSaverSwitch(const std::string& commandLine) {
    for (const char* saver : {"/s", "-s", "s"}) {
        if (strcasecmp(commandLine.c_str(), saver) == 0)
            return true;
    }
    return false;
}

StartOptions ReadStartOptions(const std::vector<std::string>& arguments,
                              const std::string& hostWindowVariable) {
    StartOptions options;
    std::string hostOption;  // the option that gave options.host, for messages
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty())
            continue;
        if (argument == "--help")
            return StartOptions{.action = StartOptions::Action::Help};
        if (argument == "--version")
            return StartOptions{.action = StartOptions::Action::Version};
        if (argument == "-window-id" || argument == "--window-id") {
            if (i + 1 == arguments.size())
                return Refusal(argument + ": a window id must follow");
            const std::string& value = arguments[++i];
            auto id = ParseWindowId(value);
            if (!id)
                return Refusal(NotAWindowId(argument, value));
            options.host = HostWindow{.id = *id, .given = value};
            hostOption = argument;
            continue;
        }
        if (argument == "-root" || argument == "--root") {
            options.host = HostWindow{.root = true, .given = argument};
            hostOption = argument;
            continue;
        }
        if (!options.commandLine.empty())
            options.commandLine += ' ';
        options.commandLine += argument;
    }
    bool saver = options.commandLine.empty() || IsSaverSwitch(options.commandLine);
    if (options.host && !saver) {
        // A hosted run has no input of its own, so a dialog there could never be closed.
        return Refusal(hostOption + " runs the saver only, not '" + options.commandLine + "'");
    }
    // The variable names the host's virtual root: what -root means where it is set, and
    // the window of a saver run that names none.
    bool virtualRoot = !options.host || options.host->root;
    if (virtualRoot && saver && !hostWindowVariable.empty()) {
        auto id = ParseWindowId(hostWindowVariable);
        if (!id)
            return Refusal(NotAWindowId("XSCREENSAVER_WINDOW", hostWindowVariable));
        options.host = HostWindow{.id = *id, .given = hostWindowVariable};
    }
    if (options.host && options.commandLine.empty())
        options.commandLine = "/s";
    return options;
}

std::string Usage(const std::string& program) {
    return "Usage: " + program +
           " [/s | /c] [-window-id ID | -root]\n"
           "  /s             run the screen saver (s and -s too)\n"
           "  /c             show the configure dialog (also with no switch)\n"
           "  -window-id ID  run the saver in the X window ID (decimal or 0x-hex), as\n"
           "                 screen-saver hosts do; XSCREENSAVER_WINDOW=ID does the same\n"
           "  -root          run the saver in the root window\n"
           "  --help         print this and exit\n"
           "  --version      print the version and exit\n"
           "Exit status: 0 after the saver, 1 after the configure dialog, 2 when it cannot\n"
           "start, 143 when ended by SIGTERM or when its X display is lost.\n";
}

}  // namespace w16
