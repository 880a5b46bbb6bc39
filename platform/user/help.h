// The help engine inside USER: help files, their topics, and where they are found.
//
// A help file is plain text (the format is described at the top of res/help/control.hlp):
// ".title" gives the window's caption, ".topic CONTEXT TITLE" starts a topic, ';' starts
// a comment line. WinHelp looks for the file in the Windows directory, then in the
// installed help files, then in the source tree's, and shows a topic in a top-level window
// of the class "W16Help", fitted to the topic, beside its caller and active: the arrow and
// page keys scroll it, and Esc or Alt+F4 closes it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

namespace w16::user {

struct HelpTopic {
    DWORD context = 0;
    std::string title;
    std::string text;  // paragraphs separated by blank lines
};

struct HelpFile {
    std::string title;
    std::vector<HelpTopic> topics;
};

// The topics of a help file's text; nullopt when it holds no topic.
std::optional<HelpFile> ParseHelpFile(const std::string& text);

// The directories searched, in order, for a help file named without a directory: the
// Windows directory (when given), the installed help files, the source tree's copies.
std::vector<std::filesystem::path> HelpDirectories(const std::string& windowsDir);

// The first of `dirs` that holds `name` as a file, in any letter case (the exact spelling
// first, kernel/file_name.h); nullopt when none does. `note` hears the trace's line when
// several names of one directory match.
std::optional<std::filesystem::path> FindHelpFile(
    const std::string& name, std::span<const std::filesystem::path> dirs,
    const std::function<void(std::string_view)>& note = {});

}  // namespace w16::user
