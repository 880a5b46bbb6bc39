// The help engine inside USER: help files, their topics, and the files the platform
// brings with it.
//
// A help file is plain text (the format is described at the top of res/help/control.hlp):
// ".title" gives the window's caption, ".topic CONTEXT TITLE" starts a topic, ';' starts
// a comment line. WinHelp looks for the file in the Windows directory, where the bundled
// files are copied when they are missing, and shows a topic in a top-level window of the
// class "W16Help" that it makes without taking the activation from the program. Once
// active, the arrow and page keys scroll it and Esc closes it.
#pragma once

#include <optional>
#include <span>
#include <string>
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

struct BundledHelpFile {
    const char* name;
    const char* text;
};

std::span<const BundledHelpFile> BundledHelpFiles();

}  // namespace w16::user
